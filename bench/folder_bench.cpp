// Listing a folder for `nubaros paint DIR`: pictures are told by their first bytes, so a folder
// of many files costs a few bytes each, whatever their size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch/photo_list.h"
#include "io/png_writer.h"

namespace nb::batch {
namespace {

// A folder of `empty` empty files (named as photos) and one small PNG; removed at the end.
class Folder {
 public:
  explicit Folder(int empty) {
    std::string name = (std::filesystem::temp_directory_path() / "nb-bench-XXXXXX").string();
    if (!::mkdtemp(name.data())) return;
    path_ = name;
    for (int i = 0; i < empty; ++i) {
      std::ofstream(path_ / ("IMG_" + std::to_string(100000 + i) + ".jpg"));
    }
    const uint32_t pixels[4] = {0, 0xFFFFFF, 0x808080, 0x102030};
    if (const auto png = io::EncodePng(pixels, 2, 2, {})) {
      std::ofstream(path_ / "photo.png", std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()),
                 static_cast<std::streamsize>(png->size()));
    }
  }
  ~Folder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void BM_FindPhotosInAFolder(benchmark::State& state) {
  const Folder folder(static_cast<int>(state.range(0)));
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state) {
    const FoundPhotos found = FindPhotos({folder.path().string()}, true);
    if (found.photos.size() != 1) state.SkipWithError("the picture was not found alone");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_FindPhotosInAFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nb::batch
