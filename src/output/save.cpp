#include "output/save.h"

#include <system_error>

#include "adjust/capture.h"
#include "output/bmp_file.h"

namespace nb {

namespace {

bool Taken(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status: a dangling link still holds the name.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::string SaveName(const std::string& prefix, const std::string& fileName, double counter) {
  const std::string head = fileName.substr(0, fileName.find('.'));
  return prefix + head + TextWithSignRoom(counter) + ".BMP";
}

bool SavePadImage(Session& s, const std::string& prefix) {
  WorkState& st = s.st;
  const double before = st.SaveCount;
  std::filesystem::path path;
  std::string reason;
  // A name already in the folder is skipped rather than overwritten; a name taken between the
  // look and the write (another painter in the same folder) moves on to the next number too.
  for (int attempt = 0; attempt < 100000; ++attempt) {
    do {
      st.SaveCount = st.SaveCount + 1;
      path = s.saveFolder / SaveName(prefix, st.FileName, st.SaveCount);
    } while (Taken(path));
    reason.clear();
    if (WriteBmpFile(path, s.Picture4.Image(), s.Picture4.Width(), s.Picture4.Height(), &reason)) {
      return true;
    }
    if (!Taken(path)) break;
  }
  st.SaveCount = before;
  s.Message(std::string(kCannotSave) + "\n" + path.string() + "\n" + reason);
  return false;
}

void Command6Click(Session& s) {
  if (!s.SourceReady()) return;
  // The painting reached the screen only; plot it again into the image that is written.
  CaptureSketchPad(s);
  s.PersistSketchPad();
  ReplotArea(s.st.Paint, AreaOf(s.Aspect(), 511), s.Picture4, s.Rows(516));
  if (!SavePadImage(s, "NB5")) return;
  s.st.PadSaved = 1;
  s.Beep();
}

}  // namespace nb
