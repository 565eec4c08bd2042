// The text of `nubaros paint --help`, with the controls and ranges taken from their table.
#include <algorithm>
#include <string>
#include <vector>

#include "batch/options.h"
#include "core/control_panel.h"

namespace nb::batch {

namespace {

// Pads with blanks up to width; a longer string is kept whole, so its column overflows rather than
// being cut.
std::string Padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The table's range, not the slider's current one, which SetMin and SetMax may have changed.
std::string Range(const Slider& s) {
  return std::to_string(s.TableMin()) + " to " + std::to_string(s.TableMax());
}

std::string Joined(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : ", ") + i;
  return s;
}

// Items separated by blanks in lines of at most 80 columns, each line indented.
std::string Wrapped(const std::vector<std::string>& items, const std::string& indent) {
  std::string text, line = indent;
  for (const std::string& item : items) {
    // A line breaks only once it already holds an item, so an item wider than 80 columns gets a
    // line of its own rather than an empty line before it.
    if (line.size() > indent.size() && line.size() + 1 + item.size() > 80) {
      text += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + item;
  }
  return text + line + "\n";
}

// The options of one group, each with its help beside it, wrapped to 80 columns; a help line
// that starts with blanks is a table row and stays as it is.
std::string OptionLines(const std::string& group) {
  // Help starts in this column; option names of at most 21 columns share its first line.
  constexpr size_t kHelpColumn = 23;
  const std::string indent(kHelpColumn, ' ');
  std::string t;
  for (const OptionDef& d : OptionTable()) {
    if (group != d.group) continue;
    std::string left = "  ";
    left += d.shortName;
    // The comma goes in only when both a short and a long name exist.
    if (*d.shortName && *d.longName) left += ", ";
    left += d.longName;
    if (*d.arg) left += std::string(" ") + d.arg;
    // Every line begins with the 23-blank indent, so the first line's leading blanks can later be
    // overwritten by the option's names. E.g. a left part of 17 columns replaces 17 of them,
    // leaving 6 blanks before the help.
    std::string lines;
    // The loop runs while start <= size, so an empty help still yields one line, and a help ending
    // in a line end yields a trailing empty line.
    for (size_t start = 0; start <= d.help.size();) {
      const size_t end = std::min(d.help.find('\n', start), d.help.size());
      const std::string line = d.help.substr(start, end - start);
      start = end + 1;
      // rfind at position 0 tests only whether the line begins with two blanks.
      if (line.rfind("  ", 0) == 0) {
        lines += indent + line + "\n";
        continue;
      }
      std::vector<std::string> words;
      // Splits on single blanks; runs of blanks give no empty words, so they collapse to one blank
      // in the output.
      for (size_t w = 0; w < line.size();) {
        const size_t blank = std::min(line.find(' ', w), line.size());
        if (blank > w) words.push_back(line.substr(w, blank - w));
        w = blank + 1;
      }
      lines += Wrapped(words, indent);
    }
    // The first line goes beside the option when there is room.
    if (left.size() + 1 < kHelpColumn)
      lines.replace(0, left.size(), left);
    else
      lines.insert(0, left + "\n");
    t += lines;
  }
  return t;
}

}  // namespace

// Builds the whole help: the fixed introduction, then each option group through OptionLines, then
// the controls listed from Catalog(), then fixed notes on output, exit status and examples.
std::string UsageText() {
  std::string t =
      "Usage: nubaros paint [OPTIONS] PHOTO|FOLDER...\n"
      "\n"
      "Paints each photo without a window, as if it were chosen in the window's file list\n"
      "and the buttons were pressed, each photo in a fresh session. The paintings are saved\n"
      "into the output folder under the window's names: NB5NAME N.BMP at 512x384 and\n"
      "NB1NAME N.BMP at 1024x768, NAME being the photo's file name up to its first '.' and\n"
      "N the next number not taken yet.\n"
      "\n"
      "A FOLDER (given or listed) stands for the JPEG, PNG and BMP pictures in it, told by\n"
      "their first bytes, in byte order of their names; other files are passed over, and so\n"
      "are paintings nubaros saved (PNGs with its entries, files named as it names its saves)\n"
      "unless named one by one. With -r its subfolders' pictures are painted too, into the\n"
      "same subfolders of the output folder (see the example at the end).\n";
  // Groups come in the order they first appear in OptionTable, each once.
  std::vector<std::string> groups;
  for (const OptionDef& d : OptionTable()) {
    if (std::find(groups.begin(), groups.end(), d.group) == groups.end()) groups.push_back(d.group);
  }
  for (const std::string& g : groups) {
    t += "\n" + g + ":\n" + OptionLines(g);
    // Any group whose title begins with "Steps" gets the note on refused steps.
    if (g.rfind("Steps", 0) == 0) {
      t += "  A step refused by its check shows its message, changes nothing, and the next step\n"
           "  runs.\n";
    }
  }
  t += "\n"
       "Controls (NAME in --set and --steps):\n"
       "  sliders: the slider moves and its box follows, as in the window\n";
  const ControlPanel& p = Catalog();
  std::vector<std::string> others;
  for (const Slider* s : p.Sliders()) {
    const ControlInfo& i = s->Info();
    // A slider without an alias gets no row of its own; it is listed by name and range among the
    // progress and scroll sliders.
    if (!*i.alias) {
      others.push_back(std::string(i.name) + " " + Range(*s) + ",");
      continue;
    }
    // A slider tied to a box shows " > " and the box's name after its own name.
    const std::string box = s->Box() ? std::string(" > ") + s->Box()->Info().name : "";
    t += "    " + Padded(i.alias, 15) + Padded(i.name + box, 20) + Padded(Range(*s), 12) +
         "start " + std::to_string(s->StartValue()) + "\n";
  }
  t += "  lists: one of the entries, or an alias of one (recorded as the entry)\n";
  for (const ComboBox* l : p.Lists()) {
    t += "    " + Padded(l->Info().alias, 15) + Padded(l->Info().name, 20) +
         Joined(ListEntries(*l)) + " (start " + l->StartText() + ")\n";
    // Each alias is written as "alias = entry,"; an empty entry is spelled out, so no row ends in
    // a bare "=".
    std::vector<std::string> aliases;
    for (const ListAlias& a : ListAliases(*l)) {
      aliases.push_back(std::string(a.alias) + " = " + (*a.entry ? a.entry : "the empty text") +
                        ",");
    }
    aliases.back().pop_back();  // no comma after the last
    t += Wrapped(aliases, "      ");
  }
  std::vector<std::string> boxes;
  // Boxes are listed by name only, since their table rows give them an empty alias.
  for (const TextBox* b : p.Boxes()) boxes.push_back(b->Info().name);
  others.back().pop_back();  // no comma after the last
  t += "  boxes: the text, as typed; the slider stays where it is\n" + Wrapped(boxes, "    ");
  t += "  progress and scroll sliders:\n" + Wrapped(others, "    ");
  t += "  A control may be named by its alias or by its name in the window (HScroll3, Text5,\n"
       "  Combo1, ...).\n"
       "\n"
       "Progress shows on standard error when it is a terminal, then a last line with the\n"
       "paintings saved, their folder and the photos that failed; messages are printed there as\n"
       "PHOTO: MESSAGE, control characters in names shown as \\xHH.\n"
       "\n"
       "Exit status: 0 every photo painted and saved; 1 a photo could not be read or saved,\n"
       "a step was refused by its check, or the report could not be written whole; 2 a\n"
       "usage error (then nothing is written).\n"
       "\n"
       "Examples:\n"
       "  nubaros paint --auto --full-size --seed 42 -o paintings *.jpg\n"
       "      paints each JPEG in the automatic mode at 1024x768 into paintings\n"
       "  nubaros paint -r --seed 42 -o paintings photos\n"
       "      paints the pictures in photos and in its subfolders, keeping the layout:\n"
       "      photos/2024/a.jpg is saved as paintings/2024/NB5a 1.BMP\n";
  return t;
}

}  // namespace nb::batch
