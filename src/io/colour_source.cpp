/*
 * Turns the colour description a picture file carries into a LittleCMS source profile. Embedded
 * ICC bytes are checked for size, opened, then checked for profile class and colour space against
 * the kind of pixels before the rendering intent is taken. PNG chromaticities, BMP endpoints and
 * the EXIF Adobe RGB flag all become a matrix-shaper RGB profile through BuildRgb, which checks
 * the white, the primaries and the exponents first. LittleCMS's complaints reach the context's
 * Errors through CatchError, and the first one is added to the message for a damaged profile.
 */
#include "io/colour_source.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <type_traits>
#include <utility>

#include "io/colour_profile.h"

namespace nb::io::icc {

namespace {

// Big-endian, as ICC headers store their numbers; the caller must make sure four bytes are there.
uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Writes one to four UTF-8 bytes; the caller has already dropped surrogates and values above
// 0x10FFFF. Example: 0xE9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The profile's own name, in UTF-8, without control characters; "ICC" when it has none.
std::string DescriptionOf(cmsHPROFILE profile) {
  // Zero-filled so the text ends even if nothing is written; the buffer's size is passed in bytes.
  wchar_t text[128] = {};
  cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  std::string out;
  for (size_t i = 0; i < std::size(text) && text[i] != 0; ++i) {
    // Made unsigned first so a signed wchar_t never turns into a huge negative code point.
    const auto cp = static_cast<uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
    // Both halves of a UTF-16 surrogate pair are dropped rather than joined.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) continue;
    AppendUtf8(out, cp);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // "ICC" also when the name held only control characters and spaces.
  return out.empty() ? std::string("ICC") : out;
}

const char* SpaceName(uint32_t space) {
  switch (space) {
    case cmsSigRgbData:
      return "RGB";
    case cmsSigGrayData:
      return "グレー";
    case cmsSigCmykData:
      return "CMYK";
    default:
      return "その他";
  }
}

// Any kind other than grey or CMYK counts as RGB.
uint32_t SpaceOf(Pixels pixels) {
  switch (pixels) {
    case Pixels::kGrey:
      return cmsSigGrayData;
    case Pixels::kCmyk:
      return cmsSigCmykData;
    default:
      return cmsSigRgbData;
  }
}

// y must be above 0 because turning xyY into XYZ divides by it.
bool Chromaticity(double x, double y) {
  return std::isfinite(x) && std::isfinite(y) && x >= 0 && x <= 1 && y > 0 && y <= 1;
}

// A matrix-shaper RGB profile; the tone curves are power laws with these exponents.
Result<Source> BuildRgb(cmsContext context, const double white[2], const double (&xy)[3][2],
                        const double (&gamma)[3], std::string description) {
  // Exponents must lie strictly between 0.1 and 10.
  bool sound = Chromaticity(white[0], white[1]);
  for (int i = 0; i < 3; ++i) {
    sound = sound && Chromaticity(xy[i][0], xy[i][1]) && std::isfinite(gamma[i]) &&
            gamma[i] > 0.1 && gamma[i] < 10;
  }
  if (!sound) return Status::Fail("色の記述が正しくありません");
  const cmsCIExyY wp{white[0], white[1], 1.0};
  const cmsCIExyYTRIPLE primaries{
      {xy[0][0], xy[0][1], 1.0}, {xy[1][0], xy[1][1], 1.0}, {xy[2][0], xy[2][1], 1.0}};
  cmsToneCurve* curves[3] = {};
  // cmsBuildGamma may return null; the profile is built only when all three curves exist, and the
  // curves are freed either way.
  for (int i = 0; i < 3; ++i) curves[i] = cmsBuildGamma(context, gamma[i]);
  Source s;
  if (curves[0] && curves[1] && curves[2]) {
    s.profile.reset(cmsCreateRGBProfileTHR(context, &wp, &primaries, curves));
  }
  for (cmsToneCurve* c : curves) {
    if (c) cmsFreeToneCurve(c);
  }
  if (!s.profile) return Status::Fail("色の記述が正しくありません");
  s.description = std::move(description);
  return s;
}

}  // namespace

// Keeps only the first message; later ones, a null text or an Errors that is missing are ignored.
void CatchError(cmsContext context, cmsUInt32Number, const char* text) {
  auto* errors = static_cast<Errors*>(cmsGetContextUserData(context));
  if (errors && errors->first.empty() && text) errors->first = text;
}

Result<Source> OpenIcc(cmsContext context, const Errors& errors, const std::vector<uint8_t>& icc,
                       Pixels pixels, std::string* description) {
  if (icc.size() > kProfileLimitBytes) {
    return Status::Fail("大きすぎます: " + std::to_string(icc.size()) + " バイト");
  }
  // 132 is the 128-byte header plus the 4-byte tag count.
  if (icc.size() < 132) return Status::Fail("途中で終わっています");
  const uint32_t declared = Be32(icc.data());
  // Only the size the header declares is opened, so trailing bytes are ignored, and a declared
  // size past the data counts as cut short.
  if (declared > icc.size()) return Status::Fail("途中で終わっています");
  Source s;
  s.profile.reset(cmsOpenProfileFromMemTHR(context, icc.data(), declared));
  if (!s.profile) {
    return Status::Fail("壊れています" + (errors.first.empty() ? "" : ": " + errors.first));
  }
  // Taken before the class and space checks, so the caller learns the name even when the profile
  // is refused.
  s.description = DescriptionOf(s.profile.get());
  *description = s.description;
  // The header's words are read as numbers: a damaged profile may hold any value there, which
  // LittleCMS's enum types cannot.
  switch (Be32(icc.data() + 12)) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass:
      break;
    default:
      return Status::Fail("写真の色を表すプロファイルではありません");
  }
  const uint32_t space = Be32(icc.data() + 16);
  if (space != SpaceOf(pixels)) {
    return Status::Fail(std::string("プロファイルは ") + SpaceName(space) + " 用、画像は " +
                        SpaceName(SpaceOf(pixels)) + " です");
  }
  const cmsUInt32Number intent = cmsGetHeaderRenderingIntent(s.profile.get());
  // Intents above absolute colorimetric (3) fall back to perceptual.
  s.intent = intent <= INTENT_ABSOLUTE_COLORIMETRIC ? intent : INTENT_PERCEPTUAL;
  return s;
}

Result<Source> AdobeRgb(cmsContext context) {
  static constexpr double kWhite[2] = {0.3127, 0.3290};
  static constexpr double kPrimaries[3][2] = {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}};
  // 563/256 = 2.19921875.
  static constexpr double kGamma[3] = {563.0 / 256, 563.0 / 256, 563.0 / 256};
  return BuildRgb(context, kWhite, kPrimaries, kGamma, "Adobe RGB (EXIF)");
}

Result<Source> FromChromaticities(cmsContext context, const ColourDescription::Chromaticities& c) {
  // gAMA holds the exponent that encoded the values; decoding undoes it.
  const double g = c.gamma > 0 ? 1 / c.gamma : 0;
  const double gamma[3] = {g, g, g};
  const double xy[3][2] = {{c.red[0], c.red[1]}, {c.green[0], c.green[1]}, {c.blue[0], c.blue[1]}};
  char name[64];
  // For example "PNG gAMA 0.45455 + cHRM"; snprintf cuts off anything past 63 characters.
  std::snprintf(name, sizeof name, "PNG gAMA %.5g + cHRM", c.gamma);
  return BuildRgb(context, c.white, xy, gamma, name);
}

Result<Source> FromEndpoints(cmsContext context, const ColourDescription::Endpoints& e) {
  const double* xyz[3] = {e.red, e.green, e.blue};
  double xy[3][2];
  double sum[3] = {0, 0, 0};
  bool chromaticities = true;
  for (int i = 0; i < 3; ++i) {
    const double total = xyz[i][0] + xyz[i][1] + xyz[i][2];
    // Written as !(total > 0) so that a NaN sum fails as well.
    if (!(total > 0)) return Status::Fail("色の記述が正しくありません");
    xy[i][0] = xyz[i][0] / total;
    xy[i][1] = xyz[i][1] / total;
    for (int k = 0; k < 3; ++k) sum[k] += xyz[i][k];
    // Example: primaries whose x, y and z each add to 1 keep the flag true, so the white is D65;
    // otherwise the white is the xy of the summed XYZ.
    chromaticities = chromaticities && std::fabs(total - 1) < 0.01;
  }
  // Endpoints that are XYZ add up to the white; some writers store each primary's x, y, z
  // instead (each adding up to 1), and then the white is Windows' own, D65.
  double white[2] = {0.3127, 0.3290};
  if (!chromaticities) {
    const double total = sum[0] + sum[1] + sum[2];
    white[0] = sum[0] / total;
    white[1] = sum[1] / total;
  }
  // Writers store either the decoding exponent (2.2) or the encoding one (0.4545).
  double gamma[3];
  for (int i = 0; i < 3; ++i)
    gamma[i] = e.gamma[i] > 0 && e.gamma[i] < 1 ? 1 / e.gamma[i] : e.gamma[i];
  return BuildRgb(context, white, xy, gamma, "BMP calibrated RGB");
}

}  // namespace nb::io::icc
