#pragma once
// Colours as the photo means them: the colour description a picture file carries turns the
// decoded numbers into sRGB with LittleCMS, and transparency is laid onto white paper.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/services.h"
#include "core/surface.h"
#include "io/colour_description.h"

namespace nb::io {

/// The start of every message about a colour description that cannot be used.
inline constexpr char kUnusableProfile[] = "カラープロファイルを使えません";

/// Turns decoded pixels into sRGB colour values as `colour` says, then lays transparent
/// pixels onto white, the empty pad's colour; every top byte is 0 afterwards. Pixels without
/// a description, or whose description counts as sRGB, stay as they are. A description that
/// cannot be used leaves the pixels as they are (four inks as if without a profile) and adds
/// one line to *warnings. Returns what the report says about the colours. A large picture is
/// shared over up to `threads` threads (the session's: the cores rule of src/core/cores.h); the
/// results are the same on any number.
PictureColour FinishColours(const ColourDescription& colour, Picture* picture,
                            std::vector<std::string>* warnings, int threads = 1);

/// FinishColours while a decoder reads: rows handed over as they are finished are converted by a
/// helper thread meanwhile, the rest at the end, shared over the threads. The same results as
/// FinishColours, in less time when decoding and converting take turns on two cores.
class ColoursWhileReading {
 public:
  /// On up to `threads` threads, the reading one included: with one, all at the end.
  explicit ColoursWhileReading(int threads = 1);
  ColoursWhileReading(const ColoursWhileReading&) = delete;
  ColoursWhileReading& operator=(const ColoursWhileReading&) = delete;
  ~ColoursWhileReading();

  /// Once the description is known and the picture (width x height, upright, at `pixels`)
  /// has its memory, before any row is handed over.
  void Start(const ColourDescription& colour, uint32_t* pixels, int width, int height);
  /// A row of that picture holds its final stored values and is not written again; null is
  /// ignored.
  void RowDone(uint32_t* row);
  /// Returns once every row handed over is converted; call before the picture's memory goes
  /// or moves.
  void Drain();
  /// What FinishColours does, for the picture Start was given (moved, not copied, since): the
  /// rows not yet converted, then transparency. Without Start, FinishColours itself.
  PictureColour Finish(const ColourDescription& colour, Picture* picture,
                       std::vector<std::string>* warnings);

 private:
  struct State;
  int threads_;
  std::unique_ptr<State> state_;
};

/// The colour of four stored inks (inverted, as Adobe's CMYK JPEGs hold them) without a
/// profile.
inline uint32_t FourInkColour(uint32_t inks) {
  const uint32_t c = inks & 0xFF, m = inks >> 8 & 0xFF, y = inks >> 16 & 0xFF, k = inks >> 24;
  return (c * k / 255) | (m * k / 255) << 8 | (y * k / 255) << 16;
}

}  // namespace nb::io
