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
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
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

/// Runs the program with the arguments in the folder cwd; standard error is a file, not a
/// terminal.
inline Outcome RunProgram(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
  const std::filesystem::path out = cwd / ".stdout", err = cwd / ".stderr";
  std::vector<std::string> all{ProgramPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || ::chdir(cwd.c_str()) != 0) _exit(127);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome r;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
  }
  const std::vector<uint8_t> o = ReadBytes(out), e = ReadBytes(err);
  r.out.assign(o.begin(), o.end());
  r.err.assign(e.begin(), e.end());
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

}  // namespace nb::test

#define NB_NEED_PROGRAM()                                              \
  if (nb::test::ProgramPath().empty()) {                               \
    GTEST_SKIP() << "no program: set NB_PROGRAM to the built nubaros"; \
  }
