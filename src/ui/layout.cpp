/*
 * Holds the window-only layout as constexpr tables of captions, buttons and lines in twips, hands
 * them out as spans, and turns a line's end points into the pixel rectangle it fills. Command
 * buttons take their name, caption and command from the shared command table, so a button and its
 * command cannot drift apart; the manual and quit buttons carry no command.
 */
#include "ui/layout.h"

#include "output/commands.h"

namespace nb::ui {

namespace {

// Each row gives the object name, the fixed text, its place in twips, the fore colour as 0xRRGGBB,
// and whether the text is centred and bold; only Text32 and Text48 are.
constexpr CaptionDef kCaptions[] = {
    {"Text32", "　　画像（.JPG .BMP）の選択", {120, 120, 6855, 330}, 0x000000, true},
    {"Text30", "幅", {10440, 120, 495, 330}, 0x000000, false},
    {"Text31", "高さ", {10440, 480, 495, 330}, 0x000000, false},
    {"Text22", "明さ", {10440, 1080, 495, 330}, 0x000000, false},
    {"Text8", "赤", {10440, 1440, 495, 330}, 0x000000, false},
    {"Text9", "緑", {10440, 1800, 495, 330}, 0x000000, false},
    {"Text11", "青", {10440, 2160, 495, 330}, 0x000000, false},
    {"Text48", "  画像（ .BMP）の保存", {11640, 120, 3495, 360}, 0x000000, true},
    {"Text38", "種類", {1200, 3240, 855, 330}, 0x00FFFF, false},
    {"Text6", "輪郭", {2280, 3720, 975, 330}, 0x00C0C0, false},
    {"Text7", "粗密", {3360, 3720, 615, 330}, 0x00C0C0, false},
    {"Text40", "明", {3600, 4080, 375, 330}, 0x808080, false},
    {"Text47", "粗密", {1200, 4200, 855, 330}, 0x00C0C0, false},
    {"Text46", "明度境界", {2280, 4440, 975, 375}, 0x00C0C0, false},
    {"Text41", "中", {3600, 4440, 375, 330}, 0x404040, false},
    {"Text44", "暗", {3600, 4800, 375, 330}, 0x000000, false},
    {"Text18", "赤", {3600, 5280, 375, 330}, 0xFF0000, false},
    {"Text23", "線色 ％", {1200, 5640, 855, 330}, 0x00C000, false},
    {"Text19", "緑", {3600, 5640, 375, 330}, 0x008000, false},
    {"Text20", "青", {3600, 6000, 375, 330}, 0x00C0C0, false},
    {"Text39", "種類", {1200, 6960, 855, 330}, 0xC0C000, false},
    {"Text33", "粗密", {1200, 7560, 855, 330}, 0x808000, false},
    {"Text24", "赤", {3600, 8040, 375, 330}, 0xFF0000, false},
    {"Text21", "面色 ％", {1200, 8400, 855, 330}, 0xFF8000, false},
    {"Text25", "緑", {3600, 8400, 375, 330}, 0x008000, false},
    {"Text26", "青", {3600, 8760, 375, 330}, 0x00C0C0, false},
};

// A button that runs a command: its name, caption and click from the table of commands.
constexpr ButtonDef CommandButton(CommandId id, TwipsRect place, bool bold, int backRGB) {
  // Because kButtons is constexpr, CommandOf must be usable in a constant expression. The stored
  // pointer refers to the command table's own entry.
  const CommandDef& c = CommandOf(id);
  return {c.button, c.caption, place, bold, backRGB, ButtonAction::Command, &c};
}

// Rows with ButtonAction::Manual or Quit carry a null command, so a click handler must check the
// action before following the pointer. A backRGB of -1 keeps the usual button face.
constexpr ButtonDef kButtons[] = {
    CommandButton(CommandId::kSave, {11640, 480, 1695, 370}, false, -1),
    CommandButton(CommandId::kFull, {13440, 480, 1695, 370}, false, -1),
    {"Command7", "取　説", {11640, 2160, 1695, 340}, false, -1, ButtonAction::Manual, nullptr},
    {"Command1", "終　了", {13440, 2160, 1695, 340}, false, 0xFFFFFF, ButtonAction::Quit, nullptr},
    CommandButton(CommandId::kAuto, {120, 2760, 6855, 375}, true, -1),
    CommandButton(CommandId::kLine, {240, 4440, 735, 375}, true, 0x00C0C0),
    CommandButton(CommandId::kSurface, {240, 7800, 735, 375}, true, -1),
    CommandButton(CommandId::kSaturation, {1200, 6480, 1455, 330}, false, -1),
    CommandButton(CommandId::kBlend, {1200, 9240, 1455, 330}, false, -1),
};

// Every line here has equal x or equal y at its two ends, with the second end at or beyond the
// first, which LinePixels relies on; Line24 and Line6 are two pixels thick.
constexpr LineDef kLines[] = {
    {"Line1", 7080, 120, 10320, 120, 1},   {"Line2", 7080, 120, 7080, 2520, 1},
    {"Line3", 7080, 2520, 10320, 2520, 1}, {"Line4", 10320, 120, 10320, 2520, 1},
    {"Line24", 120, 2640, 15120, 2640, 2}, {"Line6", 120, 4440, 120, 8160, 2},
    {"Line8", 1080, 3240, 1080, 6000, 1},  {"Line12", 960, 4560, 1080, 4560, 1},
    {"Line17", 2040, 3360, 4560, 3360, 1}, {"Line9", 2160, 3720, 2160, 4800, 1},
    {"Line16", 2040, 4320, 2160, 4320, 1}, {"Line20", 3240, 3840, 3480, 3840, 1},
    {"Line21", 3240, 4560, 3480, 4560, 1}, {"Line7", 3480, 4080, 3480, 5160, 1},
    {"Line23", 2040, 5760, 3480, 5760, 1}, {"Line5", 3480, 5280, 3480, 6360, 1},
    {"Line18", 2640, 6600, 3960, 6600, 1}, {"Line10", 1080, 6960, 1080, 8760, 1},
    {"Line13", 960, 7920, 1080, 7920, 1},  {"Line22", 2040, 7080, 4560, 7080, 1},
    {"Line15", 2040, 7680, 3960, 7680, 1}, {"Line14", 1800, 8520, 3480, 8520, 1},
    {"Line11", 3480, 8040, 3480, 9120, 1}, {"Line19", 2640, 9360, 3960, 9360, 1},
    {"Line26", 5040, 8280, 5040, 9120, 1}, {"Line25", 5760, 8280, 5760, 9120, 1},
};

}  // namespace

std::span<const CaptionDef> Captions() { return kCaptions; }
std::span<const ButtonDef> Buttons() { return kButtons; }
std::span<const LineDef> Lines() { return kLines; }

// Both ends are rounded to pixels separately, and the +1 keeps both end pixels. For Line24 {120,
// 2640, 15120, 2640, 2}: Px gives 8, 176 and 1008, so the result is QRect(8, 176, 1001, 2).
QRect LinePixels(const LineDef& line) {
  const int x1 = Px(line.x1), y1 = Px(line.y1), x2 = Px(line.x2), y2 = Px(line.y2);
  // Equal y means horizontal: the width spans x1 to x2 and the height is the thickness. Any other
  // line is drawn as vertical from x1, using only its y extent.
  if (y1 == y2) return QRect(x1, y1, x2 - x1 + 1, line.widthPx);
  return QRect(x1, y1, line.widthPx, y2 - y1 + 1);
}

}  // namespace nb::ui
