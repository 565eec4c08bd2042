/*
 * Re-encodes a saved BMP as a PNG: it loads the BMP's pixels, encodes them together with the text
 * entries into memory, writes those bytes as a new file, and removes the BMP only once that write
 * has succeeded.
 */
#include "batch/png_file.h"

#include <vector>

#include "io/picture_file.h"
#include "io/png_reader.h"
#include "output/bmp_file.h"

namespace nb::batch {

bool ConvertBmpToPng(const std::filesystem::path& bmp, const std::filesystem::path& png,
                     const TextEntries& text, std::string* error) {
  const LoadResult picture = LoadPictureFile(bmp.string());
  if (!picture.ok) {
    if (error) *error = picture.error;
    return false;
  }
  std::vector<uint8_t> bytes;
  const std::string why = io::EncodePng(picture.picture.colors.data(), picture.picture.width,
                                        picture.picture.height, text, &bytes);
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  // The BMP is removed only after the write succeeds, so a failed write returns its reason and
  // keeps the BMP.
  if (!WriteNewFile(png, bytes.data(), bytes.size(), error)) return false;
  std::error_code ec;
  std::filesystem::remove(bmp, ec);  // a BMP left behind does no harm
  return true;
}

}  // namespace nb::batch
