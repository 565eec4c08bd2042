/*
 * Reads, checks, writes and applies presets, which are JSON objects holding a version, slider
 * values, box and list texts, steps and a seed. ParsePreset checks the version first, then checks
 * each group against the catalog of controls, sorting entries into catalog order and keeping
 * unrecognised top-level keys as JSON text so that PresetJson can write them back. WritePreset
 * writes the JSON to a fresh temporary name beside the target and renames it into place. Settings
 * move between a Preset and a ControlPanel through PresetFromPanel and ApplyPreset; StartPreset
 * and WithSettings first build a panel at its start values. LikeFromEntries rebuilds settings from
 * a painting's PNG text entries, requiring the entries it needs and checking the recorded controls
 * against the catalog.
 */
#include "batch/preset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "core/control_panel.h"
#include "io/png_text.h"

namespace nb::batch {

namespace fs = std::filesystem;

namespace {

// Keeps the file's order of keys, so unknown keys go back where the user put them.
using Json = nlohmann::ordered_json;

// The limit ReadPreset passes to ReadSmallFile: 1 << 20 is 1048576 bytes. kMaxDepth bounds the
// nesting that TooDeep lets through to the parser.
constexpr size_t kMaxPresetBytes = size_t{1} << 20;  // a preset is about 1 KB
constexpr int kMaxDepth = 64;

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// A JSON value as the user wrote it, shortened for a message.
std::string Shown(const Json& v) {
  // An indent of -1 gives the compact one-line form, and error_handler_t::replace substitutes
  // invalid UTF-8 instead of throwing. A 50-character dump becomes its first 37 characters plus
  // "...", 40 in all.
  std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Gives unsigned, signed and integral floating values that fit int64_t; anything else gives
// nullopt. For example, 85 and 85.0 give 85, while 85.5, NaN and an unsigned value above INT64_MAX
// give nullopt. The 9e18 bound keeps the double-to-int64 cast inside the type's range, which is
// about 9.22e18.
std::optional<int64_t> WholeNumber(const Json& v) {
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    // 85.0 is a whole number too; some tools write every number that way.
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e18) {
      return static_cast<int64_t>(d);
    }
  }
  return std::nullopt;
}

// Nesting deeper than any preset needs would only cost stack when it is written back.
bool TooDeep(std::string_view text) {
  // A character scan, not a parse: quotes and backslash escapes are tracked so that brackets
  // inside strings add no depth. For example, "[[[" inside quotes counts nothing. Only opening
  // brackets can make it refuse.
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Parses JSON text, or says why not in one line ("line 1, column 5: ...").
Result<Json> ParseJson(std::string_view text) {
  // Deep text is refused here, before nlohmann::json parses it at all.
  if (TooDeep(text)) {
    return Status::Fail("not JSON this program reads: nested more than " +
                        std::to_string(kMaxDepth) + " deep");
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    std::string why = e.what();
    // Erases everything up to and including the first "] ", so the message keeps only the
    // library's text that follows its bracketed exception id.
    const size_t tag = why.find("] ");  // "[json.exception.parse_error.101] "
    if (tag != std::string::npos) why.erase(0, tag + 2);
    return Status::Fail("not JSON: " + why);
  }
}

// The alias is a C string, and testing its first character picks the "name (alias)" form only when
// the alias is nonempty.
std::string Label(const ControlInfo& i) {
  return *i.alias ? std::string(i.name) + " (" + i.alias + ")" : std::string(i.name);
}

// Comma-separated labels of the sliders a preset holds, in catalog order, quoted in ReadControls'
// refusals for the sliders group.
std::string PresetSliderNames() {
  std::string s;
  for (const Slider* c : Catalog().Sliders()) {
    if (IsPresetSlider(*c)) s += (s.empty() ? "" : ", ") + Label(c->Info());
  }
  return s;
}

// The same list for boxes, using bare names without aliases.
std::string PresetBoxNames() {
  std::string s;
  for (const TextBox* c : Catalog().Boxes()) {
    if (IsPresetBox(*c)) s += (s.empty() ? "" : ", ") + std::string(c->Info().name);
  }
  return s;
}

// Every list is named here, because a preset holds every list.
std::string ListNames() {
  std::string s;
  for (const ComboBox* c : Catalog().Lists()) s += (s.empty() ? "" : ", ") + Label(c->Info());
  return s;
}

// Position in catalog order of the control whose name matches exactly, or all.size() when none
// does, which sorts after every found control.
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
  // A group that is absent is not an error; the preset simply holds nothing for it.
  const auto it = j.find(group);
  if (it == j.end()) return {};
  if (!it->is_object()) {
    return Status::Fail(std::string(group) + ": takes an object of values by control name, not " +
                        Shown(*it));
  }
  // Entries are gathered with their catalog index and sorted by it, so out follows catalog order,
  // not the file's order. The seen set keeps the indexes distinct, so std::sort being unstable
  // cannot reorder equal keys.
  std::vector<std::pair<size_t, Out>> read;
  std::set<std::string> seen;
  for (const auto& [key, value] : it->items()) {
    const std::string where = std::string(group) + "." + key;
    const T* c = find(key);
    if (!c) return Status::Fail(where + ": no such control; " + group + " are " + names);
    if (!holds(*c)) {
      return Status::Fail(where + ": not a setting a preset holds; " + group + " are " + names);
    }
    // Duplicates are tracked by the control's own name, not by the key. If find returns a control
    // for a key other than its name, such as an alias, then giving it both ways is refused as
    // given twice.
    const std::string name = c->Info().name;
    if (!seen.insert(name).second) return Status::Fail(where + ": " + name + " given twice");
    // Out starts with the control's name; check fills in the value or returns the reason it
    // refuses.
    Out o{name, {}};
    const std::string wrong = check(*c, value, &o);
    if (!wrong.empty()) return Status::Fail(where + ": " + wrong);
    // Nothing reaches out until every entry has passed, so a refusal leaves out unchanged.
    read.emplace_back(IndexOf(all, name), std::move(o));
  }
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
  return {};
}

// Each item must be a string that ParseSteps reads as exactly one step; the items are kept as the
// text given. An empty list is refused, and p->steps is set only after every item passes.
Status ReadSteps(const Json& j, Preset* p) {
  const auto it = j.find("steps");
  if (it == j.end()) return {};
  if (!it->is_array() || it->empty()) {
    return Status::Fail(
        "steps: takes a list of steps such as [\"line\", \"surface\", \"save\"], "
        "not " +
        Shown(*it));
  }
  std::vector<std::string> items;
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& v = (*it)[i];
    const std::string where = "steps[" + std::to_string(i) + "]";
    if (!v.is_string()) return Status::Fail(where + ": takes a text, not " + Shown(v));
    const std::string item = v.get<std::string>();
    std::vector<Step> parsed;
    std::string error;
    if (!ParseSteps(item, &parsed, &error)) return Status::Fail(where + ": " + error);
    if (parsed.size() != 1) return Status::Fail(where + ": one step per item, not " + Quoted(item));
    items.push_back(item);
  }
  p->steps = std::move(items);
  return {};
}

// The negative check comes before the unsigned cast; otherwise -1 would pass as 2^64 - 1.
Status ReadSeed(const Json& j, Preset* p) {
  const auto it = j.find("seed");
  if (it == j.end()) return {};
  const std::optional<int64_t> n = WholeNumber(*it);
  if (!n || *n < 0 || static_cast<uint64_t>(*n) > kMaxSeed) {
    return Status::Fail("seed: takes a whole number from 0 to " + std::to_string(kMaxSeed) +
                        ", not " + Shown(*it));
  }
  p->seed = static_cast<uint64_t>(*n);
  return {};
}

// The top-level keys ParsePreset reads. Any other key goes into Preset::unknown, and PresetJson
// skips unknown entries with these names so they cannot overwrite the ones it writes.
bool IsKnownKey(std::string_view key) {
  return key == "version" || key == "sliders" || key == "boxes" || key == "lists" ||
         key == "steps" || key == "seed";
}

// The file's bytes, refusing what is too large to be what the caller reads.
Result<std::string> ReadSmallFile(const fs::path& path, size_t limit) {
  // Reads in 8192-byte chunks and stops as soon as the total passes the limit, so an oversized
  // file is read only up to the limit plus one chunk.
  std::error_code ec;
  if (fs::is_directory(path, ec)) return Status::Fail(path.string() + ": is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Fail(path.string() + ": " + SystemReason(errno));
  std::string text;
  char buffer[8192];
  // read() fails on the last partial chunk but still sets gcount, so the second test keeps those
  // final bytes.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > limit) return Status::Fail(path.string() + ": too large for a preset");
  }
  if (in.bad()) return Status::Fail(path.string() + ": " + SystemReason(errno));
  return text;
}

// Loops over short writes and retries after EINTR. A write of zero bytes sets errno to EIO so that
// the caller's SystemReason(errno) has a reason.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// A slider is a preset setting exactly when it has a box; sliders without one are left out of
// presets and checked only loosely in ReadRecordedControls.
bool IsPresetSlider(const Slider& slider) { return slider.Box() != nullptr; }

// A box is a preset setting when some slider's box carries the same name; each call scans the
// catalog's sliders.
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
  // Accepts 1 up to kPresetVersion. Zero, negative and non-whole values are refused, and a higher
  // version is refused with both numbers named.
  const std::optional<int64_t> v = WholeNumber(*version);
  if (!v || *v < 1) return Status::Fail("version: takes a whole number, not " + Shown(*version));
  if (*v > kPresetVersion) {
    return Status::Fail("version: " + std::to_string(*v) +
                        " is a preset of a newer nubaros; this one reads version " +
                        std::to_string(kPresetVersion));
  }

  const ControlPanel& cat = Catalog();
  Preset p;
  // The groups are read in order: sliders, boxes, lists, steps, seed. The first failure skips the
  // rest and is returned.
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
  if (!s.ok()) return s;
  // Unknown keys are kept as compact JSON text, in file order because the object is ordered_json,
  // for PresetJson to put back.
  for (const auto& [key, value] : j.items()) {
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
  // Version and the three groups are always written, even when empty; steps and seed are written
  // only when set; unknown keys come last.
  Json j = Json::object();
  j["version"] = kPresetVersion;
  Json& sliders = j["sliders"] = Json::object();
  for (const auto& s : p.sliders) sliders[s.name] = s.value;
  Json& boxes = j["boxes"] = Json::object();
  for (const auto& b : p.boxes) boxes[b.name] = b.text;
  Json& lists = j["lists"] = Json::object();
  for (const auto& l : p.lists) lists[l.name] = l.text;
  if (p.steps) j["steps"] = *p.steps;
  if (p.seed) j["seed"] = *p.seed;
  for (const auto& [key, text] : p.unknown) {
    if (IsKnownKey(key)) continue;
    // Parsed without exceptions; text that does not parse is dropped rather than thrown.
    Json value = Json::parse(text, nullptr, false);
    if (!value.is_discarded()) j[key] = std::move(value);
  }
  // Two-space indentation with a final newline; invalid UTF-8 is replaced rather than thrown.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Status WritePreset(const fs::path& path, const Preset& preset) {
  std::error_code ec;
  fs::path target = path;
  // A link is resolved so that the rename replaces the file it points to and the link stays. If
  // resolving fails, the link path itself stays the target.
  if (fs::is_symlink(path, ec)) {
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (!ec) target = resolved;
  }
  if (fs::is_directory(target, ec)) return Status::Fail(path.string() + ": is a folder");
  const std::string text = PresetJson(preset);

  // A fresh name beside the target, unique to this process and call.
  static std::atomic<unsigned> counter{0};
  const fs::path folder = target.parent_path();
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                    std::to_string(++counter) + ".tmp");
    // O_EXCL makes open fail rather than reuse an existing file.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Status::Fail(path.string() + ": " + SystemReason(errno));

  struct stat old {};
  // An existing target's permission bits are copied, so the replacement keeps them; otherwise the
  // new file gets 0666 less the umask.
  if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  // fsync before the rename puts the contents on disk before the name points to them.
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // errno is saved at once because close could change it; a close error counts only if nothing had
  // failed before.
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // rename replaces the target in one step, so readers see either the old file or the complete new
  // one.
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  // On any failure the temporary file is unlinked and the first error is reported under the path
  // the caller gave.
  if (!ok) {
    ::unlink(tmp.c_str());
    return Status::Fail(path.string() + ": " + SystemReason(err));
  }
  // A bare file name has an empty parent, which stands for the current folder.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // makes the new entry durable; the file is complete either way
    ::close(dir);
  }
  return {};
}

// Takes panel order and the current values. Steps, seed and unknown keys stay unset, so callers
// copy them separately.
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
  // Each preset slider's range is reset to its table range. Its value is first moved off the start
  // value and then back: with a start equal to TableMin it goes to TableMax, then to the start.
  // Boxes are not set directly.
  for (Slider* s : panel.Sliders()) {
    if (!IsPresetSlider(*s)) continue;
    s->SetMin(s->TableMin());
    s->SetMax(s->TableMax());
    s->SetValue(s->TableMin() == s->StartValue() ? s->TableMax() : s->TableMin());
    s->SetValue(s->StartValue());  // moved, so that its box follows
  }
  for (ComboBox* l : panel.Lists()) l->SetText(l->StartText());
}

}  // namespace

// A fresh panel at start values, read back as a preset.
Preset StartPreset() {
  ControlPanel panel;
  StartSettings(panel);
  return PresetFromPanel(panel);
}

// Start values first, then the base preset, then each setting in order, so a later setting wins.
// The panel is read back, so the result shows values as the panel holds them.
Preset WithSettings(const Preset& base, const std::vector<Setting>& settings) {
  ControlPanel panel;
  StartSettings(panel);
  ApplyPreset(panel, base);
  for (const Setting& s : settings) ApplySetting(panel, s);
  Preset p = PresetFromPanel(panel);
  p.steps = base.steps;
  p.seed = base.seed;
  p.unknown = base.unknown;
  return p;
}

// Names the panel lacks are skipped silently. Boxes are set after sliders, so a box text in the
// preset is the last value written to that box.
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

// Slider values become decimal text, so 85 becomes "85". The order is sliders, then boxes, then
// lists.
std::vector<Setting> PresetSettings(const Preset& preset) {
  std::vector<Setting> out;
  for (const auto& s : preset.sliders) out.push_back({s.name, std::to_string(s.value)});
  for (const auto& b : preset.boxes) out.push_back({b.name, b.text});
  for (const auto& l : preset.lists) out.push_back({l.name, l.text});
  return out;
}

// If reading or parsing fails, the panel is left untouched.
Status LoadPreset(ControlPanel& panel, const fs::path& path) {
  const Result<Preset> p = ReadPreset(path);
  if (!p) return p.status();
  ApplyPreset(panel, *p);
  return {};
}

namespace {

// Only ASCII digits, with no sign or spaces. At most 16 digits keeps v * 10 + digit from
// overflowing uint64, since 16 nines is under 1.8e19; the value is then compared with kMaxSeed.
bool ParseSeedText(std::string_view text, uint64_t* seed) {
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > kMaxSeed) return false;
  *seed = v;
  return true;
}

// Each key must be a control's name. Sliders take whole numbers, within the table range for preset
// sliders and within int for the others. Boxes and lists take strings. Finally every preset
// slider, its box, and every list must be present.
Status ReadRecordedControls(const std::string& text, std::vector<ControlValue>* out) {
  Result<Json> parsed = ParseJson(text);
  if (!parsed) return parsed.status();
  if (!parsed->is_object()) return Status::Fail("not a JSON object");
  const ControlPanel& cat = Catalog();
  std::set<std::string> seen;
  for (const auto& [key, value] : parsed->items()) {
    // The writer uses control names only.
    const Slider* s = cat.FindSlider(key);
    const TextBox* b = cat.FindBox(key);
    const ComboBox* l = cat.FindList(key);
    // A slider or list found by its key counts only when the key equals its name; a found box
    // counts whatever the key. When a key finds a slider, it is read as a slider.
    const bool byName = (s && key == s->Info().name) || b || (l && key == l->Info().name);
    if (!byName) return Status::Fail(key + ": no such control");
    if (s) {
      const std::optional<int64_t> n = WholeNumber(value);
      // The settings' ranges are fixed; the scroll bars' ranges follow the painting.
      const bool inRange =
          n && (!IsPresetSlider(*s) || (*n >= s->TableMin() && *n <= s->TableMax()));
      // !inRange already covers an empty n, so *n is read only when n holds a value.
      if (!inRange || *n < std::numeric_limits<int>::min() ||
          *n > std::numeric_limits<int>::max()) {
        return Status::Fail(key + ": takes a whole number" +
                            (IsPresetSlider(*s) ? " from " + std::to_string(s->TableMin()) +
                                                      " to " + std::to_string(s->TableMax())
                                                : std::string()) +
                            ", not " + Shown(value));
      }
      out->push_back({key, static_cast<double>(*n), {}});
    } else {
      if (!value.is_string()) return Status::Fail(key + ": takes a text, not " + Shown(value));
      out->push_back({key, std::nullopt, value.get<std::string>()});
    }
    seen.insert(key);
  }
  auto lacks = [&seen](const char* name) {
    return seen.count(name) ? Status() : Status::Fail(std::string(name) + " is missing");
  };
  for (const Slider* c : cat.Sliders()) {
    if (!IsPresetSlider(*c)) continue;
    if (Status st = lacks(c->Info().name); !st) return st;
    if (Status st = lacks(c->Box()->Info().name); !st) return st;
  }
  for (const ComboBox* c : cat.Lists()) {
    if (Status st = lacks(c->Info().name); !st) return st;
  }
  return {};
}

}  // namespace

// Each of the eight wanted entries may appear once, and other entries are ignored but kept in
// like.entries. Software must start with "nubaros ". Source, Width and Upright are optional; the
// other five are required.
Result<LikeSettings> LikeFromEntries(std::vector<std::pair<std::string, std::string>> entries) {
  LikeSettings like;
  std::optional<std::string> software, source, steps, settings, seed, controls, width, upright;
  const std::pair<const char*, std::optional<std::string>*> wanted[] = {
      {"Software", &software}, {"Source", &source},     {"Steps", &steps}, {"Settings", &settings},
      {"Seed", &seed},         {"Controls", &controls}, {"Width", &width}, {"Upright", &upright}};
  for (const auto& [key, text] : entries) {
    for (const auto& [name, slot] : wanted) {
      if (key != name) continue;
      // A repeated entry is refused even when both copies carry the same text.
      if (slot->has_value()) return Status::Fail("its " + key + " entry is given twice");
      *slot = text;
    }
  }
  // rfind with position 0 tests only the prefix.
  if (!software || software->rfind("nubaros ", 0) != 0) {
    return Status::Fail("not a painting nubaros wrote (" +
                        (software ? "its Software entry is " + Quoted(*software)
                                  : std::string("it has no Software entry")) +
                        ")");
  }
  for (const auto& [name, slot] : wanted) {
    const std::string_view n = name;
    if (!slot->has_value() && n != "Source" && n != "Width" && n != "Upright") {
      return Status::Fail("it has no " + std::string(name) + " entry");
    }
  }
  // After the loop above, every required entry is present, so the required entries are read
  // without further checks.
  like.software = *software;
  like.source = source.value_or("");
  std::string error;
  if (!ParseSteps(*steps, &like.steps, &error)) {
    return Status::Fail("its Steps entry: " + error);
  }
  // One --set item per line.
  std::string_view rest = *settings;
  // Split on '\n'. For example, "a=1\nb=2" gives two settings; a trailing newline adds no item,
  // while an empty line in the middle is passed to ParseSetting.
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    Setting s;
    if (!ParseSetting(rest.substr(0, eol), &s, &error)) {
      return Status::Fail("its Settings entry: " + error);
    }
    like.settings.push_back(std::move(s));
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
  }
  if (!ParseSeedText(*seed, &like.seed)) {
    return Status::Fail("its Seed entry " + Quoted(*seed) + " is not a whole number from 0 to " +
                        std::to_string(kMaxSeed));
  }
  if (Status st = ReadRecordedControls(*controls, &like.controls); !st) {
    return Status::Fail("its Controls entry: " + st.reason());
  }
  // Width and Upright are kept as raw text; CheckLikeRender judges them.
  like.width = width;
  like.upright = upright;
  like.entries = std::move(entries);
  return like;
}

Result<LikeSettings> ReadLikeEntries(const fs::path& path) {
  Result<io::PngTextEntries> entries = io::ReadPngText(path);
  if (!entries) return entries.status();
  Result<LikeSettings> like = LikeFromEntries(std::move(*entries));
  if (!like) return Status::Fail(path.string() + ": " + like.status().reason());
  return like;
}

// Absent entries pass. A Width must satisfy CheckWidth, and an Upright must be exactly "true" or
// "false".
Status CheckLikeRender(const LikeSettings& like) {
  if (like.width && !CheckWidth(*like.width)) {
    return Status::Fail("its Width entry '" + *like.width + "' is not photo or a " +
                        "whole number from " + std::to_string(kMinWidth) + " to " +
                        std::to_string(kMaxWidth));
  }
  if (like.upright && *like.upright != "true" && *like.upright != "false") {
    return Status::Fail("its Upright entry '" + *like.upright + "' is not true or false");
  }
  return {};
}

// Walks the catalog, so the preset comes out in catalog order as ParsePreset gives it. Preset
// sliders take recorded numbers, held boxes and lists take recorded texts, and other sliders are
// dropped. Steps are re-rendered as text with Step::Text.
Preset ControlsPreset(const LikeSettings& like) {
  const ControlPanel& cat = Catalog();
  Preset p;
  for (const Slider* s : cat.Sliders()) {
    if (!IsPresetSlider(*s)) continue;
    for (const ControlValue& c : like.controls) {
      if (c.name == s->Info().name && c.number) {
        p.sliders.push_back({c.name, static_cast<int>(*c.number)});
      }
    }
  }
  for (const TextBox* b : cat.Boxes()) {
    if (!IsPresetBox(*b)) continue;
    for (const ControlValue& c : like.controls) {
      if (c.name == b->Info().name && !c.number) p.boxes.push_back({c.name, c.text});
    }
  }
  for (const ComboBox* l : cat.Lists()) {
    for (const ControlValue& c : like.controls) {
      if (c.name == l->Info().name && !c.number) p.lists.push_back({c.name, c.text});
    }
  }
  std::vector<std::string> steps;
  for (const Step& s : like.steps) steps.push_back(s.Text());
  p.steps = std::move(steps);
  p.seed = like.seed;
  return p;
}

// Returns the name of the first recorded control whose panel value differs or that the panel
// lacks, and an empty string when all match. Numbers are checked against sliders; texts are
// checked against boxes first, then lists.
std::string ControlsDiffer(const ControlPanel& panel, const std::vector<ControlValue>& recorded) {
  for (const ControlValue& c : recorded) {
    if (c.number) {
      const Slider* s = panel.FindSlider(c.name);
      if (!s || s->Value() != *c.number) return c.name;
    } else if (const TextBox* b = panel.FindBox(c.name)) {
      if (b->Text() != c.text) return c.name;
    } else if (const ComboBox* l = panel.FindList(c.name)) {
      if (l->Text() != c.text) return c.name;
    } else {
      return c.name;
    }
  }
  return {};
}

}  // namespace nb::batch
