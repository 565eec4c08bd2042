// The program's entry: the window needs a display, the batch mode does not.
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "process_limit.h"
#include "ui_test_support.h"

namespace nb::test {
namespace {

/// The program from NB_PROGRAM, else the one built beside this test program; empty if none.
QString Program() {
  if (qEnvironmentVariableIsSet("NB_PROGRAM")) return qEnvironmentVariable("NB_PROGRAM");
  App();
  const QString beside = QCoreApplication::applicationDirPath() + "/nubaros";
  return QFileInfo(beside).isExecutable() ? beside : QString();
}

QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  return env;
}

struct Outcome {
  int code;
  QString out, err;
};

Outcome Start(const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(Program(), args);
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished();
    return {-1, {}, "timed out"};
  }
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

TEST(App, WithoutADisplayTheWindowSaysSoInOneLine) {
  if (Program().isEmpty()) GTEST_SKIP() << "no nubaros program: build it or set NB_PROGRAM";
  const Outcome r = Start({}, WithoutDisplay());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "nubaros: no display (set DISPLAY, or use 'nubaros paint' for the headless mode)\n");
}

TEST(App, ADisplayThatCannotBeOpenedIsSaidInOneLine) {
  if (Program().isEmpty()) GTEST_SKIP() << "no nubaros program: build it or set NB_PROGRAM";
  // A display number with no server behind it.
  int n = 97;
  while (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n))) ++n;
  QProcessEnvironment env = WithoutDisplay();
  env.insert("DISPLAY", QString(":%1").arg(n));
  const Outcome r = Start({}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.startsWith(QString("nubaros: cannot open the display :%1").arg(n)))
      << r.err.toStdString();
}

TEST(App, HelpAndVersionNeedNoDisplay) {
  if (Program().isEmpty()) GTEST_SKIP() << "no nubaros program: build it or set NB_PROGRAM";
  QProcessEnvironment unreachable = WithoutDisplay();
  unreachable.insert("DISPLAY", ":97");
  for (const QProcessEnvironment& env : {WithoutDisplay(), unreachable}) {
    const Outcome help = Start({"--help"}, env);
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("usage: nubaros")) << help.out.toStdString();
    const Outcome version = Start({"--version"}, env);
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.startsWith("nubaros ")) << version.out.toStdString();
    EXPECT_TRUE(version.err.isEmpty());
  }
}

TEST(App, PaintRunsTheBatchModeWithoutADisplay) {
  if (Program().isEmpty()) GTEST_SKIP() << "no nubaros program: build it or set NB_PROGRAM";
  const Outcome r = Start({"paint"}, WithoutDisplay());
  EXPECT_NE(r.code, -1);
  EXPECT_FALSE(r.err.contains("no display"));
}

// Options are checked before the display: one of neither ours nor Qt's is named with the usage;
// Qt's own pass on to the display check.
TEST(App, UnknownOptionsAreNamedBeforeTheDisplayIsChecked) {
  if (Program().isEmpty()) GTEST_SKIP() << "no nubaros program: build it or set NB_PROGRAM";
  const struct {
    QStringList args;
    int code;
    QString says;
  } cases[] = {
      {{"--frobnicate"}, 2, "nubaros: unknown option '--frobnicate'\nusage: nubaros"},
      {{"-x", "a.jpg"}, 2, "nubaros: unknown option '-x'\n"},
      {{"a.jpg", "-platform", "offscreen", "--frob=1"}, 2, "unknown option '--frob=1'"},
      {{"--reverse=yes"}, 2, "unknown option '--reverse=yes'"},
      {{"a.jpg", "-style"}, 2, "option '-style' needs a value"},
      {{"a.jpg", "b.jpg"}, 2, "more than one photo: b.jpg"},
      {{"-platform", "offscreen", "-style", "Fusion", "a.jpg"}, 1, "no display"},
      {{"--style=Fusion", "-reverse", "--qwindowtitle", "t", "-display", ":0"}, 1, "no display"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Outcome r = Start(c.args, WithoutDisplay());
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
  }
}

TEST(App, MoreThanOnePhotoIsAUsageError) {
  if (Program().isEmpty()) GTEST_SKIP() << "no nubaros program: build it or set NB_PROGRAM";
  QProcessEnvironment env = WithoutDisplay();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const Outcome r = Start({"a.jpg", "b.jpg"}, env);
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.contains("usage: nubaros")) << r.err.toStdString();
}

// Qt draws on threads of its own and waits for them without end when one is refused: the window
// makes sure of them before it starts, then paints on the threads that are left, the calling one
// at least.
TEST(App, WindowWithFewThreadsPaintsOnThoseThereAreOrSaysWhyItCannotStart) {
  if (Program().isEmpty()) GTEST_SKIP() << "no nubaros program: build it or set NB_PROGRAM";
  if (UnderProcessLimit(1).empty()) GTEST_SKIP() << "no prlimit or setpriv (util-linux)";
  QTemporaryDir dir;
  QFile::setPermissions(dir.path(), QFileDevice::ReadOther | QFileDevice::ExeOther |
                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
  const QString photo = dir.filePath("photo.png");
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(qRgb(200, 120, 40));
  ASSERT_TRUE(picture.save(photo));
  QProcessEnvironment env = WithoutDisplay();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const auto start = [&](QProcess& p, int processes) {
    QStringList args;
    for (const std::string& a : UnderProcessLimit(processes)) args << QString::fromStdString(a);
    args << Program() << photo;
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    p.start(args.takeFirst(), args);
  };

  // Offscreen, Qt needs one thread besides the window's own: without it the window says so.
  QProcess none;
  start(none, 1);
  ASSERT_TRUE(none.waitForFinished(20000));
  EXPECT_EQ(none.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(none.exitCode(), 1);
  EXPECT_EQ(none.readAllStandardError().toStdString(),
            "nubaros: the window needs 2 threads and the system gives 1 (see ulimit -u); "
            "'nubaros paint' paints on one\n");

  // With it the window paints on its own thread alone, and says so once.
  QProcess one;
  start(one, 2);
  QString err;
  while (!err.contains("fewer threads") && one.waitForReadyRead(20000)) {
    err += one.readAllStandardError();
  }
  EXPECT_TRUE(err.contains("\nnubaros: painting on fewer threads: ") ||
              err.startsWith("nubaros: painting on fewer threads: "))
      << err.toStdString();
  EXPECT_FALSE(one.waitForFinished(2000)) << "ended with " << one.exitCode();
  err += one.readAllStandardError();
  EXPECT_EQ(err.count("fewer threads"), 1) << err.toStdString();
  EXPECT_FALSE(err.contains("QThread")) << err.toStdString();  // no thread of Qt's refused
  one.kill();
  one.waitForFinished();
}

}  // namespace
}  // namespace nb::test
