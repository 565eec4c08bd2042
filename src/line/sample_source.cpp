#include "line/sample_source.h"

#include <algorithm>
#include <vector>

namespace nb {

namespace {
constexpr uint32_t Gray(int v) { return static_cast<uint32_t>(v) * 0x010101u; }
}  // namespace

void SampleSource(const Surface& photo, double imageWidth, double imageHeight, double aspect, int n,
                  SourceGrids out, SampleSums* sums, Surface* preview, const RowProgress& progress,
                  double span) {
  if (span == 0) span = n;
  const double stepX = imageWidth / span, stepY = imageHeight / (aspect * span);
  const bool sumsAndPreview = sums != nullptr;

  // Locals keep the hot loop free of stores through memory; same order of additions.
  double sumR = sums ? sums->r : 0, sumG = sums ? sums->g : 0, sumB = sums ? sums->b : 0;

  // The photo column each sampled column reads, -1 outside the photo: the same for every row.
  const uint32_t* const pixels = photo.Displayed();
  std::vector<int> columns(static_cast<size_t>(n) + 1);
  for (int x = 0; x <= n; ++x) {
    const double px = static_cast<float>(stepX * x);
    columns[x] = px >= 0 && px < photo.Width() ? static_cast<int>(px) : -1;
  }

  const int lastY = AreaOf(aspect, n).lastY;
  const auto photoRowAt = [&](int y) -> const uint32_t* {
    const double py = static_cast<float>(stepY * y);
    return py >= 0 && py < photo.Height() ? pixels + static_cast<size_t>(py) * photo.Width()
                                          : nullptr;
  };
  const auto sampleRow = [&](int y) {
    int32_t* rowR = out.r.Row(y);
    int32_t* rowG = out.g.Row(y);
    int32_t* rowB = out.b.Row(y);
    uint8_t* rowGray = out.gray.Row(y);
    const uint32_t* photoRow = photoRowAt(y);
    uint32_t* previewRow = sumsAndPreview && preview ? preview->RowTarget(y) : nullptr;
    const int lastPreview = previewRow ? std::min(n, preview->Width() - 1) : -1;
    for (int x = 0; x <= n; ++x) {
      const int64_t colour = photoRow && columns[x] >= 0 ? int64_t{photoRow[columns[x]]} : -1;
      // Outside the picture (-1) this is black, brightness 0.
      const Channels c = SplitColor(colour);
      const int gray = (c.r + c.g + c.b) / 3;
      rowR[x] = c.r;
      rowG[x] = c.g;
      rowB[x] = c.b;
      rowGray[x] = static_cast<uint8_t>(gray);
      if (sumsAndPreview) {
        sumR += c.r / kSumScale;
        sumG += c.g / kSumScale;
        sumB += c.b / kSumScale;
        if (x <= lastPreview) previewRow[x] = Gray(gray);
      }
    }
  };
  // The sums add up in row order; without them the rows are independent.
  if (sumsAndPreview) {
    for (int y = 0; y <= lastY; ++y) {
      sampleRow(y);
      progress.AfterRow(y);
    }
  } else {
    progress.ForRows(0, lastY, sampleRow);
  }
  if (sums) {
    sums->r = sumR;
    sums->g = sumG;
    sums->b = sumB;
    // Set at every pixel from the sums so far, so the last pixel's value stands.
    if (lastY >= 0) sums->gray = Floor((sumR + sumG + sumB) / 3);
  }
}

void RecordSums(WorkState& st, const SampleSums& sums) {
  st.SumR = sums.r;
  st.SumG = sums.g;
  st.SumB = sums.b;
  st.SumGray = sums.gray;
}

}  // namespace nb
