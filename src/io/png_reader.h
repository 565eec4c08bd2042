#pragma once
// PNG files decoded with libpng.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/surface.h"

namespace nb::io {

/// Decodes a PNG file held in memory into *out (colour values, top row first; transparency is
/// dropped, the colours kept). Returns "" on success, else a short reason and *out unchanged.
std::string DecodePng(const uint8_t* data, size_t size, Picture* out);

}  // namespace nb::io
