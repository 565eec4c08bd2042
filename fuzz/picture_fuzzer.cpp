// Picture bytes through the whole first use of a photo: decode, choose it as a click in the
// file list would, draw the lines, paint the surfaces.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/session.h"
#include "core/startup.h"
#include "declared_size.h"
#include "fuzz_check.h"
#include "io/picture_file.h"
#include "line/line_drawing.h"
#include "surface/surface_painting.h"

namespace {

// Each painting command costs about 100,000 strokes whatever the picture's size, so a run is
// dominated by painting; small inputs and pictures keep the decoding share small too.
constexpr size_t kMaxInputBytes = 64 * 1024;
// A quarter of decode_fuzzer's limit.
constexpr int64_t kMaxPixels = int64_t{1} << 20;

// Colours fit in 24 bits; anything above 0xFFFFFF has a bit set in the top byte.
bool OnlyColorValues(const uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (pixels[i] > 0xFFFFFF) return false;
  }
  return true;
}

bool OnlyColorValues(const uint32_t* pixels, const nb::Surface& pad) {
  // The pixel count is the pad's width times its height, computed in size_t so the product cannot
  // overflow an int.
  return OnlyColorValues(pixels, static_cast<size_t>(pad.Width()) * pad.Height());
}

// The same bytes read from a file give the same result: the two loaders share their checks.
void CheckSameAsFile(const uint8_t* data, size_t size, const nb::LoadResult& fromMemory) {
  // One path per process, named by its pid, so parallel fuzzing jobs do not overwrite each other's
  // input. Being static, it is built once.
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("nb_picture_fuzzer_" + std::to_string(getpid())))
          .string();
  {
    // The stream lives in its own scope so its bytes are flushed and the file closed before the
    // file loader reads it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    NB_FUZZ_CHECK(out.good());
  }
  const nb::LoadResult fromFile = nb::LoadPictureFile(path);
  // Removed before the checks, so an aborting check does not leave the file behind.
  std::remove(path.c_str());
  NB_FUZZ_CHECK(fromFile.ok == fromMemory.ok);
  NB_FUZZ_CHECK(fromFile.error == fromMemory.error);
  NB_FUZZ_CHECK(fromFile.partial == fromMemory.partial);
  NB_FUZZ_CHECK(fromFile.picture.width == fromMemory.picture.width);
  NB_FUZZ_CHECK(fromFile.picture.height == fromMemory.picture.height);
  NB_FUZZ_CHECK(fromFile.picture.colors == fromMemory.picture.colors);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes || !nb::fuzz::SmallEnough(data, size, kMaxPixels)) return -1;
  nb::LoadResult loaded = nb::LoadPictureBytes(data, size);
  CheckSameAsFile(data, size, loaded);
  if (loaded.ok) {
    NB_FUZZ_CHECK(loaded.picture.width >= 1 && loaded.picture.height >= 1);
    NB_FUZZ_CHECK(loaded.picture.colors.size() ==
                  static_cast<size_t>(loaded.picture.width) * loaded.picture.height);
    NB_FUZZ_CHECK(OnlyColorValues(loaded.picture.colors.data(), loaded.picture.colors.size()));
    // A header that understated the size: decoded, but too slow to paint.
    if (static_cast<int64_t>(loaded.picture.width) * loaded.picture.height > kMaxPixels) return 0;
  } else {
    NB_FUZZ_CHECK(!loaded.error.empty());
  }
  // A partial read can only come with a successful load.
  NB_FUZZ_CHECK(loaded.ok || loaded.partial.empty());
  // Copied out before loaded is moved into the session by the loader below.
  const bool readable = loaded.ok;
  const std::string partial = loaded.partial;
  const std::vector<std::string> warnings = loaded.warnings;
  const int width = loaded.picture.width, height = loaded.picture.height;

  nb::HeadlessServices services(7);
  // The loader moves loaded out, so any call after the first gets a moved-from result.
  services.loader = [&loaded](const std::string&, int) { return std::move(loaded); };
  nb::Session s(services);
  nb::StartUp(s);
  const bool chosen = nb::ChoosePicture(s, "pictures", "photo.png");
  NB_FUZZ_CHECK(chosen == readable);

  std::vector<std::string> expected;
  if (chosen) {
    NB_FUZZ_CHECK(s.Picture1.Width() == width && s.Picture1.Height() == height);
    NB_FUZZ_CHECK(s.st.Aspect.has_value() && *s.st.Aspect > 0 && *s.st.Aspect <= 0.75);
    // The pad is 516 wide whatever the photo, and at least one line high.
    NB_FUZZ_CHECK(s.Picture4.Width() == 516 && s.Picture4.Height() >= 1);
    if (!partial.empty()) {
      // Expected messages in order: the partly-read notice naming the photo and what was read,
      // then the portrait notice, then each warning prefixed with the file name.
      expected.push_back(std::string(nb::kPartlyRead) + "\nphoto.png\n" + partial);
    }
    if (height > width) expected.push_back(nb::kPortrait);
    for (const std::string& warning : warnings) expected.push_back("photo.png: " + warning);
  } else {
    NB_FUZZ_CHECK(!s.st.Aspect.has_value());
    NB_FUZZ_CHECK(services.messages.size() == 1 &&
                  services.messages[0].rfind(nb::kCannotRead, 0) == 0);
    // On failure the only message so far is the cannot-read one. The two clicks below are each
    // expected to add one choose-a-picture message.
    expected = services.messages;
    expected.push_back(nb::kChoosePicture);
    expected.push_back(nb::kChoosePicture);
  }
  // Saved so the checks after painting can confirm the clicks left the pad's size unchanged.
  const int padWidth = s.Picture4.Width(), padHeight = s.Picture4.Height();

  nb::Command2Click(s);
  nb::Command3Click(s);

  NB_FUZZ_CHECK(services.messages == expected);
  if (chosen) {
    // Three beeps are expected after choosing, drawing and painting a readable photo.
    NB_FUZZ_CHECK(services.beeps == 3);
    NB_FUZZ_CHECK(s.st.SourceLoaded);
    NB_FUZZ_CHECK(s.Picture4.Width() == padWidth && s.Picture4.Height() == padHeight);
    NB_FUZZ_CHECK(OnlyColorValues(s.Picture4.Image(), s.Picture4));
    NB_FUZZ_CHECK(OnlyColorValues(s.Picture4.Displayed(), s.Picture4));
  }
  return 0;
}
