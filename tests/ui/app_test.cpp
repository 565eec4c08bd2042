// The program's entry: the window needs a display, the batch mode does not.
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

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

}  // namespace
}  // namespace nb::test
