#include "io/colour_description.h"

#include <algorithm>
#include <cstring>

namespace nb::io {

namespace {

// A TIFF structure inside an EXIF block, read with every offset checked.
class Tiff {
 public:
  Tiff(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Open() {
    if (n_ < 8) return false;
    if (p_[0] == 'I' && p_[1] == 'I') {
      big_ = false;
    } else if (p_[0] == 'M' && p_[1] == 'M') {
      big_ = true;
    } else {
      return false;
    }
    return U16(2) == 42;
  }
  uint32_t U16(size_t at) const {
    if (at + 2 > n_) return 0;
    return big_ ? (uint32_t{p_[at]} << 8 | p_[at + 1]) : (uint32_t{p_[at + 1]} << 8 | p_[at]);
  }
  uint32_t U32(size_t at) const {
    if (at + 4 > n_) return 0;
    return big_ ? (U16(at) << 16 | U16(at + 2)) : (U16(at + 2) << 16 | U16(at));
  }
  /// The offset of the 12-byte entry with this tag in the directory at `ifd`, or 0.
  size_t Find(uint32_t ifd, uint32_t tag) const {
    if (ifd == 0 || ifd + 2 > n_) return 0;
    const uint32_t entries = U16(ifd);
    for (uint32_t i = 0; i < entries; ++i) {
      const size_t at = size_t{ifd} + 2 + size_t{i} * 12;
      if (at + 12 > n_) return 0;
      if (U16(at) == tag) return at;
    }
    return 0;
  }
  const uint8_t* Bytes(size_t at) const { return p_ + at; }

 private:
  const uint8_t* p_;
  size_t n_;
  bool big_ = false;
};

}  // namespace

bool ExifSaysAdobeRgb(const uint8_t* app1, size_t size) {
  static constexpr uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (size < 6 || !std::equal(kExif, kExif + 6, app1)) return false;
  Tiff tiff(app1 + 6, size - 6);
  if (!tiff.Open()) return false;
  const size_t exifPointer = tiff.Find(tiff.U32(4), 0x8769);
  if (!exifPointer) return false;
  const uint32_t exif = tiff.U32(exifPointer + 8);
  const size_t space = tiff.Find(exif, 0xA001);
  if (!space || tiff.U16(space + 8) != 0xFFFF) return false;  // not "uncalibrated"
  const size_t interopPointer = tiff.Find(exif, 0xA005);
  if (!interopPointer) return false;
  const size_t index = tiff.Find(tiff.U32(interopPointer + 8), 0x0001);
  // An ASCII value of up to four bytes sits in the entry itself.
  return index && tiff.U32(index + 4) <= 4 && std::memcmp(tiff.Bytes(index + 8), "R03", 3) == 0;
}

}  // namespace nb::io
