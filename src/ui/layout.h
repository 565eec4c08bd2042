#pragma once
// The window-only parts of the main window's layout: caption boxes, buttons, decorative lines
// and the places of the lists, the preview and the pad. Sliders, value boxes and lists come
// from the control panel's own table. Places and sizes are in twips.
#include <QRect>
#include <span>

namespace nb {
class Session;
struct CommandDef;
}  // namespace nb

namespace nb::ui {

inline constexpr char kForm1Caption[] = "ヌバロス　　　　ザルビント";
inline constexpr char kForm2Caption[] = "ヌバロス　　ザルビントの取説";

/// Twips to pixels at 96 dpi, 15 twips a pixel, to the nearest pixel.
constexpr int Px(int twips) { return (2 * twips + 15) / 30; }
inline QRect PxRect(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

struct TwipsRect {
  int left, top, width, height;
  QRect Pixels() const { return PxRect(left, top, width, height); }
};

// The main window: client size, first place, fore colour (0xRRGGBB).
inline constexpr TwipsRect kForm1{60, 1020, 15240, 9735};
inline constexpr unsigned kForm1Fore = 0xC0C0C0;
// The instructions window and its one text box.
inline constexpr TwipsRect kForm2{60, 345, 15105, 8955};
inline constexpr TwipsRect kManualBox{120, 120, 14895, 8775};

inline constexpr TwipsRect kDir1{120, 480, 3375, 2130};
inline constexpr TwipsRect kFile1{3600, 480, 3375, 2115};
inline constexpr TwipsRect kImage1{7080, 120, 3255, 2415};
inline constexpr TwipsRect kPicture2{7080, 2760, 7800, 5775};
/// Where start-up prints the progress scale, under HScroll4.
inline constexpr int kScaleLeft = 8220, kScaleTop = 9480;

/// A text box holding a fixed word; never read.
struct CaptionDef {
  const char* name;
  const char* text;
  TwipsRect place;
  unsigned foreRGB;  // 0xRRGGBB
  bool centredBold;
};

enum class ButtonAction { Command, Quit, Manual };

struct ButtonDef {
  const char* name;
  const char* caption;
  TwipsRect place;
  bool bold;
  int backRGB;  // 0xRRGGBB, or -1 for the usual button face
  ButtonAction action;
  const CommandDef* command;  // for ButtonAction::Command
};

struct LineDef {
  const char* name;
  int x1, y1, x2, y2;  // twips; every line is horizontal or vertical
  int widthPx;
};

std::span<const CaptionDef> Captions();
std::span<const ButtonDef> Buttons();
std::span<const LineDef> Lines();

/// Pixels a line covers: from its first to its last point, widthPx thick.
QRect LinePixels(const LineDef& line);

}  // namespace nb::ui
