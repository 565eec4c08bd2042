#pragma once
// The text entries of a PNG file (tEXt, zTXt and iTXt), read with libpng.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"

namespace nb::io {

/// Keyword and text of each entry, in file order. iTXt texts are UTF-8; tEXt and zTXt texts are
/// Latin-1 by the format and are given as stored.
using PngTextEntries = std::vector<std::pair<std::string, std::string>>;

/// Reads every text entry of the PNG file, those after the pixels included. Fails with the path
/// and a reason when the file cannot be opened, is not a PNG, or is damaged anywhere (a PNG cut
/// short or with broken pixel data is refused even if its entries came before the damage).
Result<PngTextEntries> ReadPngText(const std::filesystem::path& path);

}  // namespace nb::io
