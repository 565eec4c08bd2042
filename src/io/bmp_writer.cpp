/*
 * Writes a picture as an uncompressed 24-bit BMP. Write first checks that the file size fits the
 * format's 32-bit field, then fills a 54-byte header. It then turns the rows, bottom-up, from
 * colour values with red in the low byte into B, G, R bytes, and gathers them into blocks so each
 * block goes out in one WriteAll. BmpFormat hands out one shared writer.
 */
#include "io/bmp_writer.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "output/new_file.h"

namespace nb {

namespace {

constexpr uint32_t kHeaderBytes = 14 + 40;
constexpr int32_t kPixelsPerMetre = 3780;  // 96 dpi, the screen the pad was drawn for

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

const std::string& BmpWriter::Extension() const {
  static const std::string extension = ".BMP";
  return extension;
}

Status BmpWriter::Write(int fd, const PixelRows& picture) const {
  const int width = picture.width, height = picture.height;
  if (!picture.colors || width < 1 || height < 1) return Status::Fail("保存する画像がありません");
  // Three bytes a pixel, rounded up to a multiple of four: a width of 5 gives 15 bytes, padded to
  // 16.
  const uint64_t rowBytes64 = (3 * static_cast<uint64_t>(width) + 3) / 4 * 4;
  const uint64_t fileBytes64 = kHeaderBytes + rowBytes64 * static_cast<uint64_t>(height);
  // The size is computed in 64 bits before narrowing, so an oversized picture is refused instead
  // of wrapping around.
  if (fileBytes64 > std::numeric_limits<uint32_t>::max()) {
    return Status::Fail("BMP ファイルには大きすぎる画像です");
  }
  const auto rowBytes = static_cast<uint32_t>(rowBytes64);
  const auto fileBytes = static_cast<uint32_t>(fileBytes64);

  uint8_t header[kHeaderBytes] = {};
  header[0] = 'B';
  header[1] = 'M';
  Put32(header + 2, fileBytes);
  // The pixels start right after the two headers, as a 24-bit file has no palette.
  Put32(header + 10, kHeaderBytes);
  Put32(header + 14, 40);
  Put32(header + 18, static_cast<uint32_t>(width));
  Put32(header + 22, static_cast<uint32_t>(height));  // positive: bottom row first
  Put16(header + 26, 1);
  Put16(header + 28, 24);
  // The image size field counts the padding bytes too.
  Put32(header + 34, fileBytes - kHeaderBytes);
  Put32(header + 38, kPixelsPerMetre);
  Put32(header + 42, kPixelsPerMetre);
  if (Status s = WriteAll(fd, header, sizeof header); !s) return s;

  // Rows go out in blocks of about 256 KiB: one system call per row costs more than the rows.
  const size_t rowsPerBlock = std::max<size_t>(1, (size_t{256} << 10) / rowBytes);
  // rowsPerBlock is at least one, so a row wider than 256 KiB still goes out on its own.
  std::vector<uint8_t> block(rowsPerBlock * rowBytes, 0);  // the padding bytes stay 0
  size_t filled = 0;
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* src = picture.colors + static_cast<size_t>(y) * width;
    uint8_t* row = block.data() + filled * rowBytes;
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      row[3 * x] = static_cast<uint8_t>(src[x] >> 16);     // blue
      row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);  // green
      row[3 * x + 2] = static_cast<uint8_t>(src[x]);       // red
    }
    // The top row (y == 0) comes last, so a partly filled final block is flushed there too.
    if (++filled == rowsPerBlock || y == 0) {
      if (Status s = WriteAll(fd, block.data(), filled * rowBytes); !s) return s;
      filled = 0;
    }
  }
  return {};
}

const BmpWriter& BmpFormat() {
  static const BmpWriter writer;
  return writer;
}

}  // namespace nb
