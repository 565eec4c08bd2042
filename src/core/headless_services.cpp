/*
 * Supplies the headless services' seeds and pictures. Each RandomSeed draw mixes the base seed
 * with the draw count, so the n-th seed depends on those two alone.
 */
#include "core/headless_services.h"

namespace nb {

uint64_t HeadlessServices::RandomSeed() { return DerivedSeed(seed_, ++draws_); }

uint64_t DerivedSeed(uint64_t base, uint64_t n) {
  uint64_t z = base + 0x9E3779B97F4A7C15ull * n;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

LoadResult HeadlessServices::LoadPicture(const std::string& path, int threads) {
  if (loader) return loader(path, threads);
  LoadResult none;
  none.error = "no picture reader";
  return none;
}

}  // namespace nb
