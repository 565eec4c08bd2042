#pragma once
// How much memory the photos painted at once may hold: `nubaros paint -j` lets a photo start
// only when its decoded picture and work grids fit beside those of the photos already running.
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"
#include "timelapse/encoder.h"

namespace nb::settings {

/// The message of a photo whose painting does not fit in memory; the photo, the step and the
/// width follow on the next lines.
inline constexpr char kNoMemory[] = "メモリが足りません";

/// What a photo's session holds whatever the photo's size: the work grids, the sketch pad and
/// a full-size render of width 1024.
inline constexpr uint64_t kSessionBytes = uint64_t{96} << 20;

/// The full-size runs a photo's steps make, and its recording.
struct RenderPlan {
  int width = 0;            // their painted width; 0 when there is none
  bool photoWidth = false;  // the photo's own width instead (after an upright turn)
  bool upright = false;     // portraits turned
  std::optional<timelapse::Kind> timelapse = std::nullopt;  // none: not recorded
  int frames = 0;                                           // of each time-lapse
  bool photoShape = false;  // painted at the photo's own shape: taller grids and renders
};

/// The memory this process may use: MemAvailable of /proc/meminfo, lowered to the memory limit
/// of its cgroup or of a parent (cgroup v2 memory.max, v1 memory.limit_in_bytes). `root` is
/// where /proc and /sys are found. Empty when nothing can be read.
std::optional<uint64_t> AvailableMemory(const std::filesystem::path& root = "/");

/// The budget without --memory: a quarter of AvailableMemory, 1 GiB when that is unknown.
uint64_t DefaultMemoryBudget();

/// The memory painting the photo will hold: its decode, from the picture's header, and a
/// session with its largest render. A file that cannot be read as a picture costs only the
/// session.
/// With a time-lapse, its recording of the largest painting, in frames of that painting's
/// shape, comes on top.
struct PhotoNeeds {
  uint64_t bytes = 0;
  int width = 0;           // of the largest render; 0 when there is none
  uint64_t recording = 0;  // the time-lapse's, beside bytes; 0 when there is none
};
PhotoNeeds PhotoMemory(const std::string& path, const RenderPlan& plan = {});

/// The memory a time-lapse of `frames` frames, each `pixels` pixels, holds while it records:
/// the frames in hand, the encoder's own and the file growing in memory until it is written.
/// Measured peaks with a margin: WebP about 13 + frames / 16 frames of 4 bytes a pixel, MP4
/// about 8 + frames / 50, and 64 MB besides.
uint64_t RecordingMemory(timelapse::Kind kind, int frames, uint64_t pixels);

/// Why a photo's time-lapse cannot be recorded beside its painting with `available` bytes of
/// memory (both sizes, for the message naming the file); empty when it can, or when the
/// memory available is unknown.
std::optional<std::string> RecordingRefusal(const PhotoNeeds& needs,
                                            std::optional<uint64_t> available);

/// Why a photo needing `needs` cannot be painted at all with `available` bytes of memory (the
/// photo, the width and both sizes, for the message under kNoMemory); empty when it can, or
/// when the memory available is unknown.
std::optional<std::string> MemoryRefusal(const std::string& photo, const PhotoNeeds& needs,
                                         std::optional<uint64_t> available);

/// The painted width of a plan's renders for a picture of width x height (upright).
int PlannedWidth(const RenderPlan& plan, int64_t width, int64_t height);

/// The Aspect a plan paints a picture of width x height (upright) at.
double PlannedAspect(const RenderPlan& plan, int64_t width, int64_t height);

/// What a photo's session holds at `aspect` before any render: kSessionBytes, and the grids of
/// a pad taller than they start.
uint64_t SessionMemory(double aspect);

/// A size as --memory takes it: a number, possibly with a fraction, and a unit K, M, G or T
/// (powers of 1024, optionally followed by B or iB) or none for bytes: "512M", "2G", "1.5g".
inline Result<uint64_t> ParseMemorySize(std::string_view text) {
  const Status bad = Status::Fail("a size such as 512M or 2G");
  double number = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
  if (ec != std::errc() || text.empty() || text.front() < '0' || text.front() > '9') return bad;
  std::string unit(end, text.data() + text.size());
  for (char& c : unit) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (unit.size() > 1 && (unit.ends_with("IB") || unit.ends_with("B"))) {
    unit.resize(unit.size() - (unit.ends_with("IB") ? 2 : 1));
  }
  double scale = 1;
  if (unit == "K") {
    scale = 0x1p10;
  } else if (unit == "M") {
    scale = 0x1p20;
  } else if (unit == "G") {
    scale = 0x1p30;
  } else if (unit == "T") {
    scale = 0x1p40;
  } else if (!unit.empty() && unit != "B") {
    return bad;
  }
  const double bytes = number * scale;
  if (!(bytes >= 1) || bytes >= 0x1p62) return bad;
  return static_cast<uint64_t>(bytes);
}

class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t bytes) : total_(bytes) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  /// Waits, in the order asked, until `bytes` fit beside what is held, and holds them. A request
  /// larger than the whole budget waits until nothing is held and then runs alone.
  void Acquire(uint64_t bytes);
  void Release(uint64_t bytes);

  uint64_t total() const { return total_; }
  uint64_t Held() const;
  /// Requests waiting in Acquire.
  size_t Waiting() const;

  /// Holds bytes for as long as it lives.
  class Hold {
   public:
    Hold(MemoryBudget& budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {
      budget_.Acquire(bytes_);
    }
    ~Hold() { budget_.Release(bytes_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    MemoryBudget& budget_;
    uint64_t bytes_;
  };

 private:
  const uint64_t total_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  uint64_t held_ = 0;
  uint64_t nextTicket_ = 0, serving_ = 0;
  size_t waiting_ = 0;
};

}  // namespace nb::settings
