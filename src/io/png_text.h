#pragma once
// The text entries of a PNG file (tEXt, zTXt and iTXt), read from its chunks.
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
/// other chunks, the pixels among them, are passed over without being read or decompressed, so
/// the cost is the same whatever size the file declares. Fails with the path and a reason when
/// the file cannot be opened, is not a PNG, or is not whole (cut short, without its header, its
/// pixels or its end; a chunk of a length or type no PNG has), and, naming the entry, as soon
/// as a keyword asked for comes a second time, or its chunk's checksum is wrong, or its text is
/// longer than kMaxPngTextBytes or cannot be decompressed. Damage inside the pixel data is not
/// looked for.
Result<PngTextEntries> ReadPngText(const std::filesystem::path& path,
                                   const std::vector<std::string>& keywords);

}  // namespace nb::io
