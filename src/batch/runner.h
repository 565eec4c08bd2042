#pragma once
// One photo of `nubaros paint`: a fresh session, the picture choice, the settings and the steps,
// each step a click of the window's button.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "batch/options.h"
#include "batch/report.h"
#include "settings/memory_budget.h"

namespace nb {
class Session;
struct LoadResult;
struct PixelRows;
}  // namespace nb

namespace nb::batch {

struct ProgressSlot;

/// Paints one photo: a session at the start-up state whose saves go to the output folder (its
/// subfolder when given), the photo chosen as in the file list, --set, then the steps. Every
/// message is passed to onMessage as it is shown. Never throws; a failure shows in the report. With
/// `unrecorded` (why its time-lapse cannot be recorded), the photo is painted without one, and for
/// each painting a message names the time-lapse file that is missing.
PhotoReport PaintPhoto(const Options& options, uint64_t seed, const std::string& photo,
                       const std::function<void(const std::string&)>& onMessage,
                       ProgressSlot* progress, const std::string& unrecorded = "", int threads = 1,
                       const std::string& subfolder = "");

/// The folder the paintings go to: the output folder, or the subfolder inside it.
std::filesystem::path SaveFolderOf(const Options& options, const std::string& subfolder);

/// Where a painting for another program comes from and goes: the picture from `loader` (the
/// picture files when empty), each save's pixels to `sink` instead of a file.
struct Delivery {
  std::function<LoadResult(const std::string& path, int threads)> loader;
  std::function<void(const PixelRows&)> sink;
};

/// Paints one photo as PaintPhoto does (no time-lapse), delivering it as `delivery` says; a
/// stop asked through the progress slot ends it after the step under way.
PhotoReport PaintDelivered(const Options& options, uint64_t seed, const std::string& photo,
                           const Delivery& delivery,
                           const std::function<void(const std::string&)>& onMessage,
                           ProgressSlot* progress, int threads);

/// Whether one of the options' steps is a full-size save.
bool HasFullStep(const Options& options);

/// The full-size runs the options' steps make.
RenderPlan RenderPlanOf(const Options& options);

/// The report of a photo refused before its painting began, with the one message shown.
PhotoReport RefusedPhoto(const Options& options, uint64_t seed, const std::string& photo,
                         const std::string& message,
                         const std::function<void(const std::string&)>& onMessage);

/// The head of a photo's saved names: its file name up to the first ".". Photos with the same
/// head compete for the same names, so they are painted one after the other.
std::string SaveHead(const std::string& photo);

}  // namespace nb::batch
