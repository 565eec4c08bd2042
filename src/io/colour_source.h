#pragma once
// The colour description a picture file carries, made into a profile LittleCMS can convert
// from: an embedded ICC profile checked against the pixels, or an RGB profile built from PNG
// chromaticities, BMP endpoints or EXIF's Adobe RGB. For colour_profile.cpp alone.
#include <lcms2.h>

#include <memory>
#include <string>
#include <vector>

#include "core/status.h"
#include "io/colour_description.h"

namespace nb::io::icc {

using Pixels = ColourDescription::Pixels;

// LittleCMS's first complaint during one conversion, kept for the warning instead of printed.
struct Errors {
  std::string first;
};

/// LittleCMS's error handler for a context whose user data is an Errors.
void CatchError(cmsContext context, cmsUInt32Number, const char* text);

struct CloseProfile {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, CloseProfile>;

// A colour description made into a profile LittleCMS can convert from.
struct Source {
  Profile profile;
  std::string description;
  cmsUInt32Number intent = INTENT_PERCEPTUAL;
};

/// The embedded profile `icc` for pixels of this kind; *description gets the profile's name as
/// soon as it can be read.
Result<Source> OpenIcc(cmsContext context, const Errors& errors, const std::vector<uint8_t>& icc,
                       Pixels pixels, std::string* description);
/// Adobe RGB (1998) from its published primaries, white and tone curve.
Result<Source> AdobeRgb(cmsContext context);
Result<Source> FromChromaticities(cmsContext context, const ColourDescription::Chromaticities& c);
Result<Source> FromEndpoints(cmsContext context, const ColourDescription::Endpoints& e);

}  // namespace nb::io::icc
