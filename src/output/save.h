#pragma once
#include <string>

#include "core/session.h"

namespace nb {

/// prefix + FileName up to its first "." + counter with sign room + ".BMP".
std::string SaveName(const std::string& prefix, const std::string& fileName, double counter);

/// Saves the pad's persistent image into the save folder under the next free name of the
/// picture's counter. Never replaces an existing file and never leaves a partial one; on
/// failure shows "保存できません" with the path and the reason and leaves SaveCount as it was.
/// Returns whether the file was written.
bool SavePadImage(Session& s, const std::string& prefix);

/// The click of Command6 ("512x384 保存").
void Command6Click(Session& s);

}  // namespace nb
