#pragma once
// What an options object of the C interface holds.
#include <string>

#include "batch/options.h"
#include "nubaros/nubaros.h"

struct nubaros_options {
  nb::batch::OptionSetter setter;
  std::string error;  // why the last option was refused
};
