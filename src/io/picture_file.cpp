#include "io/picture_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "io/header_checks.h"

namespace nb {

namespace {
LoadResult Decode(QImageReader& reader);
}  // namespace

LoadResult LoadPictureFile(const std::string& path) {
  LoadResult r;
  const QString qpath = QString::fromStdString(path);
  const QFileInfo info(qpath);
  if (!info.exists()) {
    // A link whose target is missing or that leads back to itself is listed but unreadable.
    r.error = info.isSymLink() ? "リンク先がありません" : "ファイルがありません";
    return r;
  }
  if (!info.isFile()) {
    r.error = "ファイルではありません";
    return r;
  }
  if (!info.isReadable()) {
    r.error = "読み取りが許可されていません";
    return r;
  }
  QImageReader reader(qpath);
  return Decode(reader);
}

LoadResult LoadPictureBytes(const uint8_t* data, size_t size) {
  // No copy: the reader only reads while this function runs.
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return Decode(reader);
}

namespace {

LoadResult Decode(QImageReader& reader) {
  LoadResult r;
  QImageReader::setAllocationLimit(kDecodeLimitMiB);  // refuses decompression bombs
  reader.setAutoTransform(true);
  reader.setDecideFormatFromContent(true);
  if (std::string why = RefuseBeforeDecoding(reader); !why.empty()) {
    r.error = why;
    return r;
  }
  QImage img;
  if (!reader.read(&img) || img.isNull()) {
    r.error = reader.errorString().toStdString();
    if (r.error.empty()) r.error = "画像として読めません";
    return r;
  }
  if (img.format() != QImage::Format_RGB32) img = img.convertToFormat(QImage::Format_RGB32);
  if (img.isNull()) {
    r.error = "画像を変換できません";
    return r;
  }
  r.picture.width = img.width();
  r.picture.height = img.height();
  r.picture.colors.resize(static_cast<size_t>(img.width()) * img.height());
  uint32_t* out = r.picture.colors.data();
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = row[x];
      *out++ = static_cast<uint32_t>(qRed(c)) | (static_cast<uint32_t>(qGreen(c)) << 8) |
               (static_cast<uint32_t>(qBlue(c)) << 16);
    }
  }
  r.ok = true;
  return r;
}

}  // namespace

}  // namespace nb
