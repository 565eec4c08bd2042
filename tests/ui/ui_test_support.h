#pragma once
// The test program's QApplication, and a main window at start-up whose messages are recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/session.h"
#include "ui/form1.h"
#include "ui/qt_services.h"

/// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace nb::test {

/// The one QApplication of the test program; offscreen unless a platform was chosen.
inline QApplication& App() {
  static QApplication* app = [] {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
      return existing;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window remembers settings in the user's configuration folder: never the real one.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

/// A fresh configuration folder for the windows made meanwhile, the previous one afterwards.
struct FreshConfig {
  FreshConfig() {
    App();
    ++active;
    before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
  }
  ~FreshConfig() {
    qputenv("XDG_CONFIG_HOME", before);
    --active;
  }
  FreshConfig(const FreshConfig&) = delete;
  FreshConfig& operator=(const FreshConfig&) = delete;
  QTemporaryDir dir;
  QByteArray before;
  static inline int active = 0;
};

/// The main window after start-up, shown, with message boxes replaced by a record. Its
/// remembered settings start empty, unless a FreshConfig of the test holds them.
struct Window {
  Window() {
    App();
    services.SetMessageSink([this](const std::string& m) { messages.push_back(m); });
    form = std::make_unique<ui::Form1>(session, services);
    form->RunStartUp();
    form->show();
  }
  template <class W = QWidget>
  W* Find(const char* name) const {
    return form->findChild<W*>(QString::fromUtf8(name));
  }

  std::unique_ptr<FreshConfig> config = FreshConfig::active > 0 ? nullptr
                                                                : std::make_unique<FreshConfig>();
  ui::QtServices services;
  Session session{services};
  std::vector<std::string> messages;
  std::unique_ptr<ui::Form1> form;
};

/// Writes a picture of w x h in one colour; the format follows the name's extension.
inline bool WritePicture(const QString& path, int w, int h, QColor color) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(color);
  return img.save(path);
}

}  // namespace nb::test
