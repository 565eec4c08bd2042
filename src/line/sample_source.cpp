#include "line/sample_source.h"

#include <algorithm>
#include <vector>

namespace nb {

namespace {
constexpr uint32_t Gray(int v) { return static_cast<uint32_t>(v) * 0x010101u; }
}  // namespace

void SampleSource(Session& s, int n, bool sumsAndPreview, double progressWidth) {
  WorkState& st = s.st;
  const double aspect = s.Aspect();
  st.StepX = st.ImageWidth / static_cast<double>(n);
  st.StepY = st.ImageHeight / (aspect * n);
  const double stepX = st.StepX, stepY = st.StepY;

  // Locals keep the hot loop free of stores through the state; same order of additions.
  double sumR = st.SumR, sumG = st.SumG, sumB = st.SumB;
  int64_t pixelColor = st.PixelColor;
  bool sampled = false;

  // The photo column each sampled column reads, -1 outside the photo: the same for every row.
  const Surface& photo = s.Picture1;
  const uint32_t* const pixels = photo.Displayed();
  std::vector<int> columns(static_cast<size_t>(n) + 1);
  for (int x = 0; x <= n; ++x) {
    const double px = static_cast<float>(stepX * x);
    columns[x] = px >= 0 && px < photo.Width() ? static_cast<int>(px) : -1;
  }

  const int lastY = LastOf(aspect * n);
  for (int y = 0; y <= lastY; ++y) {
    int32_t* rowR = st.SrcR.Row(y);
    int32_t* rowG = st.SrcG.Row(y);
    int32_t* rowB = st.SrcB.Row(y);
    uint8_t* rowGray = st.SrcGray.Row(y);
    const double py = static_cast<float>(stepY * y);
    const uint32_t* photoRow =
        py >= 0 && py < photo.Height() ? pixels + static_cast<size_t>(py) * photo.Width() : nullptr;
    uint32_t* preview = sumsAndPreview ? s.Picture4.RowTarget(y) : nullptr;
    const int lastPreview = preview ? std::min(n, s.Picture4.Width() - 1) : -1;
    for (int x = 0; x <= n; ++x) {
      pixelColor = photoRow && columns[x] >= 0 ? int64_t{photoRow[columns[x]]} : -1;
      // Outside the picture (-1) this is black, brightness 0.
      const Channels c = SplitColor(pixelColor);
      const int gray = (c.r + c.g + c.b) / 3;
      rowR[x] = c.r;
      rowG[x] = c.g;
      rowB[x] = c.b;
      rowGray[x] = static_cast<uint8_t>(gray);
      if (sumsAndPreview) {
        sumR += c.r / 512.0;
        sumG += c.g / 512.0;
        sumB += c.b / 512.0;
        if (x <= lastPreview) preview[x] = Gray(gray);
      }
    }
    sampled = true;
    if (progressWidth > 0) {
      s.ShowRowProgress(y, progressWidth);
    } else {
      s.Tick();
    }
  }
  if (sumsAndPreview) {
    st.SumR = sumR;
    st.SumG = sumG;
    st.SumB = sumB;
    // Set at every pixel from the sums so far, so the last pixel's value stands.
    if (sampled) st.SumGray = Floor((sumR + sumG + sumB) / 3);
  }
  if (sampled) {
    st.PixelColor = pixelColor;
    st.TempG = Floor(static_cast<double>(pixelColor) / 256);
  }
}

void ComputeAverages(Session& s) {
  WorkState& st = s.st;
  const double aspect = s.Aspect();
  st.AvgR = Floor((st.SumR / 512) / aspect);
  st.AvgG = Floor((st.SumG / 512) / aspect);
  st.AvgB = Floor((st.SumB / 512) / aspect);
  st.AvgGray = Floor((st.SumGray / 512) / aspect);
  s.panel.Text15.SetText(TextOf(st.AvgR));
  s.panel.Text16.SetText(TextOf(st.AvgG));
  s.panel.Text17.SetText(TextOf(st.AvgB));
  s.panel.Text36.SetText(TextOf(st.AvgGray));
}

void SampleForLineDrawing(Session& s) {
  WorkState& st = s.st;
  st.SumR = st.SumG = st.SumB = st.SumGray = 0;
  const int lastY = LastOf(s.Aspect() * 511);
  st.SrcR.Fill(511, lastY, 0);
  st.SrcG.Fill(511, lastY, 0);
  st.SrcB.Fill(511, lastY, 0);
  st.SrcGray.Fill(511, lastY, 0);
  st.LineMask.Fill(511, lastY, 0);
  SampleSource(s, 516, true);
  st.SourceLoaded = 1;
  st.FullSizeSaved = 0;
  // Fresh grids carry no saturation change.
  s.panel.Text1.SetText("0");
  s.panel.HScroll6.SetValue(0);
}

}  // namespace nb
