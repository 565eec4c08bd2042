#pragma once
// The photos of a run: folders listed, lists read with --files-from, and the share of a shard.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "core/status.h"

namespace nb::batch {

/// The message of a folder that cannot be listed; its path and the reason follow on the next
/// lines.
inline constexpr char kCannotReadFolder[] = "フォルダーを読み込めません";

/// A photo of the run.
struct Photo {
  std::string path;
  /// Where its paintings go under the output folder: with recursion, the folders between the
  /// folder given and the photo ("2024/summer"); empty for the output folder itself.
  std::string subfolder;
  /// A folder that could not be listed stands in the run as a photo that fails with this.
  std::string refusal;
};

/// The photos the names given stand for, and what was passed over.
struct FoundPhotos {
  std::vector<Photo> photos;
  size_t folders = 0;      // names given that are folders
  size_t listed = 0;       // photos found in them
  size_t paintings = 0;    // files this program saved, skipped
  size_t subfolders = 0;   // not entered, without recursion
  size_t folderLinks = 0;  // links to folders, not followed
};

/// The photos of the names given, in their order. A name that is a folder (or a link to one)
/// stands for the pictures directly in it, JPEG, PNG and BMP told by their first bytes,
/// in byte order of their names; with `recursive`, its subfolders' pictures come in that
/// order too, keeping their folders as Photo::subfolder. Links to files are followed, links
/// to folders are not. A file that cannot be opened or read is kept, so that painting it says
/// why; other files are passed over, and so are paintings this program saved: PNGs carrying
/// its entries, and BMPs and PNGs named as it names its saves. Any other name is kept as it is.
FoundPhotos FindPhotos(std::vector<std::string> names, bool recursive);

/// The names in a list. Line mode: one per line, empty lines skipped, a CR before a line end
/// dropped; a NUL byte is refused (such a list wants nulSeparated). NUL-separated: every byte
/// but NUL belongs to a name; an empty name is refused, unless it is the list's only entry (a
/// list of no names). Either way a name longer than PATH_MAX - 1 bytes is refused.
Result<std::vector<std::string>> ParsePhotoList(std::string_view bytes, bool nulSeparated);

/// The list in a file, or on standard input for "-"; a failure names the file and the reason.
Result<std::vector<std::string>> ReadPhotoList(const std::string& path, bool nulSeparated);

/// 64-bit FNV-1a of the bytes.
uint64_t Fnv1a64(std::string_view bytes);

/// What decides where a photo's paintings are numbered: its subfolder and its saved name's head
/// ("2024/a" for photos/2024/a.jpg with recursion, "a" for a.jpg). Photos sharing it compete
/// for the same names.
std::string SaveKey(const Photo& photo);

/// Makes the subfolder (Photo::subfolder) inside the output folder, each level a new folder
/// or an existing one, never a link; fails with a reason.
Status MakeSubfolder(const std::string& outputDir, const std::string& subfolder);

/// Whether a photo belongs to the shard: FNV-1a of its SaveKey, modulo the shard count, is the
/// shard's index - 1. Photos sharing a key share a shard, so the shards never race for a name.
bool InShard(const Photo& photo, const Shard& shard);

}  // namespace nb::batch
