#pragma once
// PNG files with text entries, written by libpng or byte by byte for entries libpng would
// refuse to write (floods, a keyword twice, text that does not decompress).
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb::test {

struct PngEntry {
  std::string key, text;
  int compression = PNG_ITXT_COMPRESSION_NONE;
  bool afterPixels = false;
};

// Writes a 3 x 2 grey PNG with libpng, its entries before or after the pixels as asked.
inline bool WritePngWithText(const std::filesystem::path& path,
                             const std::vector<PngEntry>& entries) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::vector<png_text> before, after;
  for (const PngEntry& e : entries) {
    png_text t{};
    t.compression = e.compression;
    t.key = const_cast<char*>(e.key.c_str());
    t.text = const_cast<char*>(e.text.c_str());
    if (e.compression >= PNG_ITXT_COMPRESSION_NONE) {
      t.itxt_length = e.text.size();
    } else {
      t.text_length = e.text.size();
    }
    (e.afterPixels ? after : before).push_back(t);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, 3, 2, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!before.empty()) png_set_text(png, info, before.data(), static_cast<int>(before.size()));
  png_write_info(png, info);
  png_byte row[3] = {10, 20, 30};
  png_write_row(png, row);
  png_write_row(png, row);
  if (!after.empty()) png_set_text(png, info, after.data(), static_cast<int>(after.size()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// A chunk of a PNG file: length, type, data and CRC.
inline std::string PngChunk(std::string_view type, std::string_view data) {
  std::string c;
  for (int shift = 24; shift >= 0; shift -= 8) c += static_cast<char>(data.size() >> shift & 0xFF);
  c += type;
  c += data;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  for (int shift = 24; shift >= 0; shift -= 8) c += static_cast<char>(crc >> shift & 0xFF);
  return c;
}

/// text compressed as a zlib stream, as zTXt and compressed iTXt hold it.
inline std::string Compressed(std::string_view text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(text.data()), text.size(), Z_BEST_COMPRESSION);
  out.resize(size);
  return out;
}

/// A zTXt chunk of the keyword and an already compressed text.
inline std::string ZtxtChunk(std::string_view keyword, std::string_view compressed) {
  std::string data(keyword);
  data += '\0';
  data += '\0';  // deflate
  data += compressed;
  return PngChunk("zTXt", data);
}

/// A width x height grey PNG with the chunks given between its header and its pixels, and the
/// chunks after them before its end. The pixels are grey, or the data given as the IDAT chunk's
/// (which then need not be what the header declares).
inline std::string PngWithChunks(int width, int height, const std::vector<std::string>& before,
                                 const std::vector<std::string>& after = {},
                                 const std::optional<std::string>& pixels = {}) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  for (const int side : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>(side >> shift & 0xFF);
  }
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, not interlaced
  png += PngChunk("IHDR", ihdr);
  for (const std::string& c : before) png += c;
  if (pixels) {
    png += PngChunk("IDAT", *pixels);
  } else {
    std::string rows;
    for (int y = 0; y < height; ++y) rows += '\0' + std::string(static_cast<size_t>(width), '\x80');
    png += PngChunk("IDAT", Compressed(rows));
  }
  for (const std::string& c : after) png += c;
  return png + PngChunk("IEND", "");
}

inline bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out.flush());
}

/// How much the peak of this process's resident memory grew while work ran, or nothing where
/// the kernel does not let it reset the peak (/proc/self/clear_refs).
inline std::optional<long> PeakMemoryGrowthKb(const std::function<void()>& work) {
  const auto peak = []() -> long {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
  };
  {
    std::ofstream reset("/proc/self/clear_refs");
    if (!(reset << "5" << std::flush)) return std::nullopt;
  }
  const long before = peak();
  if (before < 0) return std::nullopt;
  work();
  return peak() - before;
}

}  // namespace nb::test
