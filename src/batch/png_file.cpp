#include "batch/png_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>

#include "output/bmp_file.h"

namespace nb::batch {

namespace {

bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

bool ConvertBmpToPng(const std::filesystem::path& bmp, const std::filesystem::path& png,
                     const TextEntries& text, std::string* error) {
  QImageReader reader(QString::fromStdString(bmp.string()), "bmp");
  QImage image;
  if (!reader.read(&image)) return Fail(error, reader.errorString().toStdString());

  const std::filesystem::path folder = png.parent_path().empty() ? "." : png.parent_path();
  QTemporaryFile tmp(
      QString::fromStdString((folder / ("." + png.filename().string() + ".XXXXXX")).string()));
  if (!tmp.open()) return Fail(error, tmp.errorString().toStdString());
  QImageWriter writer(&tmp, "png");
  for (const auto& [key, value] : text) {
    writer.setText(QString::fromStdString(key), QString::fromStdString(value));
  }
  if (!writer.write(image)) return Fail(error, writer.errorString().toStdString());
  if (!tmp.flush() || ::fsync(tmp.handle()) != 0) return Fail(error, std::strerror(errno));

  const std::filesystem::path tmpPath = tmp.fileName().toStdString();
  if (const int err = nb::PlaceWithoutReplacing(tmpPath, png); err != 0) {
    return Fail(error, std::strerror(err));  // the temporary file goes with tmp
  }
  tmp.setAutoRemove(false);  // it has become the PNG
  std::error_code ec;
  std::filesystem::remove(bmp, ec);  // a BMP left behind does no harm
  return true;
}

}  // namespace nb::batch
