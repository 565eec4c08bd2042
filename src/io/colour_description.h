#pragma once
// What a picture file says about its colours: an ICC profile, PNG's sRGB or gAMA with cHRM,
// BMP's calibrated RGB, EXIF's Adobe RGB. The readers fill it in; FinishColours acts on it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nb::io {

/// Profiles above this many bytes are refused unread: real ones stay far below it.
inline constexpr size_t kProfileLimitBytes = size_t{4} << 20;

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

/// True when an EXIF block (an APP1 segment's payload) says Adobe RGB: colour space
/// "uncalibrated" with the interoperability index "R03".
bool ExifSaysAdobeRgb(const uint8_t* app1, size_t size);

}  // namespace nb::io
