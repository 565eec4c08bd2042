#include "io/png_text.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "io/png_errors.h"

namespace nb::io {

namespace {

// The text chunks, which libpng would decompress and keep whole, are handed to OnTextChunk.
constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";

struct Context {
  char reason[200] = {};
  const std::vector<std::string>* keywords = nullptr;
  PngTextEntries* out = nullptr;
  std::string refusal;  // why an entry is refused; libpng's own reason then says less
};

// Inflates a zlib stream into *text, stopping once it would exceed kMaxPngTextBytes. Returns
// "" or what is wrong.
std::string Inflate(std::string_view compressed, std::string* text) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "cannot be decompressed";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  int result = Z_OK;
  char buffer[16384];
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    text->append(buffer, sizeof buffer - z.avail_out);
    if (text->size() > kMaxPngTextBytes) break;
    if (result == Z_BUF_ERROR && z.avail_in == 0) break;  // the stream ends too early
  }
  inflateEnd(&z);
  if (text->size() > kMaxPngTextBytes) return {};
  return result == Z_STREAM_END ? std::string() : "is damaged";
}

// The text of one chunk whose keyword is asked for, or why it is refused.
std::string ReadText(std::string_view type, std::string_view body, std::string* text) {
  if (type == "tEXt") {
    *text = body;
    return {};
  }
  if (type == "zTXt") {
    if (body.empty() || body[0] != 0) return "is damaged";
    return Inflate(body.substr(1), text);
  }
  // iTXt: compressed or not, the method, then the language and the translated keyword.
  if (body.size() < 2) return "is damaged";
  const bool compressed = body[0] != 0;
  if (compressed && body[1] != 0) return "is damaged";
  body.remove_prefix(2);
  for (int field = 0; field < 2; ++field) {
    const size_t end = body.find('\0');
    if (end == std::string_view::npos) return "is damaged";
    body.remove_prefix(end + 1);
  }
  if (!compressed) {
    *text = body;
    return {};
  }
  return Inflate(body, text);
}

// libpng's callback for a text chunk, which it has read whole but not decompressed. Returns 1
// (handled), or -1 with c->refusal set to stop the reading at once.
int OnTextChunk(png_structp png, png_unknown_chunkp chunk) {
  auto* c = static_cast<Context*>(png_get_user_chunk_ptr(png));
  try {
    const std::string_view data(reinterpret_cast<const char*>(chunk->data), chunk->size);
    const size_t end = data.find('\0');
    if (end == std::string_view::npos) return 1;  // no keyword: nobody's entry
    const std::string keyword(data.substr(0, end));
    if (std::find(c->keywords->begin(), c->keywords->end(), keyword) == c->keywords->end()) {
      return 1;
    }
    const std::string entry = "its " + keyword + " entry ";
    for (const auto& [key, text] : *c->out) {
      if (key == keyword) {
        c->refusal = entry + "is given twice";
        return -1;
      }
    }
    std::string text;
    const std::string type(reinterpret_cast<const char*>(chunk->name), 4);
    std::string wrong = ReadText(type, data.substr(end + 1), &text);
    if (wrong.empty() && text.size() > kMaxPngTextBytes) {
      wrong = "holds more than " + std::to_string(kMaxPngTextBytes >> 20) + " MB";
    }
    if (!wrong.empty()) {
      c->refusal = entry + wrong;
      return -1;
    }
    c->out->emplace_back(keyword, std::move(text));
    return 1;
  } catch (const std::bad_alloc&) {
    c->refusal = "out of memory";
    return -1;
  }
}

// Everything libpng may jump out of: the only C++ objects it touches belong to the caller.
bool ReadEntries(std::FILE* file, Context* c, std::vector<png_byte>* row) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, c, png::EscapeOnError<Context>, png::Silent);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
  png_set_read_user_chunk_fn(png, c, OnTextChunk);
  png_init_io(png, file);
  png_read_info(png, info);
  // Entries may follow the pixels, so the pixels are decoded, one row at a time, and dropped.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row->resize(png_get_rowbytes(png, info));
  const png_uint_32 height = png_get_image_height(png, info);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row->data(), nullptr);
  }
  png_read_end(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

Result<PngTextEntries> ReadPngText(const std::filesystem::path& path,
                                   const std::vector<std::string>& keywords) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Status::Fail(path.string() + ": " + SystemReason(errno));
  png_byte signature[8] = {};
  const size_t got = std::fread(signature, 1, sizeof signature, file);
  if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    const int err = std::ferror(file) ? errno : 0;  // a folder opens but does not read
    std::fclose(file);
    if (err != 0) return Status::Fail(path.string() + ": " + SystemReason(err));
    return Status::Fail(path.string() + ": not a PNG file");
  }
  std::rewind(file);
  PngTextEntries entries;
  Context c;
  c.keywords = &keywords;
  c.out = &entries;
  std::vector<png_byte> row;
  const bool ok = ReadEntries(file, &c, &row);
  std::fclose(file);
  if (!c.refusal.empty()) return Status::Fail(path.string() + ": " + c.refusal);
  if (!ok) {
    return Status::Fail(path.string() + ": damaged PNG file" +
                        (c.reason[0] ? std::string(" (") + c.reason + ")" : std::string()));
  }
  return entries;
}

}  // namespace nb::io
