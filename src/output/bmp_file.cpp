// Placeholder until this command is built; it only reports that.
#include "output/bmp_file.h"

namespace nb {
bool WriteBmpFile(const std::filesystem::path&, const uint32_t*, int, int, std::string*) {
  return false;
}
}  // namespace nb
