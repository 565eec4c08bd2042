#include "lib/library.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "batch/options.h"
#include "core/session.h"
#include "output/test_files.h"
#include "settings/like.h"

namespace nb::test {
namespace {

namespace fs = std::filesystem;

// The nubaros program built beside the tests.
fs::path Program() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / "nubaros";
}

// Runs `nubaros paint ARGS` in `folder`; its exit status.
int Paint(const fs::path& folder, const std::string& args) {
  const std::string command = "cd '" + folder.string() + "' && '" + Program().string() +
                              "' paint -q --report report.json " + args + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PNG without a colour profile, 8 bits, RGB or RGBA.
bool WritePng(const fs::path& path, const std::vector<uint8_t>& pixels, int w, int h,
              int channels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

Save SaveOfBmp(const fs::path& path) {
  const Bmp bmp = ReadBmp(path);
  Save s{bmp.width, bmp.height, {}};
  for (uint32_t v : bmp.pixels) {
    s.rgb.push_back(static_cast<uint8_t>(v));
    s.rgb.push_back(static_cast<uint8_t>(v >> 8));
    s.rgb.push_back(static_cast<uint8_t>(v >> 16));
  }
  return s;
}

// The report without its time, which differs from run to run.
std::string Untimed(std::string report) {
  const size_t at = report.find("\"seconds\":");
  if (at == std::string::npos) return report;
  const size_t end = report.find_first_of(",}", at);
  return report.erase(at, end - at);
}

// The files a report line names as saved, in the order they were made (plain names only).
std::vector<std::string> SavedNames(const std::string& report) {
  std::vector<std::string> names;
  const size_t from = report.find("\"saved\":[");
  const size_t to = report.find(']', from);
  for (size_t at = report.find('"', from + 9); at < to; at = report.find('"', at + 1)) {
    const size_t end = report.find('"', at + 1);
    names.push_back(report.substr(at + 1, end - at - 1));
    at = end;
  }
  return names;
}

struct Painting {
  const char* name;
  int width, height, channels;
  std::vector<std::pair<std::string, const char*>> options;
  const char* args;  // the same options on the command line
};

// Each save of the library, from pixels and from the file, is the program's file, byte for byte.
TEST(Library, PaintsWhatTheProgramSaves) {
  const std::vector<Painting> paintings{
      {"rgb",
       120,
       90,
       3,
       {{"seed", "7"}, {"steps", "line,surface,save,auto,full"}, {"width", "600"}},
       "--seed 7 --steps line,surface,save,auto,full --width 600"},
      {"rgba", 100, 80, 4, {{"seed", "8"}, {"set", "HScroll3=90"}}, "--seed 8 --set HScroll3=90"},
      {"portrait",
       60,
       100,
       3,
       {{"seed", "9"},
        {"upright", nullptr},
        {"auto", nullptr},
        {"full-size", nullptr},
        {"width", "512"}},
       "--seed 9 --upright --auto --full-size --width 512"},
      {"tall", 50, 110, 3, {{"seed", "10"}, {"shape", "photo"}}, "--seed 10 --shape photo"},
  };
  for (const Painting& p : paintings) {
    SCOPED_TRACE(p.name);
    TempFolder folder;
    const std::vector<uint8_t> pixels = GeneratedPixels(p.width, p.height, p.channels);
    const fs::path photo = folder / (std::string(p.name) + ".png");
    ASSERT_TRUE(WritePng(photo, pixels, p.width, p.height, p.channels));
    ASSERT_EQ(Paint(folder.path(), std::string(p.args) + " " + photo.filename().string()), 0);

    OptionsPtr options = OptionsOf(p.options);
    ASSERT_TRUE(options);
    nubaros_result* fromPixels = nullptr;
    EXPECT_EQ(nubaros_paint_pixels(options.get(), pixels.data(), p.width, p.height,
                                   static_cast<size_t>(p.width) * p.channels, p.channels, nullptr,
                                   nullptr, &fromPixels),
              NUBAROS_OK);
    ResultPtr pixelResult(fromPixels);
    nubaros_result* fromFile = nullptr;
    const std::string photoName = photo.filename().string();
    const fs::path before = fs::current_path();
    fs::current_path(folder.path());  // the report names the photo as given
    EXPECT_EQ(nubaros_paint_file(options.get(), photoName.c_str(), nullptr, nullptr, &fromFile),
              NUBAROS_OK)
        << nubaros_result_error(fromFile);
    fs::current_path(before);
    ResultPtr fileResult(fromFile);

    const std::vector<uint8_t> report = ReadBytes(folder / "report.json");
    std::string line(report.begin(), report.end());
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::vector<Save> saved;
    for (const std::string& name : SavedNames(line)) saved.push_back(SaveOfBmp(folder / name));
    const std::vector<Save> fromLibrary = SavesOf(pixelResult.get());
    ASSERT_EQ(fromLibrary.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
      EXPECT_TRUE(fromLibrary[i] == saved[i]) << "save " << i;
    }
    EXPECT_TRUE(SavesOf(fileResult.get()) == fromLibrary);
    EXPECT_EQ(Untimed(nubaros_result_report(fileResult.get())), Untimed(line));
  }
}

// A stride longer than a row reads the rows where they are.
TEST(Library, ReadsRowsAtTheirStride) {
  const int w = 70, h = 50;
  const std::vector<uint8_t> packed = GeneratedPixels(w, h, 4);
  const size_t stride = w * 4 + 13;
  std::vector<uint8_t> padded(stride * h, 0xAB);
  for (int y = 0; y < h; ++y) {
    std::copy_n(&packed[static_cast<size_t>(y) * w * 4], w * 4, &padded[y * stride]);
  }
  OptionsPtr o = OptionsOf({{"seed", "3"}, {"steps", "line,save"}});
  nubaros_result *a = nullptr, *b = nullptr;
  ASSERT_EQ(nubaros_paint_pixels(o.get(), packed.data(), w, h, w * 4, 4, nullptr, nullptr, &a),
            NUBAROS_OK);
  ResultPtr ra(a);
  ASSERT_EQ(nubaros_paint_pixels(o.get(), padded.data(), w, h, stride, 4, nullptr, nullptr, &b),
            NUBAROS_OK);
  ResultPtr rb(b);
  ASSERT_EQ(nubaros_result_save_count(a), 1u);
  EXPECT_TRUE(SavesOf(a) == SavesOf(b));
  EXPECT_EQ(SavesOf(a)[0].width, 516);
  EXPECT_EQ(nubaros_result_seed(a), 3u);
}

// Refused as the command line refuses them, with the same words.
TEST(Library, RefusesOptionsAsTheProgramDoes) {
  struct Case {
    const char* name;
    const char* value;
  };
  const std::vector<Case> cases{
      {"colour", "red"},  {"seed", "x"},       {"seed", nullptr},        {"steps", "line,bogus"},
      {"steps", ""},      {"set", "Nope=1"},   {"set", "HScroll3=9999"}, {"width", "100"},
      {"shape", "round"}, {"threads", "0"},    {"upright", "yes"},       {"set", "Text1=a\nb"},
      {"--seed", "-1"},   {"auto=1", nullptr},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    SCOPED_TRACE(name);
    if (name.starts_with("--")) name = name.substr(2);
    const std::string arg = "--" + name + (c.value ? "=" + std::string(c.value) : "");
    // A missing value is the last argument's.
    const batch::ParseResult parsed = batch::ParseOptions(
        c.value ? std::vector<std::string>{arg, "photo.png"} : std::vector<std::string>{arg});
    ASSERT_EQ(parsed.action, batch::ParseResult::Action::kUsageError);
    OptionsPtr o(nubaros_options_new());
    EXPECT_EQ(nubaros_options_set(o.get(), c.name, c.value), NUBAROS_BAD_OPTION);
    EXPECT_EQ(nubaros_options_error(o.get()), parsed.error);
  }
}

// A refused option leaves those taken before it; options that write files are not the
// library's; --auto with --steps is refused at the painting, as the command line refuses it.
TEST(Library, KeepsTakenOptionsAndRefusesFileOptions) {
  OptionsPtr o = OptionsOf({{"seed", "5"}, {"steps", "line,save"}});
  EXPECT_EQ(nubaros_options_set(o.get(), "seed", "many"), NUBAROS_BAD_OPTION);
  EXPECT_EQ(nubaros_options_set(o.get(), "steps", "line,oops"), NUBAROS_BAD_OPTION);
  EXPECT_EQ(nubaros_options_set(o.get(), "", nullptr), NUBAROS_BAD_OPTION);
  EXPECT_EQ(nubaros_options_set(o.get(), "-j", "2"), NUBAROS_BAD_OPTION);
  for (const char* name : {"output", "format", "report", "jobs", "timelapse", "files-from"}) {
    EXPECT_EQ(nubaros_options_set(o.get(), name, "x"), NUBAROS_BAD_OPTION) << name;
    EXPECT_NE(std::string(nubaros_options_error(o.get())).find(name), std::string::npos);
  }
  const std::vector<uint8_t> px = GeneratedPixels(40, 30, 3);
  nubaros_result* r = nullptr;
  ASSERT_EQ(nubaros_paint_pixels(o.get(), px.data(), 40, 30, 120, 3, nullptr, nullptr, &r),
            NUBAROS_OK);
  ResultPtr kept(r);
  EXPECT_EQ(nubaros_result_seed(r), 5u);
  EXPECT_EQ(nubaros_result_save_count(r), 1u);

  ASSERT_EQ(nubaros_options_set(o.get(), "auto", nullptr), NUBAROS_OK);
  ASSERT_EQ(nubaros_paint_pixels(o.get(), px.data(), 40, 30, 120, 3, nullptr, nullptr, &r),
            NUBAROS_BAD_OPTION);
  ResultPtr refused(r);
  EXPECT_STREQ(nubaros_result_error(r), "--auto and --steps cannot be combined");
}

// Every option of the command line is either the library's or refused as one that changes no
// painting in memory: a new option must be sorted into one or the other.
TEST(Library, KnowsEveryOptionOfTheCommandLine) {
  const std::set<std::string> painting{"auto",  "full-size", "steps",  "set",  "width", "upright",
                                       "shape", "brush",     "preset", "like", "seed",  "threads"};
  for (const batch::OptionDef& option : batch::OptionTable()) {
    const std::string name = option.longName;
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    OptionsPtr o(nubaros_options_new());
    nubaros_options_set(o.get(), name.c_str(), *option.arg ? "x" : nullptr);
    const bool notOurs =
        std::string(nubaros_options_error(o.get()))
            .ends_with(" is not an option of a painting in memory: it changes no painting");
    EXPECT_EQ(!notOurs, painting.contains(name.substr(2)));
  }
}

// Bad arguments are a status and a reason, never a crash.
TEST(Library, RefusesBadArguments) {
  OptionsPtr o(nubaros_options_new());
  const std::vector<uint8_t> px = GeneratedPixels(8, 8, 4);
  struct Case {
    const char* what;
    const nubaros_options* options;
    const uint8_t* pixels;
    int width, height;
    size_t stride;
    int channels;
    nubaros_status status;
  };
  const std::vector<Case> cases{
      {"null options", nullptr, px.data(), 8, 8, 32, 4, NUBAROS_BAD_ARGUMENT},
      {"null pixels", o.get(), nullptr, 8, 8, 32, 4, NUBAROS_BAD_ARGUMENT},
      {"no width", o.get(), px.data(), 0, 8, 32, 4, NUBAROS_BAD_ARGUMENT},
      {"negative height", o.get(), px.data(), 8, -2, 32, 4, NUBAROS_BAD_ARGUMENT},
      {"short stride", o.get(), px.data(), 8, 8, 31, 4, NUBAROS_BAD_ARGUMENT},
      {"two channels", o.get(), px.data(), 8, 8, 32, 2, NUBAROS_BAD_ARGUMENT},
      // Refused from its size alone: the pixels are never read.
      {"too large", o.get(), px.data(), 20000, 20000, 80000, 4, NUBAROS_BAD_PICTURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nubaros_result* r = nullptr;
    EXPECT_EQ(nubaros_paint_pixels(c.options, c.pixels, c.width, c.height, c.stride, c.channels,
                                   nullptr, nullptr, &r),
              c.status);
    ResultPtr owned(r);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(nubaros_result_status(r), c.status);
    EXPECT_STRNE(nubaros_result_error(r), "");
    EXPECT_EQ(nubaros_result_save_count(r), 0u);
  }
  EXPECT_EQ(nubaros_paint_pixels(o.get(), px.data(), 8, 8, 32, 4, nullptr, nullptr, nullptr),
            NUBAROS_BAD_ARGUMENT);
  EXPECT_EQ(nubaros_options_set(nullptr, "seed", "1"), NUBAROS_BAD_ARGUMENT);
  EXPECT_EQ(nubaros_options_set(o.get(), nullptr, "1"), NUBAROS_BAD_ARGUMENT);
  const uint8_t* pixels = px.data();
  int w = 1, h = 1;
  EXPECT_EQ(nubaros_result_save(nullptr, 0, &pixels, &w, &h), NUBAROS_BAD_ARGUMENT);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(nubaros_result_message(nullptr, 0), nullptr);
  EXPECT_STREQ(nubaros_result_report(nullptr), "");
}

// A file that is no picture, and a step refused for want of a line drawing: the program's
// messages, and what was made.
TEST(Library, SaysWhyAPaintingFailed) {
  TempFolder folder;
  WriteText(folder / "notes.png", "not a picture");
  OptionsPtr o(nubaros_options_new());
  nubaros_result* r = nullptr;
  EXPECT_EQ(nubaros_paint_file(o.get(), (folder / "notes.png").c_str(), nullptr, nullptr, &r),
            NUBAROS_BAD_PICTURE);
  ResultPtr bad(r);
  EXPECT_TRUE(std::string(nubaros_result_error(r)).starts_with(kCannotRead));
  EXPECT_EQ(nubaros_paint_file(o.get(), (folder / "missing.png").c_str(), nullptr, nullptr, &r),
            NUBAROS_BAD_PICTURE);
  ResultPtr missing(r);

  OptionsPtr surfaceFirst = OptionsOf({{"seed", "1"}, {"steps", "surface,line,save"}});
  const std::vector<uint8_t> px = GeneratedPixels(40, 30, 3);
  EXPECT_EQ(
      nubaros_paint_pixels(surfaceFirst.get(), px.data(), 40, 30, 120, 3, nullptr, nullptr, &r),
      NUBAROS_INCOMPLETE);
  ResultPtr incomplete(r);
  ASSERT_GE(nubaros_result_message_count(r), 1u);
  EXPECT_STREQ(nubaros_result_message(r, 0), kLoadWithLines);
  EXPECT_EQ(nubaros_result_save_count(r), 1u);
  EXPECT_NE(std::string(nubaros_result_report(r)).find("\"ok\":false"), std::string::npos);
}

struct Watch {
  std::vector<std::pair<int64_t, int64_t>> calls;
  size_t stopAt = ~size_t{0};  // the call that asks to stop
};

int Watched(void* user, int64_t done, int64_t total) {
  auto* w = static_cast<Watch*>(user);
  w->calls.emplace_back(done, total);
  return w->calls.size() - 1 == w->stopAt ? 0 : 1;
}

// Progress goes from 0 to its total without going back; a stop ends the painting at once and
// keeps none of it.
TEST(Library, ReportsProgressAndStops) {
  OptionsPtr o = OptionsOf({{"seed", "2"}, {"steps", "line,save,surface,save"}});
  const std::vector<uint8_t> px = GeneratedPixels(80, 60, 3);
  Watch whole;
  nubaros_result* r = nullptr;
  ASSERT_EQ(nubaros_paint_pixels(o.get(), px.data(), 80, 60, 240, 3, Watched, &whole, &r),
            NUBAROS_OK);
  ResultPtr painted(r);
  ASSERT_GT(whole.calls.size(), 100u);
  EXPECT_EQ(whole.calls.front().first, 0);
  EXPECT_EQ(whole.calls.back().first, whole.calls.back().second);
  for (size_t i = 1; i < whole.calls.size(); ++i) {
    EXPECT_GE(whole.calls[i].first, whole.calls[i - 1].first);
    EXPECT_EQ(whole.calls[i].second, whole.calls[0].second);
  }
  // Stopped at the start, in the first step, and in the surface after the first save.
  for (size_t stopAt : {size_t{0}, size_t{5}, whole.calls.size() * 3 / 4}) {
    SCOPED_TRACE(stopAt);
    Watch w;
    w.stopAt = stopAt;
    EXPECT_EQ(nubaros_paint_pixels(o.get(), px.data(), 80, 60, 240, 3, Watched, &w, &r),
              NUBAROS_STOPPED);
    ResultPtr stopped(r);
    EXPECT_EQ(w.calls.size(), stopAt + 1);  // not asked again once told to stop
    EXPECT_EQ(nubaros_result_save_count(r), 0u);
    EXPECT_STREQ(nubaros_result_error(r), "stopped");
  }
}

TEST(Library, TellsItsVersionAndStatuses) {
  EXPECT_STREQ(nubaros_version(), settings::Version());
  for (int s = NUBAROS_OK; s <= NUBAROS_INTERNAL_ERROR; ++s) {
    EXPECT_STRNE(nubaros_status_text(static_cast<nubaros_status>(s)), "unknown status");
  }
}

}  // namespace
}  // namespace nb::test
