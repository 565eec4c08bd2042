#pragma once
// Colours as the photo means them: the colour description a picture file carries (an ICC
// profile, PNG's sRGB or gAMA with cHRM, BMP's calibrated RGB, EXIF's Adobe RGB) turns the
// decoded numbers into sRGB with LittleCMS, and transparency is laid onto white paper.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services.h"
#include "core/surface.h"

namespace nb::io {

/// Profiles above this many bytes are refused unread: real ones stay far below it.
inline constexpr size_t kProfileLimitBytes = size_t{4} << 20;

/// The start of every message about a colour description that cannot be used.
inline constexpr char kUnusableProfile[] = "カラープロファイルを使えません";

/// What the readers find out about a picture's colours, for FinishColours.
struct ColourDescription {
  /// What each decoded colour value holds in its bytes, lowest first.
  enum class Pixels {
    kRgb,   // R, G, B
    kGrey,  // the grey level three times
    kCmyk,  // the stored inks C, M, Y, K, inverted as Adobe's JPEGs hold them
  };
  /// What the top byte of each decoded colour value holds.
  enum class Alpha {
    kNone,           // 0
    kStraight,       // opacity, 255 opaque (PNG)
    kUnlessAllZero,  // opacity, unless it is 0 everywhere: then the writer left it unused (BMP)
  };
  Pixels pixels = Pixels::kRgb;
  Alpha alpha = Alpha::kNone;

  /// An embedded ICC profile, as stored.
  std::vector<uint8_t> icc;
  /// Why a description the file carries cannot be used, found while reading it (a profile
  /// split over damaged markers, a BMP's linked profile): the pixels stay as they are.
  std::string problem;
  /// The file declares sRGB (PNG's sRGB chunk, a BMP's sRGB colour space).
  bool srgb = false;

  /// White and primaries as CIE x, y with one gamma (PNG gAMA and cHRM; gamma as stored:
  /// the encoding exponent, 0.45455 for 2.2).
  struct Chromaticities {
    double white[2], red[2], green[2], blue[2];
    double gamma;
  };
  std::optional<Chromaticities> chromaticities;

  /// A BMP's calibrated RGB: CIE XYZ of the three primaries and one gamma per channel.
  struct Endpoints {
    double red[3], green[3], blue[3];
    double gamma[3];
  };
  std::optional<Endpoints> endpoints;

  /// EXIF's colour space "uncalibrated" with the interoperability index "R03": Adobe RGB.
  bool exifAdobeRgb = false;
};

/// Turns decoded pixels into sRGB colour values as `colour` says, then lays transparent
/// pixels onto white, the empty pad's colour; every top byte is 0 afterwards. Pixels without
/// a description, or whose description counts as sRGB, stay as they are. A description that
/// cannot be used leaves the pixels as they are (four inks as if without a profile) and adds
/// one line to *warnings. Returns what the report says about the colours.
PictureColour FinishColours(const ColourDescription& colour, Picture* picture,
                            std::vector<std::string>* warnings);

/// FinishColours while a decoder reads: rows handed over as they are finished are converted by a
/// helper thread meanwhile, the rest at the end, shared over the cores. The same results as
/// FinishColours, in less time when decoding and converting take turns on two cores.
class ColoursWhileReading {
 public:
  ColoursWhileReading();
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
  std::unique_ptr<State> state_;
};

/// The colour of four stored inks (inverted, as Adobe's CMYK JPEGs hold them) without a
/// profile.
inline uint32_t FourInkColour(uint32_t inks) {
  const uint32_t c = inks & 0xFF, m = inks >> 8 & 0xFF, y = inks >> 16 & 0xFF, k = inks >> 24;
  return (c * k / 255) | (m * k / 255) << 8 | (y * k / 255) << 16;
}

/// True when an EXIF block (an APP1 segment's payload) says Adobe RGB: colour space
/// "uncalibrated" with the interoperability index "R03".
bool ExifSaysAdobeRgb(const uint8_t* app1, size_t size);

/// Reads the colour fields of a BMP's V4 or V5 header (`info` = the header, `headerSize`
/// bytes; the embedded profile's offset counts from it) into *out.
void DescribeBmpColour(const uint8_t* info, uint32_t headerSize, const uint8_t* file,
                       size_t fileSize, ColourDescription* out);

}  // namespace nb::io
