#pragma once
#include <string>

#include "core/session.h"

namespace nb {

/// The click on a file of the file list: reads the picture from folder/fileName and starts a
/// new piece of work with it. A file that cannot be read as a picture shows one message
/// ("画像を読み込めません", the name and the reason) and changes nothing. Returns whether the
/// picture was chosen.
bool ChoosePicture(Session& s, const std::string& folder, const std::string& fileName);

/// True for names the file list shows: ending in .jpg, .jpeg, .bmp or .png in any case.
bool IsPictureName(const std::string& fileName);

}  // namespace nb
