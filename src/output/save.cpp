#include "output/save.h"

#include <system_error>

#include "adjust/capture.h"
#include "io/bmp_writer.h"
#include "output/full_size.h"
#include "output/new_file.h"
#include "output/upright.h"

namespace nb {

namespace {

bool Taken(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status: a dangling link still holds the name.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A companion's name of the counter's number is taken.
bool CompanionTaken(const Session& s, const std::string& prefix) {
  for (const std::string& extension : s.companions) {
    if (Taken(s.saveFolder / SaveName(prefix, s.st.FileName, s.st.SaveCount, extension))) {
      return true;
    }
  }
  return false;
}

// The pixels a save writes: a turned photo's painting is saved turned back (into *turnedBack);
// only then is the pad copied.
PixelRows PadRows(const Session& s, Picture* turnedBack) {
  if (!s.pictureTurned) return {s.Picture4.Image(), s.Picture4.Width(), s.Picture4.Height()};
  *turnedBack = SavedPicture(s);
  return {turnedBack->colors.data(), turnedBack->width, turnedBack->height};
}

// Encodes the pad once and links it into the folder under the counter's name, moving the
// counter on while the name is taken.
Status WritePad(Session& s, const PictureWriter& writer, const std::string& prefix) {
  WorkState& st = s.st;
  const auto name = [&] { return SaveName(prefix, st.FileName, st.SaveCount, writer.Extension()); };
  Result<NewFile> file = NewFile::Create(s.saveFolder, name());
  if (!file) return file.status();
  Picture turnedBack;
  const PixelRows pad = PadRows(s, &turnedBack);
  if (Status written = writer.Write(file->fd(), pad); !written) return written;
  if (Status synced = file->Sync(); !synced) return synced;
  for (int attempt = 0;; ++attempt) {
    bool taken = false;
    Status placed = file->Place(name(), &taken);
    if (placed || !taken || attempt == 100000) return placed;
    do {
      ++st.SaveCount;
    } while (CompanionTaken(s, prefix));
  }
}

}  // namespace

std::string SaveName(const std::string& prefix, const std::string& fileName, int64_t counter,
                     const std::string& extension) {
  const std::string head = fileName.substr(0, fileName.find('.'));
  return prefix + head + TextWithSignRoom(static_cast<double>(counter)) + extension;
}

bool IsSaveName(std::string_view name, std::string_view extension) {
  if (!name.ends_with(extension)) return false;
  name.remove_suffix(extension.size());
  static_assert(sizeof kPadPrefix == sizeof kFullPrefix);
  if (!name.starts_with(kPadPrefix) && !name.starts_with(kFullPrefix)) return false;
  name.remove_prefix(std::string_view(kPadPrefix).size());
  const size_t blank = name.rfind(' ');
  if (blank == std::string_view::npos || name.substr(0, blank).find('.') != name.npos) return false;
  const std::string_view counter = name.substr(blank + 1);
  return !counter.empty() && counter[0] != '0' &&
         counter.find_first_not_of("0123456789") == counter.npos;
}

Outcome SavePadImage(Session& s, const std::string& prefix) {
  const PictureWriter& writer = s.writer ? *s.writer : BmpFormat();
  WorkState& st = s.st;
  const int64_t before = st.SaveCount;
  if (!s.writesFiles) {
    // Nothing is written: the save is counted under the name it would have.
    ++st.SaveCount;
    return Outcome::Saved(s.saveFolder /
                          SaveName(prefix, st.FileName, st.SaveCount, writer.Extension()));
  }
  if (s.saveSink) {
    ++st.SaveCount;
    Picture turnedBack;
    s.saveSink(PadRows(s, &turnedBack));
    s.KeepSketchPad();
    return Outcome::Saved(s.saveFolder /
                          SaveName(prefix, st.FileName, st.SaveCount, writer.Extension()));
  }
  // Names of the format written and its companions only: another format's file of the same
  // number is no obstacle.
  do {
    ++st.SaveCount;
  } while (Taken(s.saveFolder / SaveName(prefix, st.FileName, st.SaveCount, writer.Extension())) ||
           CompanionTaken(s, prefix));
  const Status saved = WritePad(s, writer, prefix);
  const std::filesystem::path path =
      s.saveFolder / SaveName(prefix, st.FileName, st.SaveCount, writer.Extension());
  if (saved) {
    s.KeepSketchPad();
    return Outcome::Saved(path);
  }
  st.SaveCount = before;
  return s.Fail(std::string(kCannotSave) + "\n" + path.string() + "\n" + saved.reason());
}

Outcome Command6Click(Session& s) {
  if (std::optional<Outcome> refused = s.NoSource()) return *refused;
  // The painting reached the screen only; plot it again into the image that is written.
  CaptureSketchPad(s);
  s.PersistSketchPad();
  ReplotArea(s.st.Paint, s.PadArea(), s.Picture4, s.PadRows());
  return SavePaintedPad(s);
}

Outcome SavePaintedPad(Session& s) {
  Outcome saved = SavePadImage(s, kPadPrefix);
  if (!saved.Ok()) return saved;
  s.st.PadSaved = true;
  s.Beep();
  return saved;
}

}  // namespace nb
