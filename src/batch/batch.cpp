// Placeholder until the batch mode is built.
#include "batch/batch.h"

#include <cstdio>

namespace nb {

int RunBatch(int, char**) {
  std::fputs("nubaros paint: not built yet\n", stderr);
  return 2;
}

}  // namespace nb
