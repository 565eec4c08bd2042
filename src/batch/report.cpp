/*
 * Builds the one-line JSON record of a photo: DescribeSession copies the session's picture size,
 * aspect, colour, control values, a fixed set of state values and the line-pixel count into a
 * PhotoReport, and ReportLine writes that report as a single object. The keys come out in a fixed
 * order, with nested objects for colour, controls and state. The Key helper places the commas, so
 * every key must be written through it.
 */
#include "batch/report.h"

#include <charconv>
#include <cmath>

#include "batch/options.h"
#include "core/area.h"
#include "core/session.h"
#include "settings/json_text.h"

namespace nb::batch {

namespace {

// A comma goes before every key except the first in an object, which is detected by the text
// ending in '{'; out must not be empty.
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

int64_t CountLinePixels(const Session& s) {
  // With no aspect set, the count is 0 and the line mask is not read.
  if (!s.st.Aspect) return 0;
  // Every drawing sizes the pad 4 columns wider than it paints: kPadWidth on the sketch pad,
  // the painted width + 4 for a render.
  const Area painted = AreaOf(s.Aspect(), s.Picture4.Width() - 5);
  int64_t n = 0;
  for (int y = 0; y <= painted.lastY; ++y) {
    const uint8_t* row = s.st.LineMask.Row(y);
    // The bounds are inclusive, and only cells holding exactly 1 are counted.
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
  // Cleared first, so that a session with no aspect leaves no colour in the report.
  r->colour.reset();
  if (st.Aspect) r->colour = s.pictureColour;
  r->controls = settings::ControlValues(s.panel);
  // ReportLine writes these names as the keys of "state", in this order.
  r->state = {{"AvgR", st.AvgR},
              {"AvgG", st.AvgG},
              {"AvgB", st.AvgB},
              {"AvgGray", st.AvgGray},
              {"ContourDensity", st.ContourDensity},
              {"SaveCount", static_cast<double>(st.SaveCount)},
              {"SourceLoaded", static_cast<double>(st.SourceLoaded)},
              {"PadSaved", static_cast<double>(st.PadSaved)},
              {"FullSizeSaved", static_cast<double>(st.FullSizeSaved)},
              {"FullSizeDone", static_cast<double>(st.FullSizeDone)},
              {"CanvasCaptured", static_cast<double>(st.CanvasCaptured)}};
  r->linePixels = CountLinePixels(s);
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
  // This is the one key left out when it has no value; every other key is always written, as null
  // when empty.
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
  // Seconds are rounded to milliseconds: for example, 1.23456 becomes 1234.56, rounds to 1235 and
  // is written as 1.235.
  AppendJsonNumber(out, std::round(r.seconds * 1000) / 1000);
  out += '}';
  return out;
}

}  // namespace nb::batch
