#pragma once
// The settings the painting operations work from, read from the control panel once by the
// commands. Operations never look at a control.
#include <cstddef>
#include <string_view>

namespace nb {

/// What the line drawing measures: the brightness, one channel's share of it, or nothing
/// (any text that is not one of the four line types).
enum class LineType { kGray, kRed, kGreen, kBlue, kNone };
LineType LineTypeOf(std::string_view caption);

/// The surface colour rule: additive ("加減"), multiplicative ("乗除"), random ("乱数"), or
/// none (any other text).
enum class SurfaceType { kAdditive, kMultiplicative, kRandom, kNone };
SurfaceType SurfaceTypeOf(std::string_view caption);

/// An entry of the line-type (Rule = LineType) or surface-type list.
template <class Rule>
struct ListEntry {
  const char* text;   // "" for the list's empty text
  const char* alias;  // the command line's name for it
  Rule rule;
};

#define NB_ENTRY(list, text, alias, rule) NB_ENTRY_##list(text, alias, rule)
#define NB_NO_ENTRY(list, alias, rule) NB_ENTRY_##list("", alias, rule)
#define NB_ENTRY_Combo1(text, alias, rule)
#define NB_ENTRY_Combo2(text, alias, rule) {text, alias, rule},
inline constexpr ListEntry<LineType> kLineEntries[] = {
#include "core/list_entries.def"
};
#undef NB_ENTRY_Combo1
#undef NB_ENTRY_Combo2
#define NB_ENTRY_Combo1(text, alias, rule) {text, alias, rule},
#define NB_ENTRY_Combo2(text, alias, rule)
inline constexpr ListEntry<SurfaceType> kSurfaceEntries[] = {
#include "core/list_entries.def"
};
#undef NB_ENTRY_Combo1
#undef NB_ENTRY_Combo2
#undef NB_ENTRY
#undef NB_NO_ENTRY

/// How a full-size render grows from the pad: kFine keeps the pad's stroke sizes, row steps and
/// one-cell lines and paints more strokes; kPad paints the pad's strokes and lines enlarged.
enum class Brush { kFine, kPad };

struct LineSettings {
  LineType type = LineType::kNone;
  double factor[3] = {};              // line colour = floor(factor x source), per channel
  double density = 0;                 // contour density 0..100
  double high = 0, mid = 0, low = 0;  // level boundaries; high > 0 turns the levels on
};

struct SurfaceSettings {
  SurfaceType type = SurfaceType::kNone;
  double percent[3] = {};  // the surface colour percentages as typed
  double factor[3] = {};   // the percentages / 100 as the command last kept them
  double density = 0;      // stroke density 1..10: strokes re-tint above density / 10
  double randomWidth = 0;  // width of the random rule's noise
};

struct SaturationSettings {
  double factor = 0;  // the strictly largest channel times 1 + factor, the others 1 - factor
};

struct BlendSettings {
  double level = 0;  // 0 painting .. 10 photo
};

}  // namespace nb
