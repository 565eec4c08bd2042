// The program's entry: the window needs a display, the batch mode does not.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <set>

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

// Whether the program went without a connection to the server, after its first one, in the
// server's log of connections (Xvfb -audit 2): "client N connected ... pid=P )" and "client N
// disconnected". At that moment a server that resets when its last client leaves does so.
bool LetGoOfTheServer(const QString& log, qint64 pid) {
  static const QRegularExpression connected(R"(client (\d+) connected .*pid=(\d+))");
  static const QRegularExpression disconnected(R"(client (\d+) disconnected)");
  std::set<QString> open;
  bool seen = false;
  for (const QString& line : log.split('\n')) {
    if (const auto m = connected.match(line); m.hasMatch() && m.captured(2).toLongLong() == pid) {
      open.insert(m.captured(1));
      seen = true;
    } else if (const auto d = disconnected.match(line); d.hasMatch() && open.erase(d.captured(1))) {
      if (open.empty()) return true;
    }
  }
  return !seen;
}

// A bare Xvfb, as xvfb-run starts it, resets when its last client leaves: Qt must not connect
// just as the display check has left it. A handful of starts, each on a server of its own.
TEST(App, TheWindowStartsOnABareXServer) {
  if (Program().isEmpty()) GTEST_SKIP() << "no nubaros program: build it or set NB_PROGRAM";
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "needs Xvfb and xdotool";
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE(start);
    QTemporaryDir dir;
    const QString log = dir.filePath("server.log");
    QProcess server;
    server.setStandardErrorFile(log);
    server.start(xvfb, {"-displayfd", "1", "-audit", "2", "-nolisten", "tcp"});
    while (!server.canReadLine() && server.waitForReadyRead(20000)) {
    }
    const QString display = ":" + QString::fromUtf8(server.readLine()).trimmed();
    ASSERT_NE(display, ":") << "Xvfb gave no display";

    QProcessEnvironment env = WithoutDisplay();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", dir.path());
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(Program(), {});
    ASSERT_TRUE(window.waitForStarted());
    const qint64 id = window.processId();
    const auto serverLog = [&] {
      QFile file(log);
      return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The window is looked for once the program has connected, so that the looking keeps no
    // server up that the program left.
    const QString pid = QString("pid=%1 ").arg(id);
    while (window.state() == QProcess::Running && !serverLog().contains(pid)) QThread::msleep(10);
    QProcess look;
    look.setProcessEnvironment(env);
    look.start(xdotool, {"search", "--sync", "--onlyvisible", "--pid", QString::number(id)});
    while (look.state() != QProcess::NotRunning && window.state() == QProcess::Running) {
      look.waitForFinished(50);
    }
    const bool shown = look.state() == QProcess::NotRunning && look.exitCode() == 0;
    const bool running = window.state() == QProcess::Running;
    const QString connections = serverLog();
    for (QProcess* p : {&look, &window, &server}) {
      p->kill();
      p->waitForFinished();
    }
    EXPECT_TRUE(running) << window.readAllStandardError().toStdString();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(LetGoOfTheServer(connections, id)) << connections.toStdString();
  }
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
