#include "batch/report.h"

#include <charconv>
#include <cmath>

#include "core/session.h"

namespace nb::batch {

namespace {

constexpr int kFullPadWidth = 1028;

// Length of the UTF-8 sequence at s[i], or 0 when it is not a valid one.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  size_t n = 0;
  uint32_t cp = 0, min = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0)
    n = 2, cp = c & 0x1F, min = 0x80;
  else if ((c & 0xF0) == 0xE0)
    n = 3, cp = c & 0x0F, min = 0x800;
  else if ((c & 0xF8) == 0xF0)
    n = 4, cp = c & 0x07, min = 0x10000;
  else
    return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void Key(std::string& out, const char* key) {
  if (out.back() != '{') out += ',';
  AppendJsonString(out, key);
  out += ':';
}

void StringArray(std::string& out, const std::vector<std::string>& items) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, items[i]);
  }
  out += ']';
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Length(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text, i, n);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
    i += n;
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

int64_t CountLinePixels(const Session& s) {
  if (!s.st.Aspect) return 0;
  const int lastX = s.Picture4.Width() >= kFullPadWidth ? 1023 : 511;
  const int lastY = LastOf(s.Aspect() * lastX);
  int64_t n = 0;
  for (int y = 0; y <= lastY; ++y) {
    const uint8_t* row = s.st.LineMask.Row(y);
    for (int x = 0; x <= lastX; ++x) n += row[x] == 1;
  }
  return n;
}

void DescribeSession(const Session& s, PhotoReport* r) {
  const WorkState& st = s.st;
  // The picture's own size: the single-precision ImageWidth rounds sizes above 2^24.
  r->width = st.Aspect ? static_cast<double>(s.Picture1.Width()) : st.ImageWidth;
  r->height = st.Aspect ? static_cast<double>(s.Picture1.Height()) : st.ImageHeight;
  r->aspect = st.Aspect;
  r->controls.clear();
  for (const Slider* c : s.panel.Sliders()) r->controls.push_back({c->Info().name, c->Value(), {}});
  for (const TextBox* c : s.panel.Boxes()) r->controls.push_back({c->Info().name, {}, c->Text()});
  for (const ComboBox* c : s.panel.Lists()) r->controls.push_back({c->Info().name, {}, c->Text()});
  r->state = {{"AvgR", st.AvgR},
              {"AvgG", st.AvgG},
              {"AvgB", st.AvgB},
              {"AvgGray", st.AvgGray},
              {"ContourDensity", st.ContourDensity},
              {"SaveCount", st.SaveCount},
              {"SourceLoaded", static_cast<double>(st.SourceLoaded)},
              {"PadSaved", static_cast<double>(st.PadSaved)},
              {"FullSizeSaved", static_cast<double>(st.FullSizeSaved)},
              {"FullSizeDone", static_cast<double>(st.FullSizeDone)},
              {"CanvasCaptured", static_cast<double>(st.CanvasCaptured)}};
  r->linePixels = CountLinePixels(s);
}

std::string ControlsJson(const std::vector<ControlValue>& controls) {
  std::string out = "{";
  for (const ControlValue& c : controls) {
    Key(out, c.name.c_str());
    if (c.number) {
      AppendJsonNumber(out, *c.number);
    } else {
      AppendJsonString(out, c.text);
    }
  }
  return out + '}';
}

std::string ReportLine(const PhotoReport& r) {
  std::string out = "{";
  Key(out, "photo");
  AppendJsonString(out, r.photo);
  Key(out, "ok");
  out += r.ok ? "true" : "false";
  Key(out, "width");
  AppendJsonNumber(out, r.width);
  Key(out, "height");
  AppendJsonNumber(out, r.height);
  Key(out, "aspect");
  if (r.aspect) {
    AppendJsonNumber(out, *r.aspect);
  } else {
    out += "null";
  }
  Key(out, "seed");
  out += std::to_string(r.seed);  // exact: a double would round seeds above 2^53
  Key(out, "steps");
  StringArray(out, r.steps);
  Key(out, "messages");
  StringArray(out, r.messages);
  Key(out, "saved");
  StringArray(out, r.saved);
  Key(out, "controls");
  out += ControlsJson(r.controls);
  Key(out, "state");
  out += '{';
  for (const StateValue& v : r.state) {
    Key(out, v.name.c_str());
    AppendJsonNumber(out, v.value);
  }
  out += '}';
  Key(out, "line_pixels");
  out += std::to_string(r.linePixels);
  Key(out, "seconds");
  AppendJsonNumber(out, std::round(r.seconds * 1000) / 1000);
  out += '}';
  return out;
}

}  // namespace nb::batch
