#pragma once
// Files for the tests: a temporary folder per test, and a BMP reader written from the file
// format rather than from the writer, so the two cannot share a mistake.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace nb::test {

/// A fresh folder, removed with its contents when the test ends.
class TempFolder {
 public:
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "nb-test-XXXXXX").string();
    if (mkdtemp(name.data())) path_ = name;
  }
  ~TempFolder() {
    std::error_code ec;
    // A test may have made it read-only.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  /// The names in the folder, hidden ones included.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      names.insert(e.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

/// A BMP file as stored: the header fields and its pixels as colour values, top row first.
struct Bmp {
  bool ok = false;  // "BM", 24 bits, positive size and all rows present
  size_t bytes = 0;
  uint32_t fileSize = 0, dataOffset = 0, infoSize = 0, compression = 0, imageSize = 0;
  int32_t width = 0, height = 0;
  uint32_t planes = 0, bitsPerPixel = 0;
  bool paddingIsZero = true;
  std::vector<uint32_t> pixels;
};

inline Bmp ReadBmp(const std::filesystem::path& path) {
  Bmp b;
  const std::vector<uint8_t> d = ReadBytes(path);
  b.bytes = d.size();
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return b;
  auto le = [&d](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | d[at + i];
    return v;
  };
  b.fileSize = le(2, 4);
  b.dataOffset = le(10, 4);
  b.infoSize = le(14, 4);
  b.width = static_cast<int32_t>(le(18, 4));
  b.height = static_cast<int32_t>(le(22, 4));
  b.planes = le(26, 2);
  b.bitsPerPixel = le(28, 2);
  b.compression = le(30, 4);
  b.imageSize = le(34, 4);
  if (b.bitsPerPixel != 24 || b.width < 1 || b.height < 1) return b;
  const size_t w = b.width, h = b.height;
  const size_t stride = (3 * w + 3) / 4 * 4;
  if (b.dataOffset + stride * h > d.size()) return b;
  b.pixels.resize(w * h);
  for (size_t row = 0; row < h; ++row) {
    const size_t at = b.dataOffset + row * stride;
    const size_t y = h - 1 - row;  // bottom row first
    for (size_t x = 0; x < w; ++x) {
      const uint32_t blue = d[at + 3 * x], green = d[at + 3 * x + 1], red = d[at + 3 * x + 2];
      b.pixels[y * w + x] = red | green << 8 | blue << 16;
    }
    for (size_t i = at + 3 * w; i < at + stride; ++i) b.paddingIsZero &= d[i] == 0;
  }
  b.ok = true;
  return b;
}

}  // namespace nb::test
