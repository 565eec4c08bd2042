#include "io/header_checks.h"

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>
#include <QSize>
#include <algorithm>
#include <cstdint>

namespace nb {

namespace {

uint32_t LittleEndian(const QByteArray& bytes, int at, int count) {
  uint32_t v = 0;
  for (int i = count - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

bool TooLarge(int64_t width, int64_t height) {
  const int64_t pixels = (int64_t{kDecodeLimitMiB} << 20) / 4;
  return width > 0 && height > 0 && width > pixels / height;
}

std::string TooLargeReason(int64_t width, int64_t height) {
  return "画像が大きすぎます（" + std::to_string(width) + " x " + std::to_string(height) + "）";
}

// The declared size, and the bytes an uncompressed BMP's rows need against the file's size.
// Qt gives no size for a BMP beyond its own limits; RLE data and headers Qt refuses anyway are
// left to Qt.
std::string BmpRefusal(QIODevice& device) {
  const qint64 pos = device.pos();
  if (pos != 0 && !device.seek(0)) return {};
  const QByteArray header = device.peek(14 + 40);
  if (pos != 0) device.seek(pos);
  if (header.size() < 26) return {};
  const uint32_t offset = LittleEndian(header, 10, 4);
  const uint32_t infoSize = LittleEndian(header, 14, 4);
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = 0;
  if (infoSize == 12) {  // the OS/2 header: 16-bit sizes
    width = LittleEndian(header, 18, 2);
    height = LittleEndian(header, 20, 2);
    bits = LittleEndian(header, 24, 2);
  } else if (infoSize >= 40 && header.size() >= 54) {
    width = static_cast<int32_t>(LittleEndian(header, 18, 4));
    height = static_cast<int32_t>(LittleEndian(header, 22, 4));  // negative: top row first
    bits = LittleEndian(header, 28, 2);
    compression = LittleEndian(header, 30, 4);
  } else {
    return {};
  }
  const int64_t rows = height < 0 ? -height : height;
  if (TooLarge(width, rows)) return TooLargeReason(width, rows);
  const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
  if (!uncompressed || width <= 0 || rows == 0 || bits == 0 || bits > 32) return {};
  const int64_t stride = (width * bits + 31) / 32 * 4;
  const int64_t lastRow = (width * bits + 7) / 8;  // the last row's padding may be missing
  const int64_t start = std::max<int64_t>(offset, 14 + int64_t{infoSize});
  const int64_t size = device.size();
  if (start >= size) return "画像のデータがありません";
  if (start + stride * (rows - 1) + lastRow > size) return "画像のデータが途中で終わっています";
  return {};
}

}  // namespace

std::string RefuseBeforeDecoding(QImageReader& reader) {
  QIODevice* device = reader.device();
  if (device && device->size() == 0) return "空のファイルです";
  const QByteArray format = reader.format();  // opens the device and picks the decoder
  const QSize size = reader.size();
  if (size.isValid() && TooLarge(size.width(), size.height())) {
    return TooLargeReason(size.width(), size.height());
  }
  if (format == "bmp" && device) return BmpRefusal(*device);
  return {};
}

}  // namespace nb
