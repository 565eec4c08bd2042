#include "core/paint_settings.h"

namespace nb {

namespace {

// The rule of an entry's text; any other text, the empty one too, paints the list's kNone.
template <class Rule, size_t n>
Rule RuleOf(const ListEntry<Rule> (&entries)[n], std::string_view caption) {
  for (const ListEntry<Rule>& e : entries) {
    if (*e.text != '\0' && caption == e.text) return e.rule;
  }
  return Rule::kNone;
}

}  // namespace

LineType LineTypeOf(std::string_view caption) { return RuleOf(kLineEntries, caption); }

SurfaceType SurfaceTypeOf(std::string_view caption) { return RuleOf(kSurfaceEntries, caption); }

}  // namespace nb
