// The text of `nubaros paint --help`, with the controls and ranges taken from their table.
#include <string>

#include "batch/options.h"
#include "core/control_panel.h"

namespace nb::batch {

namespace {

std::string Padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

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
    if (line.size() > indent.size() && line.size() + 1 + item.size() > 80) {
      text += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + item;
  }
  return text + line + "\n";
}

}  // namespace

std::string UsageText() {
  std::string t =
      "Usage: nubaros paint [OPTIONS] PHOTO...\n"
      "\n"
      "Paints each photo without a window, as if it were chosen in the window's file list\n"
      "and the buttons were pressed, each photo in a fresh session. The paintings are saved\n"
      "into the output folder under the window's names: NB5NAME N.BMP at 512x384 and\n"
      "NB1NAME N.BMP at 1024x768, NAME being the photo's file name up to its first '.' and\n"
      "N the next number not taken yet.\n"
      "\n"
      "Steps (default: line,surface,save):\n"
      "  --auto               auto,save\n"
      "  --full-size          the last save becomes full\n"
      "  --steps LIST         comma-separated steps, run in order:\n";
  for (const StepName& n : StepNames()) {
    t += "      " + Padded(n.name, 15) + Padded(n.button, 10) + n.caption + "\n";
  }
  t += "      NAME=VALUE     sets a control before the next step\n"
       "  --set NAME=VALUE     sets a control after the photo is chosen, before the first\n"
       "                       step (repeatable)\n"
       "  A step refused by its check shows its message, changes nothing, and the next step\n"
       "  runs.\n"
       "\n"
       "Output:\n"
       "  -o, --output DIR     output folder (default: the current folder; created when\n"
       "                       missing)\n"
       "  --format bmp|png     file format (default bmp); PNG files end in .png and carry the\n"
       "                       settings, steps and seed as text entries\n"
       "  --report FILE        one JSON object per photo and line; - for standard output\n"
       "  --seed N             seed of the random strokes, 0 to " +
       std::to_string(kMaxSeed) +
       "\n"
       "                       (default: from the clock, shown in the report); the same\n"
       "                       photo, settings, steps and seed give identical files\n"
       "  -j, --jobs N         photos painted at once, 1 to " +
       std::to_string(kMaxJobs) +
       " (default: one per core)\n"
       "  --memory SIZE        memory for the pictures and work of the photos painted at\n"
       "                       once, such as 512M or 2G (default: a quarter of the memory\n"
       "                       available); a photo waits until it fits, one larger than\n"
       "                       all of it is painted alone\n"
       "  -q, --quiet          no messages and no progress on standard error\n"
       "  -h, --help           this text\n"
       "  --version            the version\n"
       "\n"
       "Controls (NAME in --set and --steps):\n"
       "  sliders: the slider moves and its box follows, as in the window\n";
  const ControlPanel& p = Catalog();
  std::vector<std::string> others;
  for (const Slider* s : p.Sliders()) {
    const ControlInfo& i = s->Info();
    if (!*i.alias) {
      others.push_back(std::string(i.name) + " " + Range(*s) + ",");
      continue;
    }
    const std::string box = s->Box() ? std::string(" > ") + s->Box()->Info().name : "";
    t += "    " + Padded(i.alias, 15) + Padded(i.name + box, 20) + Padded(Range(*s), 12) +
         "start " + std::to_string(s->StartValue()) + "\n";
  }
  t += "  lists: the text, as typed into the list\n";
  for (const ComboBox* l : p.Lists()) {
    const std::vector<std::string>& items =
        l == &p.Combo1 ? SurfaceTypes() : LineTypes();  // the table holds the start text only
    t += "    " + Padded(l->Info().alias, 15) + Padded(l->Info().name, 20) + Joined(items) +
         " (start " + l->StartText() + ")\n";
  }
  std::vector<std::string> boxes;
  for (const TextBox* b : p.Boxes()) boxes.push_back(b->Info().name);
  others.back().pop_back();  // no comma after the last
  t += "  boxes: the text, as typed; the slider stays where it is\n" + Wrapped(boxes, "    ");
  t += "  progress and scroll sliders:\n" + Wrapped(others, "    ");
  t += "  A control may be named by its alias or by its name in the window (HScroll3, Text5,\n"
       "  Combo1, ...).\n"
       "\n"
       "Progress shows on standard error when it is a terminal; messages are printed there as\n"
       "PHOTO: MESSAGE.\n"
       "\n"
       "Exit status: 0 every photo painted and saved; 1 a photo could not be read or saved,\n"
       "or a step was refused by its check; 2 a usage error.\n";
  return t;
}

}  // namespace nb::batch
