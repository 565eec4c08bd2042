// Benchmarks of the commands and their hot operations on realistic pictures. Photos come from
// NB_PHOTOS (default ../shared/photos beside the project); a generated picture stands in where
// a photo is missing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "adjust/capture.h"
#include "auto/auto_painting.h"
#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/startup.h"
#include "core/undo_point.h"
#include "io/picture_file.h"
#include "line/line_drawing.h"
#include "line/line_mask.h"
#include "line/sample_source.h"
#include "output/commands.h"
#include "output/full_size.h"
#include "output/save.h"
#include "surface/fill_base.h"
#include "surface/paint_strokes.h"
#include "surface/surface_painting.h"

namespace nb {
namespace {

std::filesystem::path PhotoFolder() {
  if (const char* env = std::getenv("NB_PHOTOS")) return env;
  return std::filesystem::path(NB_SOURCE_DIR) / ".." / "shared" / "photos";
}

// A busy generated picture: smooth gradients with noise and hard edges.
Picture Generated(int w, int h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.colors.resize(static_cast<size_t>(w) * h);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int n = static_cast<int>(rng() % 40);
      const int r = (x * 255 / w + n) % 256, g = (y * 255 / h + n) % 256,
                b = ((x / 37 + y / 29) % 2) ? 200 : 40;
      p.colors[static_cast<size_t>(y) * w + x] = r | (g << 8) | (b << 16);
    }
  }
  return p;
}

struct Bench {
  HeadlessServices services{1};
  std::unique_ptr<Session> s;
  std::filesystem::path out;

  explicit Bench(const std::string& photo, int genW = 640, int genH = 480,
                 bool photoShape = false) {
    const auto path = PhotoFolder() / photo;
    services.loader = [genW, genH](const std::string& p, int threads) {
      LoadResult r = LoadPictureFile(p, threads);
      if (!r.ok) r = {true, Generated(genW, genH), {}, {}, {}, {}};
      return r;
    };
    s = std::make_unique<Session>(services);
    StartUp(*s);
    out = std::filesystem::temp_directory_path() / "nubaros-bench";
    std::filesystem::create_directories(out);
    s->saveFolder = out;
    s->photoShape = photoShape;
    ChoosePicture(*s, path.parent_path().string(), path.filename().string());
  }
  ~Bench() { std::filesystem::remove_all(out); }
};

void RemoveSaved(const Bench& b) {
  for (const auto& e : std::filesystem::directory_iterator(b.out)) std::filesystem::remove(e);
}

// Times a command that saves a file, the file removed outside the timing.
void TimeSaves(benchmark::State& state, Bench& b, Outcome (*click)(Session&)) {
  for (auto _ : state) {
    click(*b.s);
    state.PauseTiming();
    RemoveSaved(b);
    state.ResumeTiming();
  }
}

// One untimed run first, for what a session pays once: the square's grids grow out of the
// 4:3 ones at its first render and every new page is touched. With a few iterations a
// repetition, that would otherwise weigh on one side only.
void WarmUp(Bench& b, Outcome (*click)(Session&)) {
  click(*b.s);
  RemoveSaved(b);
}

void BM_Command2(benchmark::State& state, const char* photo) {
  Bench b(photo);
  for (auto _ : state) {
    b.s->st.SourceLoaded = false;  // sample every time
    Command2Click(*b.s);
  }
}
BENCHMARK_CAPTURE(BM_Command2, photo_384x288, "bluebells.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command2, photo_4000x3000, "park_dogs.jpg")->Unit(benchmark::kMillisecond);

void BM_Command3(benchmark::State& state) {
  Bench b("dogs_tree.jpg");
  Command2Click(*b.s);
  for (auto _ : state) Command3Click(*b.s);
}
BENCHMARK(BM_Command3)->Unit(benchmark::kMillisecond);

void BM_Command4(benchmark::State& state) {
  Bench b("dogs_tree.jpg");
  for (auto _ : state) Command4Click(*b.s);
}
BENCHMARK(BM_Command4)->Unit(benchmark::kMillisecond);

void BM_Command6(benchmark::State& state) {
  Bench b("dogs_tree.jpg");
  Command2Click(*b.s);
  Command3Click(*b.s);
  TimeSaves(state, b, Command6Click);
}
BENCHMARK(BM_Command6)->Unit(benchmark::kMillisecond);

void BM_Command9(benchmark::State& state, const char* photo) {
  Bench b(photo, 4000, 3000);
  b.s->SetThreads(static_cast<int>(state.range(0)));
  Command2Click(*b.s);
  TimeSaves(state, b, Command9Click);
}
BENCHMARK_CAPTURE(BM_Command9, photo_1024x768, "dogs_tree.jpg")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command9, photo_4000x3000, "park_dogs.jpg")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// The full-size render at print widths, on the 12 MP photo, with the fine brush (0) and the pad
// brush (1).
void BM_Command9Width(benchmark::State& state) {
  Bench b("park_dogs.jpg", 4000, 3000);
  Command2Click(*b.s);
  b.s->renderWidth = static_cast<int>(state.range(0));
  b.s->SetThreads(static_cast<int>(state.range(1)));
  b.s->brush = state.range(2) != 0 ? Brush::kPad : Brush::kFine;
  TimeSaves(state, b, Command9Click);
}
BENCHMARK(BM_Command9Width)
    ->ArgsProduct({{2048, 4096}, {1, 2}, {0, 1}})
    ->ArgNames({"w", "threads", "pad"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The full-size render at 1024 of a 4:3 picture (0) and of a square one at its own shape (1),
// both of the same busy content at the same scale, on 1 and 2 threads: the square one has a third
// more area and strokes, and should cost no more than that. The 4:3 one at width 1182 (2) has the
// square's area and strokes too: what the square costs beyond it is the shape's own cost, the rest
// the size's.
void BM_Command9Square(benchmark::State& state) {
  const bool square = state.range(0) == 1;
  Bench b("square.generated", 1200, square ? 1200 : 900, square);
  if (state.range(0) == 2) b.s->renderWidth = 1182;
  b.s->SetThreads(static_cast<int>(state.range(1)));
  Command2Click(*b.s);
  WarmUp(b, Command9Click);
  TimeSaves(state, b, Command9Click);
}
BENCHMARK(BM_Command9Square)
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->ArgNames({"shape", "threads"})
    ->Unit(benchmark::kMillisecond);

// The full-size sampling without sums, as the full-size render makes it.
void Sample(Session& s, int n) {
  SampleSource(s.Picture1, s.st.ImageWidth, s.st.ImageHeight, s.Aspect(), n, s.st.Source(), nullptr,
               nullptr, s.Rows(0));
}

void BM_SampleSource(benchmark::State& state) {
  Bench b("park_dogs.jpg", 4000, 3000);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) Sample(*b.s, n);
}
BENCHMARK(BM_SampleSource)->Arg(516)->Arg(1028)->Unit(benchmark::kMillisecond);

void BM_MarkContours(benchmark::State& state) {
  Bench b("dogs_tree.jpg");
  Sample(*b.s, 1028);
  const int m = static_cast<int>(state.range(0));
  WorkState& st = b.s->st;
  for (auto _ : state) {
    MarkContours(st.Source(), 85, AreaOf(b.s->Aspect(), m), st.LineMask,
                 b.s->Rows(m == 511 ? 516 : 1023));
  }
}
BENCHMARK(BM_MarkContours)->Arg(511)->Arg(1023)->Unit(benchmark::kMillisecond);

void BM_FillBase(benchmark::State& state) {
  Bench b("dogs_tree.jpg");
  Sample(*b.s, 1028);
  b.s->Picture4.Resize(1028, 771);
  b.s->st.SurfaceFactorR = b.s->st.SurfaceFactorG = b.s->st.SurfaceFactorB = 2.5;
  const int m = static_cast<int>(state.range(0));
  const SurfaceSettings surface = ReadSurfaceSettings(b.s->panel, b.s->st);
  for (auto _ : state) {
    FillBase(b.s->st.Source(), surface, AreaOf(b.s->Aspect(), m), b.s->Picture4,
             b.s->Rows(m == 511 ? 516 : 1028));
  }
}
BENCHMARK(BM_FillBase)->Arg(511)->Arg(1023)->Unit(benchmark::kMillisecond);

// The strokes of a pad (512), a full-size render (1024) and a print (4096), on 1 or 2 threads,
// as the batch mode paints them (marks reported after each run of strokes), and at 1024 as the
// window does (every band stopping at each mark for a repaint).
void BM_PaintStrokes(benchmark::State& state) {
  Bench b("dogs_tree.jpg");
  b.services.watchesPainting = state.range(2) != 0;
  Command2Click(*b.s);
  const int w = static_cast<int>(state.range(0));
  b.s->SetThreads(static_cast<int>(state.range(1)));
  if (w > 512) {
    const GridSize grids = GridSizeFor(w, b.s->Aspect());
    b.s->st.GrowGrids(grids.width, grids.height);
    Sample(*b.s, w + 4);
    b.s->Picture4.Resize(w + 4, static_cast<float>(0.75 * (w + 4)));
  }
  b.s->st.SurfaceFactorR = b.s->st.SurfaceFactorG = b.s->st.SurfaceFactorB = 2.5;
  const SurfaceSettings surface = ReadSurfaceSettings(b.s->panel, b.s->st);
  for (auto _ : state) {
    PaintSessionStrokes(*b.s, surface, StrokeRules::SurfaceType, w, StrokesFor(w));
  }
}
BENCHMARK(BM_PaintStrokes)
    ->ArgsProduct({{512, 1024}, {1, 2}, {0}})
    ->ArgsProduct({{1024}, {2}, {1}})
    ->ArgNames({"w", "threads", "watched"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStrokes)
    ->ArgsProduct({{4096}, {1, 2}, {0}})
    ->ArgNames({"w", "threads", "watched"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The floor: 400,001 random strokes of the painter's sizes and shape (two blocks sharing the
// centre, wide and tall in turn), each line stopped by a line pixel, three doubles and one
// 32-bit pixel written per cell, and nothing else. At the square's shape (1) a third more
// strokes over a third more rows: what a stroke costs more there is the machine's price of the
// larger grids, with no rule of the painter in it.
void BM_BareRectangles(benchmark::State& state) {
  const bool square = state.range(0) == 1;
  const int kW = 1051, kH = square ? 1051 : 791, kPadW = 1028, kPadH = square ? 1028 : 771;
  const int rows = square ? 1000 : 750, last = square ? 533333 : 400000;
  std::vector<double> r(kW * kH), g(kW * kH), bl(kW * kH);
  std::vector<uint32_t> pix(kPadW * kPadH);
  std::vector<uint8_t> mask(kW * kH);
  std::mt19937_64 rng(3);
  for (auto& m : mask) m = (rng() % 50) == 0;
  std::uniform_real_distribution<double> u(0, 1);
  auto put = [&](int cx, int cy, double v) {
    const int at = cy * kW + cx;
    r[at] = v;
    g[at] = v;
    bl[at] = v;
    if (cx < kPadW && cy < kPadH) pix[cy * kPadW + cx] = static_cast<uint32_t>(v);
  };
  for (auto _ : state) {
    for (int k = 0; k <= last; ++k) {
      const int x = 16 + static_cast<int>(1000 * u(rng)), y = 16 + static_cast<int>(rows * u(rng));
      const int stage = k / (last / 100);
      const int L = stage == 0   ? 8
                    : stage == 1 ? 6
                    : stage < 4  ? 4
                    : stage < 6  ? 3
                    : stage < 16 ? 2
                                 : 1;
      const double v = static_cast<double>(k & 255);
      const bool wide = k % 2 == 0;
      for (int j = 0; j <= L; ++j) {
        for (int i = 0; i <= 2 * L; ++i) {
          const int fx = wide ? x + i : x + j, fy = wide ? y + j : y + i;
          if (mask[fy * kW + fx]) break;
          put(fx, fy, v + j);
          const int bx = wide ? x - i : x - j, by = wide ? y - j : y - i;
          if (mask[by * kW + bx]) break;
          put(bx, by, v + j);
        }
      }
    }
    benchmark::DoNotOptimize(pix.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareRectangles)->ArgName("shape")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CaptureSketchPad(benchmark::State& state) {
  Bench b("dogs_tree.jpg");
  Command2Click(*b.s);
  for (auto _ : state) CaptureSketchPad(*b.s);
}
BENCHMARK(BM_CaptureSketchPad)->Unit(benchmark::kMillisecond);

// A pad-size command after a line drawing and a surface, and its undo point, taken before
// it as the window takes it: the point should cost a small share of the command. With
// range(1), a 4096 render was made first, whose grids the session then holds.
Bench& PaintedSession(bool rendered) {
  static std::unique_ptr<Bench> painted[2];
  std::unique_ptr<Bench>& b = painted[rendered];
  if (!b) {
    b = std::make_unique<Bench>("dogs_tree.jpg");
    Command2Click(*b->s);
    Command3Click(*b->s);
    if (rendered) {
      b->s->renderWidth = 4096;
      WarmUp(*b, Command9Click);
    }
  }
  return *b;
}

void BM_PadCommand(benchmark::State& state) {
  const CommandDef& command = kCommands[state.range(0)];
  Bench& b = PaintedSession(state.range(1) != 0);
  state.SetLabel(command.step);
  for (auto _ : state) {
    command.click(*b.s);
    state.PauseTiming();
    RemoveSaved(b);
    state.ResumeTiming();
  }
}

void BM_UndoPoint(benchmark::State& state) {
  const CommandDef& command = kCommands[state.range(0)];
  Bench& b = PaintedSession(state.range(1) != 0);
  state.SetLabel(command.step);
  StepChanges changes = ChangesOf(command, *b.s);
  changes.sourceByPass =
      false;  // the point as copied before the step: BM_SaturationStep times the pass's
  size_t bytes = 0;
  for (auto _ : state) {
    UndoPoint point(*b.s, changes);
    bytes = point.Bytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// The saturation as the window takes it, its pass keeping the rows it changes for the point
// (range(0) 1), or alone: each time on the photo as sampled, brought back untimed.
void BM_SaturationStep(benchmark::State& state) {
  const CommandDef& command = CommandOf(CommandId::kSaturation);
  Bench& b = PaintedSession(false);
  const bool withPoint = state.range(0) != 0;
  StepChanges whole = ChangesOf(command);
  whole.sourceByPass = false;
  for (auto _ : state) {
    std::optional<UndoPoint> point;
    if (withPoint) {
      point.emplace(*b.s, ChangesOf(command, *b.s));
    } else {
      state.PauseTiming();
      point.emplace(*b.s, whole);
      state.ResumeTiming();
    }
    b.s->keepSource = point->Keeper();
    command.click(*b.s);
    b.s->keepSource = nullptr;
    point->Finish(*b.s);
    state.PauseTiming();
    point->Restore(*b.s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaturationStep)->ArgName("point")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each pad-size command by its index in kCommands; after no render, and after one at 4096.
void PadCommands(benchmark::internal::Benchmark* b) {
  for (int rendered : {0, 1}) {
    for (CommandId id : {CommandId::kLine, CommandId::kSurface, CommandId::kSaturation,
                         CommandId::kBlend, CommandId::kSave}) {
      b->Args({static_cast<int>(id), rendered});
    }
  }
  b->ArgNames({"command", "rendered"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PadCommand)->Apply(PadCommands);
BENCHMARK(BM_UndoPoint)->Apply(PadCommands);

// A photo's choice after a 4096 render: the grids zeroed and their grown blocks given back,
// which the arrow keys of the file list pay at every step.
void BM_ChoiceAfterRender(benchmark::State& state) {
  Bench b("dogs_tree.jpg");
  const auto path = PhotoFolder() / "dogs_tree.jpg";
  b.s->renderWidth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Command2Click(*b.s);
    WarmUp(b, Command9Click);
    state.ResumeTiming();
    ChoosePicture(*b.s, path.parent_path().string(), path.filename().string());
  }
}
BENCHMARK(BM_ChoiceAfterRender)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(3);

// The undo point of a photo's choice after a render of width range(0): every grid over the
// render's area, compressed from 64 MB on. MB is what it holds, raw MB what it would hold
// uncompressed (the 1 GiB budget refused the 8192 one before it was compressed).
void BM_ChoicePointAfterRender(benchmark::State& state) {
  Bench b("dogs_tree.jpg");
  b.s->renderWidth = static_cast<int>(state.range(0));
  Command2Click(*b.s);
  Command3Click(*b.s);
  Command9Click(*b.s);
  const StepChanges choice{kEveryGrid, true};
  size_t bytes = 0;
  std::clock_t cpu = 0;  // of every thread: the compressor's workers too
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    UndoPoint point(*b.s, choice);
    cpu += std::clock() - start;
    bytes = point.Bytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["process CPU s"] =
      static_cast<double>(cpu) / CLOCKS_PER_SEC / static_cast<double>(state.iterations());
  state.counters["raw MB"] = static_cast<double>(UndoPoint::Estimate(*b.s, choice)) / 1e6;
}
BENCHMARK(BM_ChoicePointAfterRender)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(8192)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace nb

BENCHMARK_MAIN();
