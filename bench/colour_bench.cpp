// Reading a 12 MP JPEG, and a 1024 x 768 one, with and without a colour profile: what
// converting to sRGB costs next to decoding. The photo comes from NB_PHOTOS (default
// ../shared/photos beside the project); a generated picture stands in where it is missing.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/cores.h"
#include "io/colour_profile.h"
#include "io/picture_file.h"
#include "io/profiled_pictures.h"

namespace nb {
namespace {

using Bytes = std::vector<uint8_t>;

std::filesystem::path PhotoFolder() {
  if (const char* env = std::getenv("NB_PHOTOS")) return env;
  return std::filesystem::path(NB_SOURCE_DIR) / ".." / "shared" / "photos";
}

// park_dogs.jpg's pixels (4000 x 3000), or noise over gradients of that size.
Picture TwelveMegapixels() {
  LoadResult r = LoadPictureFile((PhotoFolder() / "park_dogs.jpg").string());
  if (r.ok) return r.picture;
  Picture p;
  p.width = 4000;
  p.height = 3000;
  std::mt19937 rng(7);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.colors.push_back((x * 255 / p.width + rng() % 40) % 256 | (y * 255 / p.height) << 8 |
                         ((x / 37 + y / 29) % 2 ? 200u : 40u) << 16);
  return p;
}

// Quality 92, as cameras write, with the profile when one is given.
Bytes Jpeg(const Picture& p, const Bytes& icc) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(p.colors.data());
  return test::Jpeg(Bytes(bytes, bytes + 4 * p.colors.size()), p.width, p.height, 4, icc, {}, 92,
                    JCS_EXT_RGBX);
}

struct Files {
  Picture picture = TwelveMegapixels();
  Bytes plain = Jpeg(picture, {});
  Bytes adobe = Jpeg(picture, test::AdobeRgbProfile());
  Bytes srgb = Jpeg(picture, test::SavedProfile(cmsCreate_sRGBProfile()));
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

// A photo as a phone shares it, 1024 x 768: here making the transform weighs next to decoding.
struct SmallFiles {
  Picture picture = Smaller(TheFiles().picture, 1024, 768);
  Bytes plain = Jpeg(picture, {});
  Bytes adobe = Jpeg(picture, test::AdobeRgbProfile());

  static Picture Smaller(const Picture& big, int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        p.colors.push_back(
            big.colors[static_cast<size_t>(y * big.height / h) * big.width + x * big.width / w]);
    return p;
  }
};

const SmallFiles& TheSmallFiles() {
  static const SmallFiles files;
  return files;
}

void BM_ReadJpeg12MP(benchmark::State& state, Bytes Files::*which) {
  const Bytes& bytes = TheFiles().*which;
  const int threads = UsableCores();
  for (auto _ : state) {
    LoadResult r = LoadPictureBytes(bytes.data(), bytes.size(), threads);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.picture.colors.data());
  }
}
BENCHMARK_CAPTURE(BM_ReadJpeg12MP, no_profile, &Files::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadJpeg12MP, srgb_profile, &Files::srgb)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadJpeg12MP, adobe_rgb_profile, &Files::adobe)->Unit(benchmark::kMillisecond);

// Photo after photo with the same profile, as a camera's folder is.
void BM_ReadJpeg1024(benchmark::State& state, Bytes SmallFiles::*which) {
  const Bytes& bytes = TheSmallFiles().*which;
  const int threads = UsableCores();
  for (auto _ : state) {
    LoadResult r = LoadPictureBytes(bytes.data(), bytes.size(), threads);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.picture.colors.data());
  }
}
BENCHMARK_CAPTURE(BM_ReadJpeg1024, no_profile, &SmallFiles::plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadJpeg1024, adobe_rgb_profile, &SmallFiles::adobe)
    ->Unit(benchmark::kMillisecond);

// The conversion alone, on the decoded pixels; the copy it works on is made untimed.
void BM_ConvertToSrgb12MP(benchmark::State& state) {
  io::ColourDescription colour;
  colour.icc = test::AdobeRgbProfile();
  const Picture& source = TheFiles().picture;
  std::vector<std::string> warnings;
  const int threads = UsableCores();
  for (auto _ : state) {
    state.PauseTiming();
    Picture p = source;
    state.ResumeTiming();
    const PictureColour note = io::FinishColours(colour, &p, &warnings, threads);
    if (!note.converted) state.SkipWithError("not converted");
    benchmark::DoNotOptimize(p.colors.data());
  }
}
BENCHMARK(BM_ConvertToSrgb12MP)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nb
