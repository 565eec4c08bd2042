/*
 * Writes the time-lapse of one span of work. The constructor feeds the first frame to the
 * recorder, and Add passes later frames on. End finishes the recorder on the pad's image and
 * writes the bytes to a path taken from the saved painting.
 */
#include "timelapse/span.h"

#include <string>

#include "core/session.h"
#include "output/new_file.h"

namespace nb::timelapse {

std::filesystem::path PathBeside(const std::filesystem::path& saved, Kind kind) {
  std::filesystem::path path = saved;
  // replace_extension works on the copy and replaces only the last extension; a name without one
  // simply gains it.
  return path.replace_extension(std::string(".") + ExtensionOf(kind));
}

Span::Span(Kind kind, int fps, FrameView first, int width, int height, bool turned)
    : kind_(kind), width_(width), height_(height), recorder_(kind, fps, width, height, turned) {
  recorder_.Add(first);
}

bool Span::End(Session& s, const std::filesystem::path& saved) {
  const Result<std::vector<uint8_t>> bytes = recorder_.Finish(s.Picture4);
  const std::filesystem::path path = PathBeside(saved, kind_);
  // When Finish fails, nothing is written, and its own status goes to the same message.
  const Status written = bytes ? WriteNewFile(path, bytes->data(), bytes->size()) : bytes.status();
  if (!written) {
    s.Message(std::string(kCannotSave) + "\n" + path.string() + "\n" + written.reason());
  }
  return written.ok();
}

}  // namespace nb::timelapse
