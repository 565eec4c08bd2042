#pragma once
// The text entries of a PNG file (tEXt, zTXt and iTXt), read with libpng.
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"

namespace nb::io {

/// Keyword and text of each entry, in file order. iTXt texts are UTF-8; tEXt and zTXt texts are
/// Latin-1 by the format and are given as stored.
using PngTextEntries = std::vector<std::pair<std::string, std::string>>;

/// The longest text ReadPngText takes, after decompression. The entries nubaros writes hold a
/// few KB; a PNG of 8 KB can hold gigabytes of compressed text.
inline constexpr size_t kMaxPngTextBytes = size_t{1} << 20;

/// Reads the text entries with one of the keywords asked for, those after the pixels included;
/// others are skipped without being decompressed. Fails with the path and a reason when the
/// file cannot be opened, is not a PNG, or is damaged anywhere (a PNG cut short or with broken
/// pixel data is refused even if its entries came before the damage), and, naming the entry,
/// as soon as a keyword asked for comes a second time, or its text is longer than
/// kMaxPngTextBytes or cannot be decompressed.
Result<PngTextEntries> ReadPngText(const std::filesystem::path& path,
                                   const std::vector<std::string>& keywords);

}  // namespace nb::io
