#pragma once
// Storage for pictures' colour values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace nb {

namespace detail {
/// Blocks of at least this size come from the system in huge pages.
inline constexpr size_t kLargeBlock = size_t{2} << 20;
void* AllocateLarge(size_t bytes);
void FreeLarge(void* p, size_t bytes);
}  // namespace detail

/// Hands out a photo's pixels cheaply: a large block is mapped in huge pages (a 12-megapixel
/// photo would otherwise take 12,000 page faults to decode), and a new element is left
/// uninitialised, since every reader writes every pixel it makes room for.
template <class T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes >= detail::kLargeBlock) return static_cast<T*>(detail::AllocateLarge(bytes));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) >= detail::kLargeBlock) {
      detail::FreeLarge(p, n * sizeof(T));
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // default-initialised: no clearing
  }
  friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

/// Colour values (red + 256 x green + 65536 x blue), row by row.
using Pixels = std::vector<uint32_t, PixelAllocator<uint32_t>>;

}  // namespace nb
