/*
 * Reads, checks, writes and applies presets: JSON objects with a version, control values grouped
 * by kind, steps, a seed and render options. ParsePreset checks the version first, then each
 * control group through ReadControls with a check per kind, then steps, seed and render options.
 * Keys it does not know are kept as JSON text, so that PresetJson writes them back. WritePreset
 * refuses to overwrite anything but an empty file or a preset, as CheckPresetPlace decides.
 * StartPreset and WithSettings build presets from a fresh ControlPanel, and ApplyPreset and
 * LoadPreset set a panel from one.
 */
#include "settings/preset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>
#include <system_error>

#include "core/control_panel.h"
#include "output/new_file.h"
#include "settings/json_text.h"

namespace nb::settings {

namespace fs = std::filesystem;

namespace {

// ReadSmallFile, ReadHead and HoldsAPreset all measure against this limit.
constexpr size_t kMaxPresetBytes = kMaxJsonBytes;  // a preset is about 2 KB

// "sliders.contour (輪郭 粗密)": where in the preset, and what the window calls the control.
std::string Captioned(const std::string& where, std::string_view name) {
  for (const Slider* s : Catalog().Sliders()) {
    if (s->Box() && name == s->Box()->Info().name) name = s->Info().name;
  }
  const std::string_view caption = RowCaption(name);
  return caption.empty() ? where : where + " (" + std::string(caption) + ")";
}

// The alias is shown in brackets only when it is not empty.
std::string Label(const ControlInfo& i) {
  return *i.alias ? std::string(i.name) + " (" + i.alias + ")" : std::string(i.name);
}

// Lists the controls for error messages, in catalog order, separated by commas.
std::string PresetSliderNames() {
  std::string s;
  for (const Slider* c : Catalog().Sliders()) {
    if (IsPresetSlider(*c)) s += (s.empty() ? "" : ", ") + Label(c->Info());
  }
  return s;
}

std::string PresetBoxNames() {
  std::string s;
  for (const TextBox* c : Catalog().Boxes()) {
    if (IsPresetBox(*c)) s += (s.empty() ? "" : ", ") + std::string(c->Info().name);
  }
  return s;
}

std::string ListNames() {
  std::string s;
  for (const ComboBox* c : Catalog().Lists()) s += (s.empty() ? "" : ", ") + Label(c->Info());
  return s;
}

// Returns all.size() for a name not found, which sorts after every found control.
template <class T>
size_t IndexOf(const std::vector<T*>& all, std::string_view name) {
  for (size_t i = 0; i < all.size(); ++i) {
    if (name == all[i]->Info().name) return i;
  }
  return all.size();
}

// The settings objects: each key a control of its kind that a preset holds, each value checked
// by check(control, value, key) which gives "" or what is wrong.
template <class T, class Find, class Holds, class Check, class Out>
Status ReadControls(const Json& j, const char* group, const std::vector<T*>& all, Find find,
                    Holds holds, const std::string& names, Check check, std::vector<Out>* out) {
  // An absent group is fine and adds nothing.
  const auto it = j.find(group);
  if (it == j.end()) return {};
  if (!it->is_object()) {
    return Status::Fail(std::string(group) + ": takes an object of values by control name, not " +
                        Shown(*it));
  }
  std::vector<std::pair<size_t, Out>> read;
  std::set<std::string> seen;
  for (const auto& [key, value] : it->items()) {
    const std::string where = std::string(group) + "." + key;
    // Duplicates are caught by the control's own name rather than by the key, so two keys finding
    // the same control are refused.
    const T* c = find(key);
    if (!c) return Status::Fail(where + ": no such control; " + group + " are " + names);
    if (!holds(*c)) {
      return Status::Fail(where + ": not a setting a preset holds; " + group + " are " + names);
    }
    const std::string name = c->Info().name;
    if (!seen.insert(name).second) {
      return Status::Fail(Captioned(where, name) + ": " + name + " given twice");
    }
    // The control's own name is stored, not the key as written.
    Out o{name, {}};
    const std::string wrong = check(*c, value, &o);
    if (!wrong.empty()) return Status::Fail(Captioned(where, name) + ": " + wrong);
    read.emplace_back(IndexOf(all, name), std::move(o));
  }
  // Sorting by catalog index puts the output in table order whatever the JSON order. The indices
  // are distinct because duplicates were refused, so std::sort's lack of stability does not
  // matter.
  std::sort(read.begin(), read.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& r : read) out->push_back(std::move(r.second));
  return {};
}

std::string CheckSlider(const Slider& s, const Json& v, Preset::SliderPosition* out) {
  const std::optional<int64_t> n = WholeNumber(v);
  if (!n || *n < s.TableMin() || *n > s.TableMax()) {
    return "takes a whole number from " + std::to_string(s.TableMin()) + " to " +
           std::to_string(s.TableMax()) + ", not " + Shown(v);
  }
  out->value = static_cast<int>(*n);
  return {};
}

template <class T>
std::string CheckText(const T&, const Json& v, Preset::Text* out) {
  if (!v.is_string()) return "takes a text in double quotes, not " + Shown(v);
  out->text = v.get<std::string>();
  return ControlCharacterRefusal(out->text);
}

Status ReadSteps(const Json& j, Preset* p) {
  const auto it = j.find("steps");
  if (it == j.end()) return {};
  // Absent steps are fine, but steps that are present must be a non-empty array.
  if (!it->is_array() || it->empty()) {
    return Status::Fail(
        "steps: takes a list of steps such as [\"line\", \"surface\", \"save\"], "
        "not " +
        Shown(*it));
  }
  std::vector<std::string> items;
  size_t saves = 0;
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& v = (*it)[i];
    const std::string where = "steps[" + std::to_string(i) + "]";
    if (!v.is_string()) return Status::Fail(where + ": takes a text, not " + Shown(v));
    const std::string item = v.get<std::string>();
    std::vector<Step> parsed;
    std::string error;
    if (!ParseSteps(item, &parsed, &error)) return Status::Fail(where + ": " + error);
    // Each item must parse to exactly one step, so an item holding two steps is refused.
    if (parsed.size() != 1) return Status::Fail(where + ": one step per item, not " + Quoted(item));
    if (std::string why = ControlCharacterRefusal(parsed.front().setting.value); !why.empty()) {
      return Status::Fail(where + ": " + why);
    }
    saves += Saves(parsed.front()) ? 1 : 0;
    items.push_back(item);
    // Checked after each item, so the failure is reported at the first item that goes over the
    // count of steps or saves.
    if (std::string why = StepCountRefusal(items.size(), saves); !why.empty()) {
      return Status::Fail("steps: " + why);
    }
  }
  p->steps = std::move(items);
  return {};
}

Status ReadSeed(const Json& j, Preset* p) {
  const auto it = j.find("seed");
  if (it == j.end()) return {};
  const std::optional<int64_t> n = WholeNumber(*it);
  // Negatives are refused before the cast, which would otherwise turn them into huge values.
  if (!n || *n < 0 || static_cast<uint64_t>(*n) > kMaxSeed) {
    return Status::Fail("seed: takes a whole number from 0 to " + std::to_string(kMaxSeed) +
                        ", not " + Shown(*it));
  }
  p->seed = static_cast<uint64_t>(*n);
  return {};
}

// The width, upright, shape and brush, checked as the command line checks --width, --upright,
// --shape and --brush.
Status ReadRender(const Json& j, Preset* p) {
  if (const auto it = j.find("width"); it != j.end()) {
    const std::optional<int64_t> n = WholeNumber(*it);
    // "photo" is kept as the word; a number is kept as decimal text, which PresetJson turns back
    // into a number.
    const bool photo = *it == kPhotoWidth;
    if (!photo && (!n || *n < kMinWidth || *n > kMaxWidth)) {
      return Status::Fail("width: takes a whole number from " + std::to_string(kMinWidth) + " to " +
                          std::to_string(kMaxWidth) + " or \"photo\", not " + Shown(*it));
    }
    p->width = photo ? std::string(kPhotoWidth) : std::to_string(*n);
  }
  if (const auto it = j.find("upright"); it != j.end()) {
    if (!it->is_boolean()) return Status::Fail("upright: takes true or false, not " + Shown(*it));
    p->upright = it->get<bool>();
  }
  if (const auto it = j.find("shape"); it != j.end()) {
    if (!it->is_string() || !ParseShape(it->get<std::string>())) {
      return Status::Fail("shape: takes \"photo\" or \"4:3\", not " + Shown(*it));
    }
    // "4:3" sets photoShape to false, which still counts as given and is written back.
    p->photoShape = it->get<std::string>() == kPhotoShape;
  }
  if (const auto it = j.find("brush"); it != j.end()) {
    if (!it->is_string() || !ParseBrush(it->get<std::string>())) {
      return Status::Fail("brush: takes \"pad\" or \"fine\", not " + Shown(*it));
    }
    p->padBrush = it->get<std::string>() == kPadBrush;
  }
  return {};
}

// Must match the keys that ParsePreset reads and PresetJson writes; every other key is kept in
// unknown.
bool IsKnownKey(std::string_view key) {
  return key == "version" || key == "sliders" || key == "boxes" || key == "lists" ||
         key == "steps" || key == "seed" || key == "width" || key == "upright" || key == "shape" ||
         key == "brush";
}

// The file's bytes, refusing what is too large to be what the caller reads.
Result<std::string> ReadSmallFile(const fs::path& path, size_t limit) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return Status::Fail(path.string() + ": is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Fail(path.string() + ": " + SystemReason(errno));
  std::string text;
  char buffer[8192];
  // The final short read sets failbit but still fills gcount, so its bytes are appended. Reading
  // stops as soon as the text passes the limit.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > limit) return Status::Fail(path.string() + ": too large for a preset");
  }
  if (in.bad()) return Status::Fail(path.string() + ": " + SystemReason(errno));
  return text;
}

// Reads at most limit + 1 bytes of the open file.
Result<std::string> ReadHead(int fd, size_t limit) {
  std::string text;
  char buffer[8192];
  // Stops once more than limit bytes are in hand, so the caller sees an oversized file as text
  // longer than the limit. Reads interrupted by a signal are retried.
  while (text.size() <= limit) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::FromErrno(errno);
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// A file --preset would read: a JSON object with a whole-number version. What else it holds
// is not looked at, so that a preset a newer nubaros wrote, or one with an error, can still be
// replaced.
bool HoldsAPreset(const std::string& text) {
  // An oversized head, which ReadHead returns as limit + 1 bytes or more, is not a preset.
  if (text.size() > kMaxPresetBytes) return false;
  const Result<Json> j = ParseJson(text);
  if (!j || !j->is_object()) return false;
  const auto version = j->find("version");
  return version != j->end() && WholeNumber(*version).has_value();
}

}  // namespace

// A slider is a setting that a preset holds exactly when it has a box.
bool IsPresetSlider(const Slider& slider) { return slider.Box() != nullptr; }

// Only boxes belonging to some slider are held by a preset.
bool IsPresetBox(const TextBox& box) {
  for (const Slider* s : Catalog().Sliders()) {
    if (s->Box() && std::string_view(s->Box()->Info().name) == box.Info().name) return true;
  }
  return false;
}

Result<Preset> ParsePreset(std::string_view text) {
  Result<Json> parsed = ParseJson(text);
  if (!parsed) return parsed.status();
  const Json& j = *parsed;
  if (!j.is_object()) return Status::Fail("a preset is a JSON object {...}, not " + Shown(j));

  // The version first: a newer preset may mean other things by the same keys.
  const auto version = j.find("version");
  if (version == j.end()) {
    return Status::Fail("version: missing; a preset starts with \"version\": " +
                        std::to_string(kPresetVersion));
  }
  const std::optional<int64_t> v = WholeNumber(*version);
  // Version 0 and negative versions are refused along with non-numbers.
  if (!v || *v < 1) return Status::Fail("version: takes a whole number, not " + Shown(*version));
  if (*v > kPresetVersion) {
    return Status::Fail("version: " + std::to_string(*v) +
                        " is a preset of a newer nubaros; this one reads version " +
                        std::to_string(kPresetVersion));
  }

  const ControlPanel& cat = Catalog();
  Preset p;
  // Groups are read in turn and the first failure stops the rest.
  Status s = ReadControls(
      j, "sliders", cat.Sliders(), [&cat](const std::string& k) { return cat.FindSlider(k); },
      IsPresetSlider, PresetSliderNames(), CheckSlider, &p.sliders);
  if (s.ok()) {
    s = ReadControls(
        j, "boxes", cat.Boxes(), [&cat](const std::string& k) { return cat.FindBox(k); },
        IsPresetBox, PresetBoxNames(), CheckText<TextBox>, &p.boxes);
  }
  if (s.ok()) {
    s = ReadControls(
        j, "lists", cat.Lists(), [&cat](const std::string& k) { return cat.FindList(k); },
        [](const ComboBox&) { return true; }, ListNames(), CheckText<ComboBox>, &p.lists);
  }
  if (s.ok()) s = ReadSteps(j, &p);
  if (s.ok()) s = ReadSeed(j, &p);
  if (s.ok()) s = ReadRender(j, &p);
  if (!s.ok()) return s;
  for (const auto& [key, value] : j.items()) {
    // The value is kept as its JSON text, so PresetJson can write it back.
    if (!IsKnownKey(key)) p.unknown.emplace_back(key, value.dump());
  }
  return p;
}

Result<Preset> ReadPreset(const fs::path& path) {
  Result<std::string> text = ReadSmallFile(path, kMaxPresetBytes);
  if (!text) return text.status();
  Result<Preset> p = ParsePreset(*text);
  if (!p) return Status::Fail(path.string() + ": " + p.status().reason());
  return p;
}

std::string PresetJson(const Preset& p) {
  Json j = Json::object();
  j["version"] = kPresetVersion;
  // All three groups are always written, even when they are empty.
  Json& sliders = j["sliders"] = Json::object();
  for (const auto& s : p.sliders) sliders[s.name] = s.value;
  Json& boxes = j["boxes"] = Json::object();
  for (const auto& b : p.boxes) boxes[b.name] = b.text;
  Json& lists = j["lists"] = Json::object();
  for (const auto& l : p.lists) lists[l.name] = l.text;
  if (p.steps) j["steps"] = *p.steps;
  // Optional keys are written only when set.
  if (p.seed) j["seed"] = *p.seed;
  if (p.width && *p.width == kPhotoWidth) j["width"] = kPhotoWidth;
  if (p.width && *p.width != kPhotoWidth) j["width"] = std::stoi(*p.width);  // checked digits
  if (p.upright) j["upright"] = *p.upright;
  // A shape set to false is written as the landscape shape rather than left out.
  if (p.photoShape) j["shape"] = *p.photoShape ? kPhotoShape : kLandscapeShape;
  if (p.padBrush) j["brush"] = *p.padBrush ? kPadBrush : kFineBrush;
  for (const auto& [key, text] : p.unknown) {
    // Skipping known keys keeps an unknown entry from overwriting a value written above.
    if (IsKnownKey(key)) continue;
    // Parsed without exceptions; text that does not parse is dropped.
    Json value = Json::parse(text, nullptr, false);
    if (!value.is_discarded()) j[key] = std::move(value);
  }
  // Indented by two spaces, with invalid UTF-8 replaced instead of throwing, and ending in a
  // newline.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Status CheckPresetPlace(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};  // new, or writing it will say what is wrong
  const std::string refused = path.string() + ": ";
  const std::string kept =
      "; a preset replaces only an empty file or a preset, so it is left as it is (choose "
      "another name, or remove it first)";
  if (S_ISDIR(st.st_mode)) return Status::Fail(refused + "is a folder");
  if (!S_ISREG(st.st_mode)) {
    return Status::Fail(refused + "is not a regular file (a device, a pipe or a socket)" + kept);
  }
  // An empty file may be replaced without reading it.
  if (st.st_size == 0) return {};
  const std::string unread = refused + "cannot be read to see what it holds: ";
  // Not blocking, and checked again once open: the name may have become a pipe since.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Status::Fail(unread + SystemReason(errno));
  // The file is checked again once open, so a name that became a pipe or device is never read.
  Result<std::string> head = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
                                 ? ReadHead(fd, kMaxPresetBytes)
                                 : Result<std::string>(Status::Fail("it is no longer a file"));
  ::close(fd);
  if (!head) return Status::Fail(unread + head.status().reason());
  // A file emptied since the stat may be replaced.
  if (!head->empty() && !HoldsAPreset(*head)) {
    return Status::Fail(refused + "holds no preset" + kept);
  }
  return {};
}

Status WritePreset(const fs::path& path, const Preset& preset) {
  // What ParsePreset refuses is not written: the file could not be read back.
  for (const auto& [group, texts] : {std::pair{"boxes", &preset.boxes}, {"lists", &preset.lists}}) {
    for (const Preset::Text& t : *texts) {
      if (std::string why = ControlCharacterRefusal(t.text); !why.empty()) {
        return Status::Fail(path.string() + ": " +
                            Captioned(std::string(group) + "." + t.name, t.name) + ": " + why);
      }
    }
  }
  std::error_code ec;
  fs::path target = path;
  // A symlink is followed, so that the file it points to is replaced and the link stays. If
  // resolving fails, the link's own path is used.
  if (fs::is_symlink(path, ec)) {
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (!ec) target = resolved;
  }
  if (Status s = CheckPresetPlace(target); !s) {
    // When the link was followed, the message shows both the link and its target.
    return target == path ? s : Status::Fail(path.string() + " -> " + s.reason());
  }
  const std::string text = PresetJson(preset);
  const std::string name = target.filename().string();
  const auto failed = [&path](const Status& s) {
    return Status::Fail(path.string() + ": " + s.reason());
  };
  // The new file is made in the target's folder, so it can take the target's name in place.
  Result<NewFile> file = NewFile::Create(target.parent_path(), name);
  if (!file) return failed(file.status());
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  // A replaced file keeps its permission bits.
  if (replacing) ::fchmod(file->fd(), old.st_mode & 07777);
  Status s = WriteAll(file->fd(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (s) s = file->Sync();
  // Synced before being placed, so the name never shows a partly written file.
  if (s) s = replacing ? file->Replace(name) : file->Place(name);
  return s ? s : failed(s);
}

// Controls are taken in the panel's order, with the same choice of controls as ParsePreset.
Preset PresetFromPanel(const ControlPanel& panel) {
  Preset p;
  for (const Slider* s : panel.Sliders()) {
    if (IsPresetSlider(*s)) p.sliders.push_back({s->Info().name, s->Value()});
  }
  for (const TextBox* b : panel.Boxes()) {
    if (IsPresetBox(*b)) p.boxes.push_back({b->Info().name, b->Text()});
  }
  for (const ComboBox* l : panel.Lists()) p.lists.push_back({l->Info().name, l->Text()});
  return p;
}

namespace {

// A panel of the table's ranges with every setting at its start value.
void StartSettings(ControlPanel& panel) {
  // Ranges are reset to the table's. The slider is moved away from its start value and back, so
  // that its box follows even when it already stood there. For example, with a TableMin of 0 and a
  // start of 0, it goes to TableMax and then to 0.
  for (Slider* s : panel.Sliders()) {
    if (!IsPresetSlider(*s)) continue;
    s->SetMin(s->TableMin());
    s->SetMax(s->TableMax());
    s->SetValue(s->TableMin() == s->StartValue() ? s->TableMax() : s->TableMin());
    s->SetValue(s->StartValue());  // moved, so that its box follows
  }
  // Lists are reset directly; boxes follow their sliders.
  for (ComboBox* l : panel.Lists()) l->SetText(l->StartText());
}

}  // namespace

Preset StartPreset() {
  ControlPanel panel;
  StartSettings(panel);
  return PresetFromPanel(panel);
}

// Starts from start values, applies the base preset and then each setting in order, so later
// settings win. PresetFromPanel carries only controls, so the other fields are copied from base.
Preset WithSettings(const Preset& base, const std::vector<Setting>& settings) {
  ControlPanel panel;
  StartSettings(panel);
  ApplyPreset(panel, base);
  for (const Setting& s : settings) ApplySetting(panel, s);
  Preset p = PresetFromPanel(panel);
  p.steps = base.steps;
  p.seed = base.seed;
  p.width = base.width;
  p.upright = base.upright;
  p.photoShape = base.photoShape;
  p.padBrush = base.padBrush;
  p.unknown = base.unknown;
  return p;
}

// Names the panel does not have are skipped silently.
void ApplyPreset(ControlPanel& panel, const Preset& preset) {
  for (const auto& s : preset.sliders) {
    if (Slider* c = panel.FindSlider(s.name)) c->SetValue(s.value);
  }
  for (const auto& b : preset.boxes) {
    if (TextBox* c = panel.FindBox(b.name)) c->SetText(b.text);
  }
  for (const auto& l : preset.lists) {
    if (ComboBox* c = panel.FindList(l.name)) c->SetText(l.text);
  }
}

// Each control becomes a name and value pair, with slider values as decimal text, in slider, box
// and list order.
std::vector<Setting> PresetSettings(const Preset& preset) {
  std::vector<Setting> out;
  for (const auto& s : preset.sliders) out.push_back({s.name, std::to_string(s.value)});
  for (const auto& b : preset.boxes) out.push_back({b.name, b.text});
  for (const auto& l : preset.lists) out.push_back({l.name, l.text});
  return out;
}

// On failure the panel is left untouched.
Status LoadPreset(ControlPanel& panel, const fs::path& path) {
  const Result<Preset> p = ReadPreset(path);
  if (!p) return p.status();
  ApplyPreset(panel, *p);
  return {};
}

}  // namespace nb::settings
