// The C face's options: the batch mode's, taken by their long names through its own parser.
#include "lib/options.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Options of the batch mode that change nothing in a painting returned in memory: where and how
// files are written, how many photos at once, what the terminal shows.
constexpr std::array<std::string_view, 15> kNotForMemory{
    "recursive", "files-from", "shard", "save-preset", "output", "format", "report", "jobs",
    "timelapse", "frames",     "fps",   "memory",      "quiet",  "help",   "version"};

}  // namespace

extern "C" {

nubaros_options* nubaros_options_new(void) {
  try {
    return new nubaros_options;
  } catch (...) {
    return nullptr;
  }
}

void nubaros_options_free(nubaros_options* options) { delete options; }

nubaros_status nubaros_options_set(nubaros_options* options, const char* name, const char* value) {
  if (!options) return NUBAROS_BAD_ARGUMENT;
  try {
    options->error.clear();
    if (!name) {
      options->error = "no option name (null)";
      return NUBAROS_BAD_ARGUMENT;
    }
    std::string_view bare(name);
    if (bare.starts_with("--")) bare.remove_prefix(2);
    const std::optional<std::string> given =
        value ? std::optional<std::string>(value) : std::nullopt;
    if (std::find(kNotForMemory.begin(), kNotForMemory.end(), bare) != kNotForMemory.end()) {
      options->error = "--" + std::string(bare) +
                       " is not an option of a painting in memory: it changes no painting";
      return NUBAROS_BAD_OPTION;
    }
    if (nb::Status s = options->setter.Set(std::string(bare), given); !s) {
      options->error = s.reason();
      return NUBAROS_BAD_OPTION;
    }
    return NUBAROS_OK;
  } catch (const std::bad_alloc&) {
    return NUBAROS_NO_MEMORY;
  } catch (...) {
    return NUBAROS_INTERNAL_ERROR;
  }
}

const char* nubaros_options_error(const nubaros_options* options) {
  return options ? options->error.c_str() : "no options (null)";
}

}  // extern "C"
