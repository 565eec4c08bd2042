#pragma once
#include <string>

#include "core/session.h"

namespace nb {

inline constexpr char kPartlyRead[] = "画像の一部しか読み込めません";

/// The click on a file of the file list: reads the picture from folder/fileName and starts a
/// new piece of work with it. A file that cannot be read as a picture shows one message
/// ("画像を読み込めません", the name and the reason) and changes nothing. A file of which only
/// a part could be read is still chosen with what was read, after one message
/// ("画像の一部しか読み込めません", the name and the decoder's reason), and *partial (when
/// given) gets that reason. With the session's photoShape, a photo more than kMaxPhotoAspect
/// times as tall as wide (after an upright turn) is refused with kTooSlender, its name and
/// size. Returns whether the picture was chosen.
bool ChoosePicture(Session& s, const std::string& folder, const std::string& fileName,
                   std::string* partial = nullptr);

/// True for names the file list shows: ending in .jpg, .jpeg, .bmp or .png in any case.
bool IsPictureName(const std::string& fileName);

}  // namespace nb
