#pragma once
// The layout's Windows fonts, mapped onto installed Japanese fonts.
#include <QFont>

namespace nb::ui {

inline constexpr char kPGothic[] = "ＭＳ Ｐゴシック";
inline constexpr char kGothic[] = "ＭＳ ゴシック";

/// Maps the layout's font names onto IPA fonts (Noto Sans CJK JP as a fallback). Idempotent.
void InstallFontSubstitutions();

/// Qt's own texts (file dialogs, standard buttons) in Japanese, whatever the locale: the whole
/// window speaks Japanese. Once per program; needs the QApplication. False when Qt's
/// translations are not installed (the texts then stay English).
bool InstallQtTranslations();

/// A font of the layout at a point size as a 96-dpi screen shows it, so text keeps its size
/// relative to places given in twips.
QFont LayoutFont(const char* family, double points, bool bold = false);

inline QFont WindowFont() { return LayoutFont(kPGothic, 11.25); }
inline QFont ManualFont() { return LayoutFont(kPGothic, 12); }
inline QFont PadFont() { return LayoutFont(kGothic, 20.25); }

}  // namespace nb::ui
