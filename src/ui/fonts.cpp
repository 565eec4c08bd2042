#include "ui/fonts.h"

#include <QStringList>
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

QFont LayoutFont(const char* family, double points, bool bold) {
  InstallFontSubstitutions();
  QFont f(QString::fromUtf8(family));
  f.setPixelSize(static_cast<int>(std::lround(points * 96 / 72)));
  f.setBold(bold);
  return f;
}

}  // namespace nb::ui
