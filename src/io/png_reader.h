#pragma once
// PNG files decoded with libpng.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/surface.h"
#include "io/colour_profile.h"

namespace nb::io {

/// Decodes a PNG file held in memory into *out (colour values, top row first, as stored; an
/// opacity in each top byte where the file has transparency). *colour says what the values
/// mean. Returns "" on success, else a short reason and *out unchanged.
std::string DecodePng(const uint8_t* data, size_t size, Picture* out,
                      ColourDescription* colour = nullptr);

}  // namespace nb::io
