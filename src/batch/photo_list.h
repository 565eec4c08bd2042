#pragma once
// The photos of a run: lists read with --files-from, and the share of a shard.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "core/status.h"

namespace nb::batch {

/// The names in a list. Line mode: one per line, empty lines skipped, a CR before a line end
/// dropped; a NUL byte is refused (such a list wants nulSeparated). NUL-separated: every byte
/// but NUL belongs to a name; an empty name is refused, unless it is the list's only entry (a
/// list of no names). Either way a name longer than PATH_MAX - 1 bytes is refused.
Result<std::vector<std::string>> ParsePhotoList(std::string_view bytes, bool nulSeparated);

/// The list in a file, or on standard input for "-"; a failure names the file and the reason.
Result<std::vector<std::string>> ReadPhotoList(const std::string& path, bool nulSeparated);

/// 64-bit FNV-1a of the bytes.
uint64_t Fnv1a64(std::string_view bytes);

/// Whether a photo belongs to the shard: FNV-1a of its saved name's head, modulo the shard
/// count, is the shard's index - 1. Photos sharing a head share a shard, so the shards never
/// race for a name.
bool InShard(const std::string& photo, const Shard& shard);

}  // namespace nb::batch
