#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace KernelLibrary {

// What a card set folder holds, in short: a demo keeps it to tell whether a
// replay finds the pictures it was recorded with.
struct CardSetDigest {
    size_t files = 0;    // regular files directly in the folder
    uint64_t bytes = 0;  // their sizes together
    uint64_t hash = 0;   // of their names, sizes and bytes, by name
    bool operator==(const CardSetDigest&) const = default;
    // "12 files, 3456789 bytes, 0123456789abcdef".
    std::string Text() const;
};

// At most this many files of a folder count (the first ones by name).
inline constexpr size_t kMaxDigestFiles = 4096;

// The digest of `folder`: every regular file directly in it, by name (links
// and other entries are left out), read in pieces of bounded size. Nothing
// when the folder cannot be listed (gone, or not a folder) or a file cannot
// be read.
std::optional<CardSetDigest> DigestCardSetFolder(const std::string& folder);

}  // namespace KernelLibrary
