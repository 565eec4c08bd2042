#include "batch/report.h"

#include <charconv>
#include <cmath>

#include "batch/options.h"
#include "batch/text.h"
#include "core/area.h"
#include "core/session.h"

namespace nb::batch {

namespace {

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
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Length(text, i);
    if (n == 0) {
      // The surrogate escape: a reader that turns it back into the byte (Python's
      // os.fsencode) gets the file's real name.
      out += "\\udc";
      out += kHex[c >> 4];
      out += kHex[c & 15];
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
  // Every drawing sizes the pad 4 columns wider than it paints: 516 on the sketch pad, the
  // painted width + 4 for a render.
  const Area painted = AreaOf(s.Aspect(), s.Picture4.Width() - 5);
  int64_t n = 0;
  for (int y = 0; y <= painted.lastY; ++y) {
    const uint8_t* row = s.st.LineMask.Row(y);
    for (int x = 0; x <= painted.lastX; ++x) n += row[x] == 1;
  }
  return n;
}

void DescribeSession(const Session& s, PhotoReport* r) {
  const WorkState& st = s.st;
  // The picture's own size: the single-precision ImageWidth rounds sizes above 2^24.
  r->width = st.Aspect ? static_cast<double>(s.Picture1.Width()) : st.ImageWidth;
  r->height = st.Aspect ? static_cast<double>(s.Picture1.Height()) : st.ImageHeight;
  r->aspect = st.Aspect;
  r->colour.reset();
  if (st.Aspect) r->colour = s.pictureColour;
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
  Key(out, "colour");
  if (r.colour) {
    out += '{';
    Key(out, "profile");
    AppendJsonString(out, r.colour->profile);
    Key(out, "converted");
    out += r.colour->converted ? "true" : "false";
    out += '}';
  } else {
    out += "null";
  }
  Key(out, "seed");
  out += std::to_string(r.seed);  // exact: a double would round seeds above 2^53
  Key(out, "steps");
  StringArray(out, r.steps);
  Key(out, "messages");
  StringArray(out, r.messages);
  Key(out, "warnings");
  StringArray(out, r.warnings);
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
  if (r.paintedWidth) {
    Key(out, "painted_width");
    out += std::to_string(*r.paintedWidth);
  }
  Key(out, "upright");
  out += r.upright ? "true" : "false";
  Key(out, "shape");
  AppendJsonString(out, r.photoShape ? kPhotoShape : kLandscapeShape);
  Key(out, "brush");
  AppendJsonString(out, r.padBrush ? kPadBrush : kFineBrush);
  Key(out, "seconds");
  AppendJsonNumber(out, std::round(r.seconds * 1000) / 1000);
  out += '}';
  return out;
}

}  // namespace nb::batch
