#pragma once
// Four-ink JPEGs, which Qt does not write, for tests and fuzz seeds: libjpeg marks them Adobe
// and stores the inks as given (print workflows give them inverted), as they are (CMYK) or
// transformed (YCCK). libjpeg's default error handling ends the program, as a failure to make
// a test file should.
#include <QByteArray>
#include <cstdint>
#include <vector>

#include "io/profiled_pictures.h"

namespace nb::test {

/// `inks` holds C, M, Y, K for each pixel, rows top first; `icc`, when given, is embedded.
inline QByteArray FourInkJpeg(const std::vector<uint8_t>& inks, int w, int h,
                              J_COLOR_SPACE stored = JCS_CMYK, int quality = 100,
                              const std::vector<uint8_t>& icc = {}) {
  const std::vector<uint8_t> bytes = Jpeg(inks, w, h, 4, icc, {}, quality, JCS_CMYK, stored);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

}  // namespace nb::test
