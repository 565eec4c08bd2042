#include "core/headless_services.h"

namespace nb {

uint64_t HeadlessServices::RandomSeed() {
  // Each Randomize gets its own seed from the base seed and the count of earlier ones.
  uint64_t z = seed_ + 0x9E3779B97F4A7C15ull * ++draws_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

LoadResult HeadlessServices::LoadPicture(const std::string& path) {
  if (loader) return loader(path);
  LoadResult r;
  r.error = "no picture reader";
  return r;
}

}  // namespace nb
