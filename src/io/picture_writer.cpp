/*
 * Hands the chosen writer the descriptor that WriteNewFile passes in, so a save encodes directly
 * into the new file.
 */
#include "io/picture_writer.h"

#include "output/new_file.h"

namespace nb {

Status WritePictureFile(const std::filesystem::path& path, const PictureWriter& writer,
                        const PixelRows& picture) {
  return WriteNewFile(path, [&](int fd) { return writer.Write(fd, picture); });
}

}  // namespace nb
