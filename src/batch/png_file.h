#pragma once
// PNG copies of saved BMP files.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace nb::batch {

using TextEntries = std::vector<std::pair<std::string, std::string>>;

/// Re-encodes the BMP file as a PNG file carrying the text entries. Writes a temporary file
/// beside the target and moves it into place without replacing an existing file; then removes
/// the BMP. On failure gives a reason, leaves the BMP and no partial PNG.
bool ConvertBmpToPng(const std::filesystem::path& bmp, const std::filesystem::path& png,
                     const TextEntries& text, std::string* error);

}  // namespace nb::batch
