#pragma once
// Checks made on a picture's header before any pixel is decoded.
#include <string>

class QImageReader;

namespace nb {

/// Decoded pictures above this many bytes (4 per pixel) are refused; QImageReader's allocation
/// limit is set to the same.
inline constexpr int kDecodeLimitMiB = 1024;

/// Why the reader's picture must not be decoded, or "" when it may: an empty file, a declared
/// size above the decoding limit, or an uncompressed BMP whose pixel data lies wholly or partly
/// past the end of the file (Qt's BMP reader would hand back uninitialised pixels for the rows
/// it lacks). Call after the reader's options are set; reads the header only.
std::string RefuseBeforeDecoding(QImageReader& reader);

}  // namespace nb
