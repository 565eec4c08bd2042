// Writes the seed corpora and dictionaries of the fuzz targets, so that no binary file lives in
// the repository: small pictures in every format and layout the loader meets, texts of numbers,
// command lines, and the words of the command line.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QTransform>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/options.h"
#include "core/control_panel.h"

namespace fs = std::filesystem;

namespace {

// A seed that cannot be written leaves a corpus that would test less than it claims.
void Write(const fs::path& path, const QByteArray& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.constData(), bytes.size());
  if (!out) {
    std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void Write(const fs::path& path, const std::string& text) {
  Write(path, QByteArray::fromStdString(text));
}

QImage Gradient(int w, int h, QImage::Format format) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int r = w > 1 ? x * 255 / (w - 1) : 128;
      const int g = h > 1 ? y * 255 / (h - 1) : 64;
      const int b = (x / 3 + y / 3) % 2 ? 230 : 20;  // edges for the line drawing
      img.setPixel(x, y, qRgba(r, g, b, (x + y) % 4 ? 255 : 128));
    }
  }
  return img.convertToFormat(format);
}

QByteArray Encoded(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!img.save(&buffer, format, quality)) {
    std::fprintf(stderr, "make_seeds: cannot encode %s\n", format);
    std::exit(1);
  }
  return bytes;
}

// An APP1 segment whose EXIF orientation asks for a rotation, placed after the JFIF segment.
QByteArray WithOrientation(QByteArray jpeg, char orientation) {
  static const char kTiff[] = "Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01";
  QByteArray app1(kTiff, sizeof kTiff - 1);
  app1 += QByteArray("\0", 1) + orientation + QByteArray(6, '\0');
  const int length = static_cast<int>(app1.size()) + 2;
  app1.prepend(static_cast<char>(length & 0xFF));
  app1.prepend(static_cast<char>(length >> 8));
  app1.prepend("\xFF\xE1");
  int at = 2;
  if (jpeg.size() > 6 && static_cast<uint8_t>(jpeg[3]) == 0xE0) {
    at = 4 + (static_cast<uint8_t>(jpeg[4]) << 8 | static_cast<uint8_t>(jpeg[5]));
  }
  return jpeg.insert(at, app1);
}

void Pictures(const fs::path& dir) {
  struct Case {
    const char* name;
    int w, h;
    QImage::Format format;
    const char* type;
  } cases[] = {
      {"landscape.png", 8, 6, QImage::Format_RGB32, "PNG"},
      {"portrait.png", 6, 8, QImage::Format_RGB32, "PNG"},
      {"dot.png", 1, 1, QImage::Format_RGB32, "PNG"},
      {"row.png", 64, 1, QImage::Format_RGB32, "PNG"},
      {"column.png", 1, 64, QImage::Format_RGB32, "PNG"},
      {"alpha.png", 40, 30, QImage::Format_ARGB32, "PNG"},
      {"grey.png", 16, 12, QImage::Format_Grayscale8, "PNG"},
      {"palette.png", 12, 9, QImage::Format_Indexed8, "PNG"},
      {"landscape.bmp", 8, 6, QImage::Format_RGB32, "BMP"},
      {"odd_width.bmp", 7, 5, QImage::Format_RGB32, "BMP"},
      {"palette.bmp", 12, 9, QImage::Format_Indexed8, "BMP"},
      {"mono.bmp", 9, 7, QImage::Format_Mono, "BMP"},
      {"portrait.bmp", 5, 9, QImage::Format_RGB32, "BMP"},
      {"landscape.jpg", 16, 12, QImage::Format_RGB32, "JPEG"},
      {"portrait.jpg", 6, 8, QImage::Format_RGB32, "JPEG"},
      {"grey.jpg", 8, 8, QImage::Format_Grayscale8, "JPEG"},
  };
  for (const Case& c : cases) Write(dir / c.name, Encoded(Gradient(c.w, c.h, c.format), c.type));
  const QByteArray jpeg = Encoded(Gradient(16, 12, QImage::Format_RGB32), "JPEG", 50);
  Write(dir / "rotated.jpg", WithOrientation(jpeg, 6));
  Write(dir / "mirrored.jpg", WithOrientation(jpeg, 2));
}

void Texts(const fs::path& dir) {
  const std::vector<std::string> texts = {
      "85",
      "-0.5",
      " 1 2 . 5 e 3",
      "1E+20",
      "1d-3",
      ".5",
      "+",
      "-",
      "",
      "abc",
      "12abc",
      "1e",
      "1e+",
      "0000000000000000000000000001",
      "0.000000000000000000000001",
      "1.79769313486232E+308",
      "-1.79769313486232E+308",
      "4.94065645841247E-324",
      "2.2250738585072E-308",
      "1e400",
      "1e-400",
      "\t-\n7\r",
      "3..5",
      "1e5e6",
      "-.e1",
      "123456789012345678901234567890",
      " 0.1",
      "9007199254740993",
      "255.5",
      "0.5",
  };
  int n = 0;
  for (const std::string& t : texts) Write(dir / ("text" + std::to_string(n++)), t);
}

std::string Lines(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += a + "\n";
  return s;
}

void CommandLines(const fs::path& dir) {
  const std::vector<std::vector<std::string>> lines = {
      {"photo.jpg"},
      {"--seed", "42", "photo.jpg"},
      {"--steps", "line,contour=40,line,surface,save,blend=3,blend,save", "a.jpg"},
      {"--auto", "--full-size", "-j", "2", "-o", "paintings", "a.jpg", "b.png"},
      {"--set", "surface-type=加減", "--format", "png", "--report", "-", "p.jpg"},
      {"-j4", "-q", "--", "-x.jpg", "--help"},
      {"--seed=9007199254740991", "--jobs=256", "--output=out", "x.bmp"},
      {"--full-size", "--steps", "save,line,save", "--report=r.json", "y.jpg"},
      {"--help"},
      {"--version"},
      {"--steps", "", "z.jpg"},
      {"--set", "HScroll3=+5", "--set", "Text5=abc", "--set", "Combo2=線描・赤", "c.jpg"},
  };
  int n = 0;
  for (const auto& args : lines) Write(dir / ("line" + std::to_string(n++)), Lines(args));
  // Every control once, at the low end of its range.
  const nb::ControlPanel& p = nb::batch::Catalog();
  for (const nb::Slider* s : p.Sliders()) {
    const std::string set = std::string(s->Info().name) + "=" + std::to_string(s->TableMin());
    Write(dir / ("set_" + std::string(s->Info().name)),
          Lines({"--set", set, "--steps", "line," + set + ",surface", "a.jpg"}));
  }
}

// A libFuzzer dictionary entry: printable ASCII as is, every other byte escaped.
std::string Entry(const std::string& word) {
  std::string s = "\"";
  for (unsigned char c : word) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    }
  }
  return s + "\"\n";
}

std::string OptionWords() {
  std::vector<std::string> words = {
      "-o",     "--output",    "--format", "bmp",     "png", "--seed", "--report",
      "-j",     "--jobs",      "-q",       "--quiet", "-h",  "--help", "--version",
      "--auto", "--full-size", "--steps",  "--set",   "--",  "=",      ","};
  for (const nb::batch::StepName& n : nb::batch::StepNames()) words.push_back(n.name);
  const nb::ControlPanel& p = nb::batch::Catalog();
  auto add = [&words](const nb::ControlInfo& info) {
    words.push_back(std::string(info.name) + "=");
    if (*info.alias) words.push_back(std::string(info.alias) + "=");
  };
  for (const nb::Slider* s : p.Sliders()) add(s->Info());
  for (const nb::TextBox* b : p.Boxes()) add(b->Info());
  for (const nb::ComboBox* l : p.Lists()) add(l->Info());
  for (const auto* items : {&nb::SurfaceTypes(), &nb::LineTypes()}) {
    for (const std::string& item : *items) words.push_back(item);
  }
  std::string dict;
  for (const std::string& w : words) dict += Entry(w);
  return dict;
}

std::string NumberWords() {
  std::string dict;
  for (const char* w : {"e", "E", "d", "D", "+", "-", ".", " ", "\t", "\n", "\r", "0", "9",
                        "000000000000", "e+308", "e-324", "1.79769313486232E+308"}) {
    dict += Entry(w);
  }
  return dict;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_seeds OUTPUT_FOLDER\n", stderr);
    return 2;
  }
  const fs::path out = argv[1];
  for (const char* d : {"picture", "value_of", "options"}) fs::create_directories(out / d);
  Pictures(out / "picture");
  Texts(out / "value_of");
  CommandLines(out / "options");
  Write(out / "options.dict", OptionWords());
  Write(out / "value_of.dict", NumberWords());
  return 0;
}
