#pragma once
// Running the built program on photos made by the test.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "output/test_files.h"

namespace nb::test {

/// The program under test: NB_PROGRAM, else the nubaros built beside the test program; empty
/// when there is none.
inline std::string ProgramPath() {
  if (const char* p = std::getenv("NB_PROGRAM"); p && *p) return p;
  std::error_code ec;
  const std::filesystem::path beside =
      std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "nubaros";
  return !ec && std::filesystem::is_regular_file(beside, ec) ? beside.string() : "";
}

struct Outcome {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out, err;
};

/// How a run differs from a plain one.
struct RunSetup {
  std::vector<std::pair<std::string, std::string>> env{};  // set, or unset when empty
  std::string input{};                                     // standard input
  bool closedOutput = false;         // standard output is a pipe nobody reads any more
  std::vector<std::string> under{};  // a command the program runs under, such as prlimit
};

/// Runs the program with the arguments in the folder cwd; standard error is a file, not a
/// terminal.
inline Outcome RunProgram(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                          const RunSetup& setup = {}) {
  const std::filesystem::path in = cwd / ".stdin", out = cwd / ".stdout", err = cwd / ".stderr";
  WriteText(in, setup.input);
  std::vector<std::string> all = setup.under;
  all.push_back(ProgramPath());
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  if (setup.closedOutput && ::pipe(pipeEnds) == 0) ::close(pipeEnds[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    const int i = ::open(in.c_str(), O_RDONLY);
    const int o =
        setup.closedOutput ? pipeEnds[1] : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0 || ::chdir(cwd.c_str()) != 0) _exit(127);
    ::dup2(i, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    for (const auto& [name, value] : setup.env) {
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
  Outcome r;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
  }
  const std::vector<uint8_t> o = ReadBytes(out), e = ReadBytes(err);
  r.out.assign(o.begin(), o.end());
  r.err.assign(e.begin(), e.end());
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

/// A photo with gradients, a dark disc and a bright bar, so it has averages, levels and
/// contours; written in the format its extension names.
inline bool MakePhoto(const std::filesystem::path& path, int w, int h, int shade = 0) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      img.setPixel(x, y, qRgb(255 * x / w, (255 * y / h + shade) % 256, 160 - 100 * x / w));
    }
  }
  QPainter painter(&img);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(30, 20, 60));
  painter.drawEllipse(QPoint(w / 3, h / 2), h / 4, h / 4);
  painter.setBrush(QColor(240, 230, 200));
  painter.drawRect(w / 2, h / 5, w / 3, h / 8);
  painter.end();
  std::filesystem::create_directories(path.parent_path());
  QImageWriter writer(QString::fromStdString(path.string()));
  writer.setQuality(90);
  return writer.write(img);
}

/// The report file's lines as JSON objects; an invalid line gives an empty object.
inline std::vector<QJsonObject> ReadReport(const std::string& text) {
  std::vector<QJsonObject> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

/// The names in a folder.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

/// Both files exist, hold something and are byte-identical.
inline bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::vector<uint8_t> bytes = ReadBytes(a);
  return !bytes.empty() && bytes == ReadBytes(b);
}

inline std::vector<std::string> Strings(const QJsonValue& array) {
  std::vector<std::string> v;
  for (const QJsonValue& s : array.toArray()) v.push_back(s.toString().toStdString());
  return v;
}

/// The bytes a report string stands for, as Python's os.fsencode gives them: U+DC80..U+DCFF
/// are the bytes 0x80..0xFF, everything else is UTF-8.
inline std::string FileBytes(const QString& text) {
  std::string bytes;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0xDC80 && c <= 0xDCFF) {
      bytes += static_cast<char>(c - 0xDC00);
    } else if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
      bytes += text.mid(i++, 2).toUtf8().toStdString();
    } else {
      bytes += QString(QChar(c)).toUtf8().toStdString();
    }
  }
  return bytes;
}

/// The report's lines without their "seconds", sorted.
inline std::vector<std::string> SortedWithoutSeconds(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    const size_t at = line.find(",\"seconds\":");
    if (at != std::string::npos) line.erase(at, line.find('}', at) - at);
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

/// The recipe that paints shards at once with GNU parallel.
inline const std::filesystem::path kShardScript = std::filesystem::absolute(
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
    "scripts/paint_shards.sh");

/// Runs scripts/paint_shards.sh with these words in the folder cwd; its exit status, -1 when it
/// did not exit.
inline int RunShardScript(const std::vector<std::string>& words, const std::filesystem::path& cwd) {
  // Each word in single quotes, a quote in it as '\''.
  auto quoted = [](const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = "cd " + quoted(cwd.string()) + " && " + quoted(kShardScript.string());
  for (const std::string& w : words) command += " " + quoted(w);
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace nb::test

#define NB_NEED_SHARD_SCRIPT()                                                      \
  NB_NEED_PROGRAM();                                                                \
  if (!std::filesystem::exists(nb::test::kShardScript)) {                           \
    GTEST_SKIP() << "no " << nb::test::kShardScript;                                \
  }                                                                                 \
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) {                    \
    GTEST_SKIP() << "GNU parallel is not installed (scripts/setup.sh installs it)"; \
  }

#define NB_NEED_PROGRAM()                                              \
  if (nb::test::ProgramPath().empty()) {                               \
    GTEST_SKIP() << "no program: set NB_PROGRAM to the built nubaros"; \
  }
