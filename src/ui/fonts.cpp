/*
 * Sets up fonts and Qt's translations. Function-local statics run each setup on the first call
 * only and keep its result for later calls. LayoutFont makes sure the substitutions exist, then
 * converts points to pixels at 96 dpi.
 */
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <cmath>

namespace nb::ui {

void InstallFontSubstitutions() {
  static const bool done = [] {
    QFont::insertSubstitutions(kPGothic, {"IPAPGothic", "Noto Sans CJK JP"});
    QFont::insertSubstitutions(kGothic, {"IPAGothic", "Noto Sans CJK JP"});
    return true;
  }();
  (void)done;
}

bool InstallQtTranslations() {
  static const bool loaded = [] {
    // The translator is parented to the application so that it lives on. When loading fails, it is
    // deleted and false is kept, so later calls do not retry.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      delete translator;
      return false;
    }
    return QCoreApplication::installTranslator(translator);
  }();
  return loaded;
}

QFont LayoutFont(const char* family, double points, bool bold) {
  InstallFontSubstitutions();
  QFont f(QString::fromUtf8(family));
  // 11.25 pt times 96 / 72 gives 15 px, 12 pt gives 16 px, and 20.25 pt gives 27 px.
  f.setPixelSize(static_cast<int>(std::lround(points * 96 / 72)));
  f.setBold(bold);
  return f;
}

}  // namespace nb::ui
