// The C interface's options from any bytes: one option a line, NAME=VALUE or a flag's NAME.
// Whatever the library takes, the command line takes; what it refuses, the command line refuses
// with the same words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "fuzz_check.h"
#include "nubaros/nubaros.h"

namespace {

struct Option {
  std::string name;
  bool hasValue = false;
  std::string value;
};

std::vector<Option> Lines(std::string_view bytes) {
  std::vector<Option> options;
  while (!bytes.empty() && options.size() < 64) {
    const size_t end = bytes.find_first_of(std::string_view("\n\0", 2));
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    Option o;
    const size_t eq = line.find('=');
    o.name = std::string(line.substr(0, eq));
    if (eq != std::string_view::npos) {
      o.hasValue = true;
      o.value = std::string(line.substr(eq + 1));
    }
    options.push_back(std::move(o));
  }
  return options;
}

// The batch mode's own refusal of options that write files or show things.
bool LibraryRefusesAlone(const std::string& error) {
  return error.find(" is not an option of a painting in memory") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nubaros_options* all = nubaros_options_new();
  NB_FUZZ_CHECK(all != nullptr);
  for (const Option& o : Lines(std::string_view(reinterpret_cast<const char*>(data), size))) {
    const char* value = o.hasValue ? o.value.c_str() : nullptr;
    const nubaros_status status = nubaros_options_set(all, o.name.c_str(), value);
    const std::string error = nubaros_options_error(all);
    NB_FUZZ_CHECK(status == NUBAROS_OK || status == NUBAROS_BAD_OPTION);
    NB_FUZZ_CHECK((status == NUBAROS_OK) == error.empty());

    // Alone, on fresh options, against the command line.
    nubaros_options* fresh = nubaros_options_new();
    const nubaros_status alone = nubaros_options_set(fresh, o.name.c_str(), value);
    const std::string aloneError = nubaros_options_error(fresh);
    nubaros_options_free(fresh);
    std::string_view bare = o.name;
    if (bare.starts_with("--")) bare.remove_prefix(2);
    if (bare.empty()) continue;
    const std::string arg = "--" + std::string(bare) + (o.hasValue ? "=" + o.value : "");
    if (alone == NUBAROS_OK) {
      const nb::batch::ParseResult parsed = nb::batch::ParseOptions({arg, "photo.jpg"});
      NB_FUZZ_CHECK(parsed.action == nb::batch::ParseResult::Action::kRun);
    } else if (!LibraryRefusesAlone(aloneError)) {
      // A value not given is the last argument's.
      const nb::batch::ParseResult parsed = nb::batch::ParseOptions(
          o.hasValue ? std::vector<std::string>{arg, "photo.jpg"} : std::vector<std::string>{arg});
      NB_FUZZ_CHECK(parsed.action == nb::batch::ParseResult::Action::kUsageError);
      NB_FUZZ_CHECK(parsed.error == aloneError);
    }
  }
  nubaros_options_free(all);
  return 0;
}
