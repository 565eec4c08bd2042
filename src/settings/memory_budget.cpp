/*
 * Estimates the memory a photo's painting will hold and lets concurrent paintings start only when
 * they fit. AvailableMemory combines MemAvailable with the lowest cgroup limit found under a root
 * directory. PhotoMemory adds a session from SessionMemory, the largest render sized through
 * PlannedWidth and PlannedAspect, the picture's decode and, with a time-lapse, RecordingMemory.
 * MemoryRefusal and RecordingRefusal compare those needs with what is available. MemoryBudget is a
 * first-come queue of tickets over the held byte count, with Hold releasing on destruction.
 */
#include "settings/memory_budget.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/cgroup.h"
#include "io/picture_file.h"
#include "output/full_size.h"

namespace nb::settings {

namespace fs = std::filesystem;

namespace {

// The first number of a file's text, or nothing ("max").
std::optional<uint64_t> FirstNumber(const std::string& text) {
  // Leading whitespace is skipped; text such as "max" fails the extraction and gives nothing.
  std::istringstream in(text);
  uint64_t v = 0;
  if (in >> v) return v;
  return std::nullopt;
}

}  // namespace

std::optional<uint64_t> AvailableMemory(const fs::path& root) {
  std::optional<uint64_t> available;
  {
    // Each line reads as a key, a number and a trailing unit, which getline consumes. The loop
    // stops at the first line whose value is not a number. If MemAvailable is never found or the
    // file cannot be opened, available stays empty.
    std::ifstream meminfo(root / "proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    while (meminfo >> key >> kb) {
      std::getline(meminfo, unit);
      if (key == "MemAvailable:") {
        // meminfo counts in kilobytes.
        available = kb * 1024;
        break;
      }
    }
  }
  const fs::path sys = root / "sys/fs/cgroup";
  // Above this a v1 limit means "none".
  constexpr uint64_t kNoLimit = uint64_t{1} << 60;
  // Called for each cgroup line. Empty controllers mark the v2 unified hierarchy, read through
  // memory.max. A v1 limit is read only from a line holding the memory controller.
  const std::optional<uint64_t> group = LowestGroupLimit(
      root,
      [&](const std::string& controllers, const std::string& path) -> std::optional<uint64_t> {
        if (controllers.empty()) return GroupLimit(sys, path, "memory.max", FirstNumber);
        if (!HoldsController(controllers, "memory")) return std::nullopt;
        const std::optional<uint64_t> limit =
            GroupLimit(sys / "memory", path, "memory.limit_in_bytes", FirstNumber);
        // v1 reports an unlimited group as a huge number, which is treated as no limit.
        return limit && *limit < kNoLimit ? limit : std::nullopt;
      });
  // With meminfo unknown, the group limit alone is returned; otherwise the lower of the two.
  if (group) available = std::min(available.value_or(*group), *group);
  return available;
}

uint64_t DefaultMemoryBudget() {
  const std::optional<uint64_t> available = AvailableMemory();
  // For example, 8 GiB available gives a 2 GiB budget; the floor of 1 keeps a tiny reading from
  // giving zero.
  return available ? std::max<uint64_t>(*available / 4, 1) : uint64_t{1} << 30;
}

int PlannedWidth(const RenderPlan& plan, int64_t width, int64_t height) {
  if (!plan.photoWidth) return RenderWidthOf(plan.width);
  // An upright turn paints a portrait's height as its width. For example, 3000x4000 with upright
  // paints 4000, capped at kMaxRenderWidth.
  const int64_t painted = plan.upright && height > width ? height : width;
  return RenderWidthOf(static_cast<int>(std::min<int64_t>(painted, kMaxRenderWidth)));
}

double PlannedAspect(const RenderPlan& plan, int64_t width, int64_t height) {
  // Sizes of zero or below give the landscape aspect instead of dividing by them.
  if (width < 1 || height < 1) return kLandscapeAspect;
  const bool turned = plan.upright && height > width;
  return AspectOf(static_cast<double>(turned ? height : width),
                  static_cast<double>(turned ? width : height), plan.photoShape);
}

uint64_t SessionMemory(double aspect) {
  const GridSize pad = PadGridSize(aspect);
  // A pad no taller than the starting grid fits within kSessionBytes.
  if (pad.height <= WorkGrid<uint8_t>::kHeight) return kSessionBytes;
  // Grown grids get blocks of their own; the arena they started in stays.
  return kSessionBytes + static_cast<uint64_t>(pad.width) * pad.height * WorkState::kCellBytes;
}

PhotoNeeds PhotoMemory(const std::string& path, const RenderPlan& plan) {
  const Result<io::PictureInfo> info = ReadPictureInfo(path);
  // Unreadable and too slender photos are refused at the choice and never grow the grids.
  const double aspect =
      info.ok() ? std::min(PlannedAspect(plan, info->width, info->height), kMaxPhotoAspect)
                : kLandscapeAspect;
  PhotoNeeds needs{SessionMemory(aspect), 0};
  // A render is counted only for a fixed width or the photo's own width. An unreadable photo with
  // photo width is counted at the minimum render width.
  if (plan.width > 0 || plan.photoWidth) {
    needs.width = info.ok() ? PlannedWidth(plan, info->width, info->height)
                            : RenderWidthOf(plan.photoWidth ? kMinRenderWidth : plan.width);
    // The sketch pad's work beside the render's, with either brush.
    const uint64_t render = std::max(RenderMemory(needs.width, aspect, Brush::kFine),
                                     RenderMemory(needs.width, aspect, Brush::kPad));
    // The render and half a session must fit together, but never less than the session itself.
    needs.bytes = std::max(needs.bytes, render + (kSessionBytes >> 1));
  }
  if (info.ok()) needs.bytes += static_cast<uint64_t>(info->decodeBytes);
  if (plan.timelapse) {
    // Its largest frames are those of the largest painting, at the shape it paints: a render's
    // pad, or a pad save's.
    const uint64_t side = static_cast<uint64_t>(std::max(needs.width, kMinRenderWidth)) + 4;
    const uint64_t rows = static_cast<uint64_t>(LastOf(aspect * static_cast<double>(side))) + 1;
    needs.recording = RecordingMemory(*plan.timelapse, plan.frames, side * rows);
  }
  return needs;
}

uint64_t RecordingMemory(timelapse::Kind kind, int frames, uint64_t pixels) {
  const uint64_t frame = pixels * sizeof(uint32_t);
  // For example, 1,000,000 pixels make 4 MB frames; a WebP recording of 160 frames holds 52 + 40
  // MB before the 64 MiB margin.
  const uint64_t held = kind == timelapse::Kind::kWebp ? frame * 13 + frame * frames / 16
                                                       : frame * 8 + frame * frames / 50;
  return held + (uint64_t{64} << 20);
}

namespace {
std::string Megabytes(uint64_t bytes) {
  // Rounds up to whole MiB, so 1 byte shows as "1 MB".
  return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}
}  // namespace

std::optional<std::string> MemoryRefusal(const std::string& photo, const PhotoNeeds& needs,
                                         std::optional<uint64_t> available) {
  // An unknown amount of memory never refuses.
  if (!available || needs.bytes <= *available) return std::nullopt;
  std::string why = photo + "\n";
  if (needs.width > 0) why += "width " + std::to_string(needs.width) + ": ";
  return why + Megabytes(needs.bytes) + " needed, " + Megabytes(*available) + " available";
}

std::optional<std::string> RecordingRefusal(const PhotoNeeds& needs,
                                            std::optional<uint64_t> available) {
  // The recording must fit on top of the painting's own needs.
  if (!available || needs.recording == 0 || needs.bytes + needs.recording <= *available) {
    return std::nullopt;
  }
  return "time-lapse not recorded: " + Megabytes(needs.bytes + needs.recording) + " needed, " +
         Megabytes(*available) + " available";
}

// Tickets serve callers strictly in order: a later, smaller request waits behind an earlier one
// that does not fit. A request fits when nothing is held or when it fits in what remains. The
// held_ <= total_ test keeps the subtraction from wrapping after an oversized request ran alone.
// For example, with a total of 100 and 70 held, a request for 40 waits.
void MemoryBudget::Acquire(uint64_t bytes) {
  std::unique_lock lock(mu_);
  const uint64_t ticket = nextTicket_++;
  ++waiting_;
  cv_.wait(lock, [&] {
    return serving_ == ticket && (held_ == 0 || (held_ <= total_ && bytes <= total_ - held_));
  });
  --waiting_;
  ++serving_;
  held_ += bytes;
  // Wakes the next ticket holder, which may fit beside this one.
  cv_.notify_all();  // the next in line may fit too
}

void MemoryBudget::Release(uint64_t bytes) {
  {
    std::lock_guard lock(mu_);
    // Clamped, so releasing more than is held leaves zero instead of wrapping.
    held_ -= std::min(bytes, held_);
  }
  cv_.notify_all();
}

uint64_t MemoryBudget::Held() const {
  std::lock_guard lock(mu_);
  return held_;
}

size_t MemoryBudget::Waiting() const {
  std::lock_guard lock(mu_);
  return waiting_;
}

}  // namespace nb::settings
