#include "io/colour_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/start_thread.h"
#include "core/status.h"
#include "io/alpha.h"
#include "io/colour_source.h"

namespace nb::io {

namespace {

using Pixels = ColourDescription::Pixels;
using icc::Errors;
using icc::Profile;
using icc::Source;

struct DeleteContext {
  void operator()(cmsContext c) const { cmsDeleteContext(c); }
};
struct DeleteTransform {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, DeleteContext>;
using Transform = std::unique_ptr<void, DeleteTransform>;

// What is known of a description seen before: whether it counts as sRGB, and its name.
struct Verdict {
  bool srgb = false;
  std::string description;
};

// Keyed by the description's own bytes, so that no two descriptions can share a verdict.
std::mutex verdictsMutex;
// Forgotten all at once past a few dozen profiles or a few profiles' worth of bytes.
std::unordered_map<std::string, Verdict> verdicts;
size_t verdictBytes = 0;
constexpr size_t kVerdictsKept = 64;
constexpr size_t kVerdictBytesKept = 4 * kProfileLimitBytes;

// A transform made before, kept for the next photo with the same description: making one takes
// about 9 ms, as long as decoding a 1024 x 768 JPEG. Made without LittleCMS's one-pixel cache,
// so threads and photos may share it.
struct Ready {
  std::unique_ptr<Errors> errors = std::make_unique<Errors>();  // the context's, outlives it
  Context context;
  Transform transform;
  std::string description;
};
std::mutex readyMutex;
std::unordered_map<std::string, std::shared_ptr<const Ready>> ready;
constexpr size_t kReadyKept = 8;

cmsUInt32Number FormatOf(Pixels pixels) {
  switch (pixels) {
    case Pixels::kGrey:  // the level in the first byte; the other three ride along
      return COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1);
    case Pixels::kCmyk:
      return TYPE_CMYK_8_REV;
    default:  // packed by Apply
      return TYPE_RGB_8;
  }
}

// The transform's result format for each kind of pixels.
cmsUInt32Number OutputFormatOf(Pixels pixels) {
  return pixels == Pixels::kRgb ? TYPE_RGB_8 : TYPE_RGBA_8;
}

// n colour values through the transform, in place. RGB goes through packed as three bytes a
// pixel: LittleCMS's packed 8-bit path is about a third faster than the one that skips a fourth
// byte, with the same results. The top bytes stay as they are.
void Apply(cmsHTRANSFORM t, Pixels pixels, uint32_t* px, size_t n) {
  if (pixels != Pixels::kRgb) {
    cmsDoTransform(t, px, px, static_cast<cmsUInt32Number>(n));
    return;
  }
  constexpr size_t kBlock = 4096;
  uint8_t packed[3 * kBlock];
  for (size_t from = 0; from < n; from += kBlock) {
    const size_t m = std::min(kBlock, n - from);
    uint32_t* block = px + from;
    for (size_t i = 0; i < m; ++i) {
      packed[3 * i] = static_cast<uint8_t>(block[i]);
      packed[3 * i + 1] = static_cast<uint8_t>(block[i] >> 8);
      packed[3 * i + 2] = static_cast<uint8_t>(block[i] >> 16);
    }
    cmsDoTransform(t, packed, packed, static_cast<cmsUInt32Number>(m));
    for (size_t i = 0; i < m; ++i) {
      block[i] = (block[i] & 0xFF000000u) | packed[3 * i] | uint32_t{packed[3 * i + 1]} << 8 |
                 uint32_t{packed[3 * i + 2]} << 16;
    }
  }
}

// The grid's levels 0, 8, 16, ..., 248, 255.
uint32_t GridLevel(int i) { return static_cast<uint32_t>((i * 255 + 16) / 32); }

// Whether the transform moves no level of a 33-step grid over the cube (over the grey axis for
// grey) by more than 1.
bool MovesAtMostOne(cmsHTRANSFORM t, Pixels pixels) {
  std::vector<uint32_t> in;
  if (pixels == Pixels::kGrey) {
    for (int i = 0; i <= 32; ++i) in.push_back(GridLevel(i) * 0x010101);
  } else {
    for (int r = 0; r <= 32; ++r)
      for (int g = 0; g <= 32; ++g)
        for (int b = 0; b <= 32; ++b)
          in.push_back(GridLevel(r) | GridLevel(g) << 8 | GridLevel(b) << 16);
  }
  std::vector<uint32_t> out = in;
  Apply(t, pixels, out.data(), out.size());
  for (size_t i = 0; i < in.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d =
          static_cast<int>(in[i] >> shift & 0xFF) - static_cast<int>(out[i] >> shift & 0xFF);
      if (d > 1 || d < -1) return false;
    }
  }
  return true;
}

// What a description asks of the pixels, decided before any is seen.
struct Plan {
  enum class Kind { kKeep, kFourInks, kTransform };
  Kind kind = Kind::kKeep;
  Pixels pixels = Pixels::kRgb;
  std::shared_ptr<const Ready> ready;  // for kTransform
};

// The plan for n colour values, in place; any range, any thread, the same results.
void ApplyPlan(const Plan& plan, uint32_t* px, size_t n) {
  switch (plan.kind) {
    case Plan::Kind::kKeep:
      return;
    case Plan::Kind::kFourInks:
      for (size_t i = 0; i < n; ++i) px[i] = FourInkColour(px[i]);
      return;
    case Plan::Kind::kTransform:
      Apply(plan.ready->transform.get(), plan.pixels, px, n);
      if (plan.pixels == Pixels::kCmyk) {
        for (size_t i = 0; i < n; ++i) px[i] &= 0xFFFFFF;  // the black ink's byte
      }
      return;
  }
}

// A thread starts in tens of microseconds; this many pixels take a few milliseconds.
constexpr size_t kPixelsPerThread = size_t{1} << 17;

// The plan over every pixel, in place, the rows split over up to `threads` threads.
void ApplyPlanSplit(const Plan& plan, uint32_t* pixels, size_t count, int threads) {
  if (plan.kind == Plan::Kind::kKeep) return;
  const size_t most = static_cast<size_t>(std::max(threads, 1));
  const size_t parts = std::clamp<size_t>(count / kPixelsPerThread, 1, most);
  const size_t chunk = (count + parts - 1) / parts;
  const auto run = [&plan, pixels, count, chunk](size_t part) {
    const size_t from = part * chunk;
    if (from < count) ApplyPlan(plan, pixels + from, std::min(chunk, count - from));
  };
  std::vector<std::thread> helpers;
  for (size_t part = 1; part < parts; ++part) {
    std::thread helper = StartThread([&run, part] { run(part); });
    if (helper.joinable()) {
      helpers.push_back(std::move(helper));
    } else {
      run(part);  // no thread to be had: this one does it
    }
  }
  run(0);
  for (std::thread& h : helpers) h.join();
}

// The bytes that tell this description apart from every other one.
std::string KeyOf(const ColourDescription& d) {
  std::string key(1, static_cast<char>('0' + static_cast<int>(d.pixels)));
  const auto add = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
  if (!d.icc.empty()) {
    key += 'I';
    add(d.icc.data(), d.icc.size());
  } else if (d.chromaticities) {
    key += 'P';
    add(&*d.chromaticities, sizeof *d.chromaticities);
  } else if (d.endpoints) {
    key += 'B';
    add(&*d.endpoints, sizeof *d.endpoints);
  } else {
    key += 'A';
  }
  return key;
}

Plan PlanColours(const ColourDescription& d, PictureColour* note,
                 std::vector<std::string>* warnings) {
  Plan plan;
  plan.pixels = d.pixels;
  // Whatever is not converted stays as it is; four inks get their colours as without a profile.
  const auto leave = [&] {
    if (d.pixels == Pixels::kCmyk) plan.kind = Plan::Kind::kFourInks;
    return plan;
  };
  const auto unusable = [&](const std::string& why) {
    warnings->push_back(std::string(kUnusableProfile) + "（" + why + "）");
    note->converted = false;
    return leave();
  };
  const bool described =
      !d.icc.empty() || d.chromaticities || d.endpoints || (d.exifAdobeRgb && !d.srgb);
  if (!d.problem.empty()) {
    note->profile = "ICC";
    return unusable(d.problem);
  }
  if (!described) return leave();
  const std::string key = KeyOf(d);
  std::optional<Verdict> known;
  if (d.pixels != Pixels::kCmyk) {
    std::lock_guard<std::mutex> lock(verdictsMutex);
    if (auto it = verdicts.find(key); it != verdicts.end()) known = it->second;
  }
  if (known && known->srgb) {  // nothing to do, and nothing to pay for it
    note->profile = known->description;
    return plan;
  }

  std::shared_ptr<const Ready> kept;
  {
    std::lock_guard<std::mutex> lock(readyMutex);
    if (auto it = ready.find(key); it != ready.end()) kept = it->second;
  }
  if (!kept) {
    auto made = std::make_shared<Ready>();
    const Errors& errors = *made->errors;
    made->context.reset(cmsCreateContext(nullptr, made->errors.get()));
    cmsContext context = made->context.get();
    if (!context) return unusable("LittleCMS を始められません");
    cmsSetLogErrorHandlerTHR(context, icc::CatchError);
    Result<Source> source = Status::Fail("?");
    if (!d.icc.empty()) {
      note->profile = "ICC";
      source = icc::OpenIcc(context, errors, d.icc, d.pixels, &note->profile);
    } else if (d.pixels != Pixels::kRgb) {
      return leave();  // the built descriptions are RGB ones
    } else if (d.chromaticities) {
      source = icc::FromChromaticities(context, *d.chromaticities);
    } else if (d.endpoints) {
      source = icc::FromEndpoints(context, *d.endpoints);
    } else {
      source = icc::AdobeRgb(context);
    }
    if (!source) return unusable(source.status().reason());
    made->description = source->description;
    const Profile srgb(cmsCreate_sRGBProfileTHR(context));
    made->transform.reset(
        srgb ? cmsCreateTransformTHR(context, source->profile.get(), FormatOf(d.pixels), srgb.get(),
                                     OutputFormatOf(d.pixels), source->intent, cmsFLAGS_NOCACHE)
             : nullptr);
    if (!made->transform) {
      return unusable("変換を作れません" + (errors.first.empty() ? "" : ": " + errors.first));
    }
    // Shared from here on: nothing may write to its errors any more.
    cmsSetLogErrorHandlerTHR(context, nullptr);
    kept = std::move(made);
  }
  note->profile = kept->description;
  void* const t = kept->transform.get();
  if (d.pixels != Pixels::kCmyk && !known) {
    Verdict v{MovesAtMostOne(t, d.pixels), kept->description};
    std::lock_guard<std::mutex> lock(verdictsMutex);
    if (verdicts.size() >= kVerdictsKept || verdictBytes + key.size() > kVerdictBytesKept) {
      verdicts.clear();
      verdictBytes = 0;
    }
    if (verdicts.emplace(key, v).second) verdictBytes += key.size();
    if (v.srgb) return plan;  // the verdict is enough to know next time
  }
  {
    std::lock_guard<std::mutex> lock(readyMutex);
    if (ready.size() >= kReadyKept && !ready.count(key)) ready.clear();
    ready.emplace(key, kept);
  }
  note->converted = true;
  plan.kind = Plan::Kind::kTransform;
  plan.ready = std::move(kept);
  return plan;
}

void LayOntoWhite(const ColourDescription& colour, Picture* picture) {
  using Alpha = ColourDescription::Alpha;
  if (colour.alpha == Alpha::kStraight ||
      (colour.alpha == Alpha::kUnlessAllZero && AnyTopByte(*picture))) {
    CompositeOntoWhite(picture);
  }
}

}  // namespace

PictureColour FinishColours(const ColourDescription& colour, Picture* picture,
                            std::vector<std::string>* warnings, int threads) {
  PictureColour note;
  const Plan plan = PlanColours(colour, &note, warnings);
  ApplyPlanSplit(plan, picture->colors.data(), picture->colors.size(), threads);
  LayOntoWhite(colour, picture);
  return note;
}

struct ColoursWhileReading::State {
  Plan plan;
  PictureColour note;
  std::vector<std::string> warnings;
  const uint32_t* base = nullptr;
  size_t width = 0;
  std::vector<uint8_t> converted;  // per row of the picture

  std::mutex mutex;
  std::condition_variable wake;
  std::vector<uint32_t*> rows;  // handed over, in order
  size_t next = 0;              // the first not yet taken
  bool closed = false;
  std::thread helper;

  // Takes and converts handed rows; waits for more unless `wait` is false or none will come.
  void Work(bool wait) {
    for (;;) {
      uint32_t* row = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (wait) wake.wait(lock, [this] { return next < rows.size() || closed; });
        if (next >= rows.size()) return;
        row = rows[next++];
      }
      ApplyPlan(plan, row, width);
      converted[static_cast<size_t>(row - base) / width] = 1;
    }
  }
};

ColoursWhileReading::ColoursWhileReading(int threads) : threads_(std::max(threads, 1)) {}

ColoursWhileReading::~ColoursWhileReading() { Drain(); }

void ColoursWhileReading::Start(const ColourDescription& colour, uint32_t* pixels, int width,
                                int height) {
  auto s = std::make_unique<State>();
  s->plan = PlanColours(colour, &s->note, &s->warnings);
  s->base = pixels;
  s->width = static_cast<size_t>(width);
  s->converted.assign(static_cast<size_t>(height), 0);
  state_ = std::move(s);
  // Small pictures are converted at the end: a thread would cost more than it saves.
  if (threads_ < 2 || state_->plan.kind != Plan::Kind::kTransform ||
      static_cast<size_t>(width) * static_cast<size_t>(height) < 2 * kPixelsPerThread) {
    return;
  }
  state_->rows.reserve(static_cast<size_t>(height));
  // With no thread to be had, everything is converted at the end.
  state_->helper = StartThread([s = state_.get()] { s->Work(true); });
}

void ColoursWhileReading::RowDone(uint32_t* row) {
  if (!state_ || !state_->helper.joinable() || !row) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->rows.push_back(row);
  }
  state_->wake.notify_one();
}

void ColoursWhileReading::Drain() {
  if (!state_ || !state_->helper.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = true;
  }
  state_->wake.notify_all();
  state_->Work(false);  // this thread helps with what is left
  state_->helper.join();
}

PictureColour ColoursWhileReading::Finish(const ColourDescription& colour, Picture* picture,
                                          std::vector<std::string>* warnings) {
  if (!state_) return FinishColours(colour, picture, warnings, threads_);
  Drain();
  State& s = *state_;
  warnings->insert(warnings->end(), s.warnings.begin(), s.warnings.end());
  // Rows never handed over (turned pictures, rows a damaged file never reached), in runs.
  const size_t height = s.converted.size();
  for (size_t y = 0; y < height;) {
    if (s.converted[y]) {
      ++y;
      continue;
    }
    size_t end = y;
    while (end < height && !s.converted[end]) ++end;
    ApplyPlanSplit(s.plan, picture->colors.data() + y * s.width, (end - y) * s.width, threads_);
    y = end;
  }
  LayOntoWhite(colour, picture);
  return s.note;
}

}  // namespace nb::io
