// The library against the program: a 1024 x 768 photo painted with auto,full from pixels in
// memory, beside the batch runner painting the file as `nubaros paint --auto --full-size` does
// (decoding and the BMP written included) and the decoding alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/options.h"
#include "batch/runner.h"
#include "io/picture_file.h"
#include "nubaros/nubaros.h"

namespace nb {
namespace {

// The folder comes from NB_PHOTOS when it is set, else from shared/photos beside the project; the
// path is built again at every call, and nothing checks that the file exists.
std::filesystem::path Photo() {
  const char* env = std::getenv("NB_PHOTOS");
  return (env ? std::filesystem::path(env)
              : std::filesystem::path(NB_SOURCE_DIR) / ".." / "shared" / "photos") /
         "dogs_tree.jpg";
}

void BM_DecodePhoto(benchmark::State& state) {
  // Each iteration reads and decodes the file from disk, building its path included; DoNotOptimize
  // keeps the unused result from being thrown away.
  for (auto _ : state) benchmark::DoNotOptimize(LoadPictureFile(Photo().string()));
}
BENCHMARK(BM_DecodePhoto)->Unit(benchmark::kMillisecond);

void BM_ProgramPaintsFile(benchmark::State& state) {
  const auto out = std::filesystem::temp_directory_path() / "nubaros-bench-program";
  // The options are parsed once, before the timing, into the same options the command line would
  // give, with a fixed seed so every run paints the same strokes.
  const batch::ParseResult parsed = batch::ParseOptions(
      {"--auto", "--full-size", "--seed", "1", "-o", out.string(), Photo().string()});
  std::filesystem::create_directories(out);
  for (auto _ : state) {
    // The thread count is the benchmark's argument, 1 or 2.
    const batch::PhotoReport r = batch::PaintPhoto(parsed.options, 1, Photo().string(), nullptr,
                                                   nullptr, "", static_cast<int>(state.range(0)));
    if (!r.ok) {
      state.SkipWithError("not painted");
      // A failed paint marks the run as failed and stops the loop rather than timing further
      // failures.
      break;
    }
    // Emptying the output folder is left out of the timing, so each run writes into an empty
    // folder and pays only for its own file.
    state.PauseTiming();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(out);
}
BENCHMARK(BM_ProgramPaintsFile)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LibraryPaintsPixels(benchmark::State& state) {
  const LoadResult photo = LoadPictureFile(Photo().string());
  // The packed colours hold red in the low byte, then green, then blue, so unpacking them in that
  // order gives three bytes per pixel, RGB.
  std::vector<uint8_t> rgb;
  for (uint32_t v : photo.picture.colors) {
    rgb.insert(rgb.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                           static_cast<uint8_t>(v >> 16)});
  }
  nubaros_options* o = nubaros_options_new();
  const std::string threads = std::to_string(state.range(0));
  nubaros_options_set(o, "steps", "auto,full");
  nubaros_options_set(o, "seed", "1");
  nubaros_options_set(o, "threads", threads.c_str());
  for (auto _ : state) {
    nubaros_result* r = nullptr;
    // The row stride is width times 3 with 3 channels per pixel, matching the packed buffer with
    // no padding.
    if (nubaros_paint_pixels(o, rgb.data(), photo.picture.width, photo.picture.height,
                             static_cast<size_t>(photo.picture.width) * 3, 3, nullptr, nullptr,
                             &r) != NUBAROS_OK) {
      // The error text is read from the result before it is freed.
      state.SkipWithError(nubaros_result_error(r));
      nubaros_result_free(r);
      break;
    }
    nubaros_result_free(r);
  }
  nubaros_options_free(o);
}
BENCHMARK(BM_LibraryPaintsPixels)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nb
