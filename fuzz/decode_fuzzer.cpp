// Picture bytes through the loader alone: without the painting that picture_fuzzer adds, the
// readers get thousands of inputs a second instead of tens.
#include <cstddef>
#include <cstdint>

#include "declared_size.h"
#include "fuzz_check.h"
#include "io/picture_file.h"

namespace {

// About 16 MB of colour values: larger announced pictures would make single runs slow while
// taking no other path through the readers.
constexpr int64_t kMaxPixels = int64_t{1} << 22;

// Not instrumented: the loop's comparisons, traced once a pixel, took longer than the decoding.
__attribute__((noinline, no_sanitize("coverage"))) bool OnlyColorValues(const uint32_t* pixels,
                                                                        size_t count) {
  uint32_t all = 0;
  for (size_t i = 0; i < count; ++i) all |= pixels[i];
  return all <= 0xFFFFFF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!nb::fuzz::SmallEnough(data, size, kMaxPixels)) return -1;
  const nb::LoadResult loaded = nb::LoadPictureBytes(data, size);
  if (!loaded.ok) {
    NB_FUZZ_CHECK(!loaded.error.empty() && loaded.partial.empty());
    return 0;
  }
  const nb::Picture& p = loaded.picture;
  NB_FUZZ_CHECK(p.width >= 1 && p.height >= 1);
  NB_FUZZ_CHECK(p.colors.size() == static_cast<size_t>(p.width) * p.height);
  NB_FUZZ_CHECK(OnlyColorValues(p.colors.data(), p.colors.size()));
  return 0;
}
