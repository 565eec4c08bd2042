/*
 * Backs the work grids with anonymous mappings aligned to 2 MiB huge pages. Each arena hands out
 * consecutive 64-byte-rounded slices by advancing used_. A grid that grows past the arena takes a
 * block of its own from AllocateLarge and returns it with FreeLarge. TouchPages spreads the first
 * write to each 4 KiB page over a worker pool.
 */
#include "core/grid.h"

#include <sys/mman.h>

#include <new>

#include "core/pixels.h"

namespace nb {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}  // namespace

namespace detail {

void* AllocateLarge(size_t bytes) {
  // Aligned by hand: the kernel backs only whole aligned huge pages.
  const size_t span = bytes + kHugePage;
  // One huge page more than asked is mapped, so an aligned start always lies inside. Example: a
  // base 1 MiB past a boundary has 1 MiB unmapped from its front.
  void* base = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) throw std::bad_alloc();
  // Pointers moved by offsets, never made from numbers: the compiler keeps their provenance.
  char* const start = static_cast<char*>(base);
  const size_t misaligned = reinterpret_cast<uintptr_t>(base) & (kHugePage - 1);
  char* const aligned = start + (misaligned ? kHugePage - misaligned : 0);
  if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
  char* const end = start + span;
  // The tail is cut at the first 4 KiB page after the block, so FreeLarge unmaps exactly the same
  // rounded length from the aligned start.
  char* const usedEnd = aligned + ((bytes + 4095) & ~size_t{4095});
  if (end > usedEnd) ::munmap(usedEnd, static_cast<size_t>(end - usedEnd));
#if defined(MADV_HUGEPAGE)
  ::madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
  return aligned;
}

void FreeLarge(void* p, size_t bytes) {
  if (p) ::munmap(p, (bytes + 4095) & ~size_t{4095});
}

void TouchPages(void* block, size_t bytes, WorkerPool& pool) {
  constexpr size_t kPage = 4096;
  auto* const bytesOf = static_cast<volatile uint8_t*>(block);
  const size_t pages = (bytes + kPage - 1) / kPage;
  const auto parts = static_cast<size_t>(pool.Threads());
  // Part p covers pages pages·p/parts up to pages·(p+1)/parts. Example: 10 pages over 4 parts give
  // 2, 3, 2 and 3 pages.
  pool.Run([&](int part) {
    const size_t from = pages * static_cast<size_t>(part) / parts;
    const size_t to = pages * (static_cast<size_t>(part) + 1) / parts;
    for (size_t page = from; page < to; ++page) bytesOf[page * kPage] = 0;
  });
}

}  // namespace detail

GridArena::GridArena(size_t bytes)
    : base_(static_cast<uint8_t*>(detail::AllocateLarge(bytes))), size_(bytes) {}

GridArena::~GridArena() { detail::FreeLarge(base_, size_); }

void* GridArena::Take(size_t bytes) {
  // The check uses the size as asked. used_ then advances by the rounded size, which keeps the
  // next slice 64-byte aligned.
  if (bytes > size_ - used_) throw std::bad_alloc();
  void* p = base_ + used_;
  used_ += Rounded(bytes);
  return p;
}

}  // namespace nb
