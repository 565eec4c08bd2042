#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/session.h"

namespace nb {

/// prefix + FileName up to its first "." + counter with sign room + extension.
std::string SaveName(const std::string& prefix, const std::string& fileName, int64_t counter,
                     const std::string& extension = ".BMP");

/// Whether a file name is one SaveName gives with the pad's or the full-size prefix, a counter
/// from 1 and the extension.
bool IsSaveName(std::string_view name, std::string_view extension);

/// Saves the pad's persistent image into the save folder, in the session's format, under the
/// next name of the picture's counter that no entry of the folder holds, nor the same name with
/// one of the session's companion extensions. The file is encoded once; a name taken meanwhile
/// (another painter in the same folder) moves it on to the next number. Without writesFiles,
/// only the counter moves on. Never replaces an existing file and never leaves a partial or
/// temporary one; on failure shows "保存できません" with the path and the reason and leaves
/// SaveCount as it was. Returns the path written, or the failure.
Outcome SavePadImage(Session& s, const std::string& prefix);

/// The head of the names of saves at sketch-pad size.
inline constexpr char kPadPrefix[] = "NB5";

/// The end of Command6 once the pad's image holds the painting: the save, PadSaved, the beep.
Outcome SavePaintedPad(Session& s);

/// The click of Command6 ("512x384 保存").
Outcome Command6Click(Session& s);

}  // namespace nb
