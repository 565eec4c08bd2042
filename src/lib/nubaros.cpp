// The C face of the painter: a painting of pixels or of a file through the batch mode's own
// runner, and what it made. Every entry point catches
// everything: nothing may cross the C boundary.
#include "nubaros/nubaros.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "batch/options.h"
#include "batch/progress.h"
#include "batch/report.h"
#include "batch/runner.h"
#include "core/cores.h"
#include "core/start_thread.h"
#include "io/alpha.h"
#include "io/picture_file.h"
#include "io/picture_limits.h"
#include "io/picture_writer.h"
#include "lib/options.h"
#include "settings/like.h"

// The opaque result behind the C handle: one painting call fills it, and the accessors below only
// read it.
struct nubaros_result {
  struct Save {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
  };
  // Stays OK with an empty error unless Fail sets both.
  nubaros_status status = NUBAROS_OK;
  std::string error;
  uint64_t seed = 0;
  std::vector<Save> saves;
  std::vector<std::string> messages;
  std::string report;
};

namespace {

using nb::batch::Options;
using nb::batch::PhotoReport;

// Progress is counted in thousandths of a step.
constexpr int64_t kPerStep = 1000;
// The shortest gap between two callbacks that report no advance.
constexpr auto kHeartbeat = std::chrono::milliseconds(50);

// Returns the status so callers can write return Fail(...).
nubaros_status Fail(nubaros_result* r, nubaros_status status, std::string why) {
  r->status = status;
  r->error = std::move(why);
  return status;
}

// The pixels a save writes, as RGB bytes.
nubaros_result::Save RgbOf(const nb::PixelRows& rows) {
  nubaros_result::Save save;
  save.width = rows.width;
  save.height = rows.height;
  const size_t count = static_cast<size_t>(rows.width) * static_cast<size_t>(rows.height);
  save.rgb.resize(count * 3);
  uint8_t* out = save.rgb.data();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = rows.colors[i];
    // Bytes from the low end of each value: red, then green, then blue, with the top byte dropped;
    // 0x00332211 gives 0x11, 0x22, 0x33.
    out[3 * i] = static_cast<uint8_t>(v);
    out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
    out[3 * i + 2] = static_cast<uint8_t>(v >> 16);
  }
  return save;
}

// A status from what the painting's report says.
nubaros_status StatusOf(const PhotoReport& r) {
  // A message that begins with the no-memory text outranks the other checks; after it, a missing
  // aspect means the picture was refused, and otherwise the ok flag decides.
  for (const std::string& m : r.messages) {
    if (m.starts_with(nb::batch::kNoMemory)) return NUBAROS_NO_MEMORY;
  }
  if (!r.aspect) return NUBAROS_BAD_PICTURE;
  return r.ok ? NUBAROS_OK : NUBAROS_INCOMPLETE;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  // A newline goes between lines, none at the end; no lines give "".
  for (const std::string& line : lines) s += (s.empty() ? "" : "\n") + line;
  return s;
}

// Paints `photo` (a file, or the picture `loader` gives) into *r.
nubaros_status Paint(const nubaros_options* options, const std::string& photo,
                     std::function<nb::LoadResult(const std::string&, int)> loader,
                     nubaros_progress_fn progress, void* user, nubaros_result* r) {
  if (!options) return Fail(r, NUBAROS_BAD_ARGUMENT, "no options (null)");
  // Any refusal found when the options are finished becomes a bad option, with its text.
  nb::Result<Options> o = options->setter.Finish();
  if (!o) return Fail(r, NUBAROS_BAD_OPTION, o.status().reason());
  if (nb::Status s = nb::batch::TakeLikeAndPreset(*o); !s) {
    return Fail(r, NUBAROS_BAD_OPTION, s.reason());
  }
  // Stored before painting starts, so a result that fails later still carries the seed.
  const uint64_t seed = o->seed ? *o->seed : nb::batch::ClockSeed();
  r->seed = seed;

  // Progress: each step counts kPerStep, as far as its slider has come.
  const int64_t total = static_cast<int64_t>(std::max<size_t>(o->steps.size(), 1)) * kPerStep;
  // The callback hears of each advance, and at least every kHeartbeat while marks come (a pass
  // may go over ground already counted), so that a caller can stop at any time.
  int64_t shown = -1;
  auto last = std::chrono::steady_clock::now();
  bool stopped = false;
  // Once stopped, it returns false and never calls progress again. A repeat of an earlier value is
  // passed on only after kHeartbeat; shown keeps the reported value from going down. With shown at
  // 1500, a call with 1200 sixty milliseconds later reports 1500 again.
  const auto report = [&](int64_t done) {
    if (stopped) return false;
    if (!progress) return true;
    const auto now = std::chrono::steady_clock::now();
    if (done <= shown && now - last < kHeartbeat) return true;
    shown = std::max(shown, done);
    last = now;
    // A zero from the callback is the one way stopped is set.
    stopped = progress(user, shown, total) == 0;
    return !stopped;
  };
  nb::batch::ProgressSlot slot;
  std::vector<std::string> stepTexts;
  for (const nb::settings::Step& step : o->steps) stepTexts.push_back(step.Text());
  slot.steps = &stepTexts;
  // Step index (a negative one counts as 0) times kPerStep, plus the stroke or row count scaled by
  // kPerStep and clamped to 0..kPerStep, capped at total. Step 1 with a scaled count of 400 gives
  // 1400.
  slot.onMove = [&](const nb::batch::ProgressSlot& at) {
    const int64_t step = std::max(at.step.load(std::memory_order_relaxed), 0);
    const int64_t within =
        at.strokes.load(std::memory_order_relaxed)
            ? static_cast<int64_t>(at.strokesDone.load(std::memory_order_relaxed) * kPerStep)
            : static_cast<int64_t>(at.rowsDone.load(std::memory_order_relaxed) * kPerStep);
    return report(std::min(step * kPerStep + std::clamp<int64_t>(within, 0, kPerStep), total));
  };
  // Called once before any work, so the caller sees 0 first and can stop before painting begins.
  if (!report(0)) return Fail(r, NUBAROS_STOPPED, "stopped");

  nb::batch::Delivery delivery;
  delivery.loader = std::move(loader);
  // Each save is turned into RGB bytes the moment it is made, in the order the steps make them.
  delivery.sink = [r](const nb::PixelRows& rows) { r->saves.push_back(RgbOf(rows)); };
  const int threads = nb::ThreadsPerPhoto(nb::UsableCores(), 1, o->threads);
  const auto onMessage = [r](const std::string& m) { r->messages.push_back(m); };
  PhotoReport painted =
      nb::batch::PaintDelivered(*o, seed, photo, delivery, onMessage, &slot, threads);
  // A stop during painting, or a zero from the final callback at total, throws away every save
  // made.
  if (stopped || !report(total)) {
    r->saves.clear();
    return Fail(r, NUBAROS_STOPPED, "stopped");
  }
  // The report is filled only once painting has run, so it stays "" for failures before that
  // point.
  r->report = nb::batch::ReportLine(painted);
  const nubaros_status status = StatusOf(painted);
  // A status other than OK takes the painting's messages, joined, as its error text.
  return status == NUBAROS_OK ? status : Fail(r, status, Joined(r->messages));
}

// Runs a painting entry point: a result for *out whatever happens, and no exception out.
template <class Body>
nubaros_status Guarded(nubaros_result** out, Body body) {
  // Without a place to put the result, nothing can be returned but a status.
  if (!out) return NUBAROS_BAD_ARGUMENT;
  *out = new (std::nothrow) nubaros_result;
  if (!*out) return NUBAROS_NO_MEMORY;
  nubaros_result* r = *out;
  try {
    // The painter's threads tell why they are fewer on standard error, which is not ours.
    static const bool quiet = [] {
      nb::SayFewerThreadsBy([](const std::string&) {});
      return true;
    }();
    (void)quiet;
    return body(r);
  } catch (const std::bad_alloc&) {
    // No failure keeps saves: they are cleared in each handler.
    r->saves.clear();
    return Fail(r, NUBAROS_NO_MEMORY, nb::batch::kNoMemory);
  } catch (const std::exception& e) {
    r->saves.clear();
    return Fail(r, NUBAROS_INTERNAL_ERROR, e.what());
  } catch (...) {
    r->saves.clear();
    return Fail(r, NUBAROS_INTERNAL_ERROR, "unknown failure");
  }
}

// The picture the readers would give for these pixels, or why there is none (*refusal: which
// status says it).
nb::Result<nb::Picture> PictureOf(const uint8_t* pixels, int width, int height, size_t stride,
                                  int channels, nubaros_status* refusal) {
  *refusal = NUBAROS_BAD_ARGUMENT;
  // Every refusal here is a bad argument, except the size limit below, which is a bad picture.
  if (!pixels) return nb::Status::Fail("no pixels (null)");
  if (width < 1 || height < 1) {
    return nb::Status::Fail("the picture is " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels; both must be at least 1");
  }
  if (channels != 3 && channels != 4) {
    return nb::Status::Fail("channels must be 3 (RGB) or 4 (RGBA), not " +
                            std::to_string(channels));
  }
  // A row takes width x channels bytes; width 10 with 4 channels needs 40, so a stride of 39 is
  // refused.
  const size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
  if (stride < row) {
    return nb::Status::Fail("the stride, " + std::to_string(stride) +
                            " bytes, is shorter than a row of " + std::to_string(row) + " bytes");
  }
  // A non-empty text means the readers would refuse a picture of this size.
  if (std::string why = nb::io::SizeRefusal(width, height); !why.empty()) {
    *refusal = NUBAROS_BAD_PICTURE;
    return nb::Status::Fail(why);
  }
  nb::Picture picture;
  picture.width = width;
  picture.height = height;
  picture.colors.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint32_t* out = picture.colors.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x, in += channels) {
      // Red goes in the low byte and alpha in the top byte; with 3 channels the top byte is 0.
      const uint32_t a = channels == 4 ? uint32_t{in[3]} << 24 : 0;
      *out++ = in[0] | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | a;
    }
  }
  // Pixels with alpha are laid on white, just as the picture files' transparency is.
  if (channels == 4) nb::io::CompositeOntoWhite(&picture);
  return picture;
}

}  // namespace

extern "C" {

const char* nubaros_version(void) { return nb::settings::Version(); }

const char* nubaros_status_text(nubaros_status status) {
  switch (status) {
    case NUBAROS_OK:
      return "painted";
    case NUBAROS_BAD_ARGUMENT:
      return "bad argument";
    case NUBAROS_BAD_OPTION:
      return "bad option";
    case NUBAROS_BAD_PICTURE:
      return "the picture cannot be painted";
    case NUBAROS_STOPPED:
      return "stopped";
    case NUBAROS_NO_MEMORY:
      return "out of memory";
    case NUBAROS_INCOMPLETE:
      return "painted, but not all as asked";
    case NUBAROS_INTERNAL_ERROR:
      return "internal error";
  }
  // Reached for a number that matches none of the enum's values.
  return "unknown status";
}

nubaros_status nubaros_paint_pixels(const nubaros_options* options, const uint8_t* pixels,
                                    int width, int height, size_t stride, int channels,
                                    nubaros_progress_fn progress, void* user,
                                    nubaros_result** result) {
  return Guarded(result, [&](nubaros_result* r) {
    // Checked here as well, so that null options cost no copy of the pixels.
    if (!options) return Fail(r, NUBAROS_BAD_ARGUMENT, "no options (null)");
    nubaros_status refusal = NUBAROS_OK;
    nb::Result<nb::Picture> picture = PictureOf(pixels, width, height, stride, channels, &refusal);
    if (!picture) return Fail(r, refusal, picture.status().reason());
    // Taken once: the painting reads its picture once.
    auto loaded = std::make_shared<nb::LoadResult>();
    loaded->ok = true;
    loaded->picture = std::move(*picture);
    auto loader = [loaded](const std::string&, int) { return std::move(*loaded); };
    // There is no file, so the photo's name is empty and the loader supplies the picture.
    return Paint(options, "", loader, progress, user, r);
  });
}

nubaros_status nubaros_paint_file(const nubaros_options* options, const char* path,
                                  nubaros_progress_fn progress, void* user,
                                  nubaros_result** result) {
  return Guarded(result, [&](nubaros_result* r) {
    if (!path) return Fail(r, NUBAROS_BAD_ARGUMENT, "no path (null)");
    if (!*path) return Fail(r, NUBAROS_BAD_ARGUMENT, "the path is empty");
    // No loader is given, so the painting has only the path to go on.
    return Paint(options, path, nullptr, progress, user, r);
  });
}

// Deleting null does nothing, so a null result is allowed here.
void nubaros_result_free(nubaros_result* result) { delete result; }

nubaros_status nubaros_result_status(const nubaros_result* result) {
  return result ? result->status : NUBAROS_BAD_ARGUMENT;
}

const char* nubaros_result_error(const nubaros_result* result) {
  return result ? result->error.c_str() : "no result (null)";
}

uint64_t nubaros_result_seed(const nubaros_result* result) { return result ? result->seed : 0; }

size_t nubaros_result_save_count(const nubaros_result* result) {
  return result ? result->saves.size() : 0;
}

nubaros_status nubaros_result_save(const nubaros_result* result, size_t index,
                                   const uint8_t** pixels, int* width, int* height) {
  // The outputs are cleared first, so on any failure they read null and 0.
  if (pixels) *pixels = nullptr;
  if (width) *width = 0;
  if (height) *height = 0;
  if (!result || !pixels || !width || !height || index >= result->saves.size()) {
    return NUBAROS_BAD_ARGUMENT;
  }
  const nubaros_result::Save& save = result->saves[index];
  *pixels = save.rgb.data();
  *width = save.width;
  *height = save.height;
  return NUBAROS_OK;
}

size_t nubaros_result_message_count(const nubaros_result* result) {
  return result ? result->messages.size() : 0;
}

const char* nubaros_result_message(const nubaros_result* result, size_t index) {
  // Gives null, not a text, for a null result or an index past the end.
  if (!result || index >= result->messages.size()) return nullptr;
  return result->messages[index].c_str();
}

const char* nubaros_result_report(const nubaros_result* result) {
  // A null result gives "", never null.
  return result ? result->report.c_str() : "";
}

}  // extern "C"
