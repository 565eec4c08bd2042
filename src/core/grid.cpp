#include "core/grid.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace nb::detail {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
// Only blocks that fill their huge pages nearly whole: smaller grids would grow by rounding.
constexpr size_t kHugeFrom = 8 * kHugePage;
}  // namespace

void* AllocateZeroed(size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (bytes >= kHugeFrom) {
    // Aligned by hand: the kernel backs only whole aligned huge pages.
    const size_t span = bytes + kHugePage;
    void* base = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(base);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(base, aligned - start);
    const uintptr_t end = start + span, used = aligned + bytes;
    const uintptr_t usedEnd = (used + 4095) & ~uintptr_t{4095};
    if (end > usedEnd) ::munmap(reinterpret_cast<void*>(usedEnd), end - usedEnd);
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
  }
#endif
  void* p = std::calloc(bytes, 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void FreeZeroed(void* p, size_t bytes) {
  if (!p) return;
#if defined(MADV_HUGEPAGE)
  if (bytes >= kHugeFrom) {
    ::munmap(p, (bytes + 4095) & ~size_t{4095});
    return;
  }
#endif
  std::free(p);
}

}  // namespace nb::detail
