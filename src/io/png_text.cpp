#include "io/png_text.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace nb::io {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The format's bound on a chunk's length.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
// The most of a chunk asked for that is read: a keyword of up to 79 bytes and its text, which
// even stored without compression takes little more than kMaxPngTextBytes.
constexpr uint32_t kMaxTextChunk = 2 * kMaxPngTextBytes;

uint32_t BigEndian(const unsigned char* b) {
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
}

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

// Walks the chunks of an open PNG after its signature. Only the header and the text chunks
// asked for are read; every other chunk, the pixels among them, is passed over unread, so a
// picture of any declared size costs no more than its entries.
class ChunkWalk {
 public:
  ChunkWalk(std::FILE* file, const std::vector<std::string>& keywords, PngTextEntries* out)
      : file_(file), keywords_(keywords), out_(out) {}

  /// Reads up to the end chunk. On false, damage() or refusal() says why.
  bool Run() {
    bool header = false, pixels = false;
    while (true) {
      unsigned char head[8];
      if (!Read(head, sizeof head)) return false;
      const uint32_t length = BigEndian(head);
      const std::string type(reinterpret_cast<const char*>(head + 4), 4);
      if (length > kMaxChunkLength || !std::all_of(type.begin(), type.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
          })) {
        return Damaged("a chunk's length or type is not a PNG's");
      }
      if (!header && type != "IHDR") return Damaged("it does not start with its header");
      if (type == "IHDR") {
        std::string body;
        bool intact = false;
        if (header || length != 13) return Damaged("its header is not a PNG's");
        if (!ReadRest(type, length, &body, &intact)) return false;
        if (!intact) return Damaged("its header is damaged");
        const auto* b = reinterpret_cast<const unsigned char*>(body.data());
        if (BigEndian(b) == 0 || BigEndian(b) > kMaxChunkLength || BigEndian(b + 4) == 0 ||
            BigEndian(b + 4) > kMaxChunkLength) {
          return Damaged("its size is not a PNG's");
        }
        header = true;
      } else if (type == "IEND") {
        return pixels || Damaged("it has no pixels");
      } else if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
        if (!TextChunk(type, length)) return false;
      } else {
        pixels = pixels || type == "IDAT";
        if (!Skip(uint64_t{length} + 4)) return false;
      }
    }
  }

  const std::string& damage() const { return damage_; }
  const std::string& refusal() const { return refusal_; }

 private:
  bool Damaged(std::string why) {
    damage_ = std::move(why);
    return false;
  }
  bool Refused(const std::string& keyword, const std::string& why) {
    refusal_ = "its " + keyword + " entry " + why;
    return false;
  }

  bool Read(void* to, size_t n) {
    if (std::fread(to, 1, n, file_) == n) return true;
    return Damaged(std::ferror(file_) ? SystemReason(errno) : "it is cut short");
  }
  bool Skip(uint64_t n) {
    // Past the end is found by the next read.
    if (::fseeko(file_, static_cast<off_t>(n), SEEK_CUR) == 0) return true;
    return Damaged(SystemReason(errno));
  }
  // Reads the n bytes left of a chunk onto *body and its CRC; *intact says whether they agree.
  bool ReadRest(const std::string& type, size_t n, std::string* body, bool* intact) {
    const size_t start = body->size();
    body->resize(start + n);
    unsigned char crc[4];
    if (!Read(body->data() + start, n) || !Read(crc, sizeof crc)) return false;
    uLong sum = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    sum = crc32(sum, reinterpret_cast<const Bytef*>(body->data()), static_cast<uInt>(body->size()));
    *intact = sum == BigEndian(crc);
    return true;
  }

  bool TextChunk(const std::string& type, uint32_t length) {
    // The keyword: 1 to 79 bytes and a NUL; without one the chunk is nobody's entry.
    std::string body(std::min<uint32_t>(length, 80), '\0');
    if (!Read(body.data(), body.size())) return false;
    const size_t end = body.find('\0');
    const std::string keyword = body.substr(0, end);
    if (end == std::string::npos ||
        std::find(keywords_.begin(), keywords_.end(), keyword) == keywords_.end()) {
      return Skip(uint64_t{length} - body.size() + 4);
    }
    for (const auto& [key, text] : *out_) {
      if (key == keyword) return Refused(keyword, "is given twice");
    }
    const std::string tooLong = "holds more than " + std::to_string(kMaxPngTextBytes >> 20) + " MB";
    if (length > kMaxTextChunk) return Refused(keyword, tooLong);
    bool intact = false;
    if (!ReadRest(type, length - body.size(), &body, &intact)) return false;
    if (!intact) return Refused(keyword, "is damaged");
    std::string text;
    const std::string wrong = ReadText(type, std::string_view(body).substr(end + 1), &text);
    if (!wrong.empty()) return Refused(keyword, wrong);
    if (text.size() > kMaxPngTextBytes) return Refused(keyword, tooLong);
    out_->emplace_back(keyword, std::move(text));
    return true;
  }

  std::FILE* file_;
  const std::vector<std::string>& keywords_;
  PngTextEntries* out_;
  std::string damage_, refusal_;
};

}  // namespace

Result<PngTextEntries> ReadPngText(const std::filesystem::path& path,
                                   const std::vector<std::string>& keywords) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Status::Fail(path.string() + ": " + SystemReason(errno));
  unsigned char signature[8] = {};
  const size_t got = std::fread(signature, 1, sizeof signature, file);
  if (got != sizeof signature || std::memcmp(signature, kSignature, sizeof signature) != 0) {
    const int err = std::ferror(file) ? errno : 0;  // a folder opens but does not read
    std::fclose(file);
    if (err != 0) return Status::Fail(path.string() + ": " + SystemReason(err));
    return Status::Fail(path.string() + ": not a PNG file");
  }
  PngTextEntries entries;
  ChunkWalk walk(file, keywords, &entries);
  bool ok = false;
  std::string refusal;
  try {
    ok = walk.Run();
  } catch (const std::bad_alloc&) {
    refusal = "out of memory";
  }
  std::fclose(file);
  if (!walk.refusal().empty()) refusal = walk.refusal();
  if (!refusal.empty()) return Status::Fail(path.string() + ": " + refusal);
  if (!ok) return Status::Fail(path.string() + ": damaged PNG file (" + walk.damage() + ")");
  return entries;
}

}  // namespace nb::io
