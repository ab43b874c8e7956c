#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/resources/ImageLib.h"

namespace KernelLibrary {

// The player's own card sets: a folder of face pictures (PNG or JPEG), an
// optional "back.png" or "back.jpg" and an optional "set.xml"
// (<cardset name="..." author="..."/>). Every file is read with the limits of
// the game's own data: regular files only (no link followed), bounded sizes,
// pictures refused by their header before anything large is allocated.

inline constexpr size_t kMinCardSetFaces = 10;
// More faces than this are not read (the first ones by file name are).
inline constexpr size_t kMaxCardSetFaces = 60;
// A folder is looked through up to this many entries.
inline constexpr size_t kMaxCardSetEntries = 1000;
inline constexpr size_t kMaxSetInfoBytes = 64 * 1024;
// A set's name is cut to this many characters.
inline constexpr size_t kMaxCardSetName = 24;
// Every picture is made into a card of this size (the built-in cards' size).
inline constexpr int kCardPictureSize = 96;
// The size a set's pictures are decoded to and kept at in the cache: the
// largest card's (the journey's big cards); the classic card is made from it.
inline constexpr int kCardSourceSize = 256;
// At start each card root is listed up to this many folders, all roots
// together for at most kCardListingBudget.
inline constexpr size_t kMaxCardSetFolders = 400;
inline constexpr std::chrono::milliseconds kCardListingBudget{1000};

// One file of a set's folder: its name and bytes, or why it could not be read.
struct CardSetFile {
    std::string name;
    std::optional<std::vector<uint8_t>> bytes;
    std::string error;
};

// 0xAARRGGBB pixels, rows from the top.
struct CardPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct CardSetContent {
    std::string name;                // from set.xml, else the folder's name
    std::string author;              // from set.xml; may be empty
    std::vector<CardPicture> faces;  // in the order of their file names
    std::optional<CardPicture> back;
};

// A set, or the one reason it cannot be used ("<file>: <why>" or "<why>").
// A picture that cannot be read is left out ("<file>: <why>" in dropped);
// the set plays on while kMinCardSetFaces faces are left.
struct CardSetRead {
    std::optional<CardSetContent> set;
    std::string problem;
    std::vector<std::string> dropped;
};

// A file of a set's folder as listed: its name, size and time, no byte read.
struct CardSetEntry {
    std::string name;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds of the file's time
    bool operator==(const CardSetEntry&) const = default;
};

// A set's folder as start-up sees it: names only (and set.xml, which is
// small), its faces by name. A non-empty problem refuses the folder.
struct CardSetListing {
    std::string folder;  // as given, with a trailing '/'
    std::string name;    // from set.xml, else the folder's name
    std::string author;
    std::vector<CardSetEntry> faces;  // at most kMaxCardSetFaces
    std::optional<CardSetEntry> back;
    std::string problem;
    // A digest of the names, sizes and times of the pictures.
    uint64_t Digest() const;
};
CardSetListing ListCardSet(const std::string& folder);

// A picture file's bytes decoded to fit side x side (scaled while decoding),
// or nullopt with `why`. A JPEG libjpeg had to make up data for is damaged,
// as a cut-off file is. `stop` ends the decode early (no picture, no why).
std::optional<ImageLib::Image> MakeCardSource(const std::vector<uint8_t>& bytes, int side,
                                              const std::atomic<bool>* stop, std::string* why);
// The classic card made from a decoded picture (of any size).
CardPicture CardFromSource(const ImageLib::Image& picture);
// The reason a set with only `readable` faces left is refused, naming the
// first picture left out.
std::string TooFewReadable(size_t readable, const std::vector<std::string>& dropped);
// A picture file of a set read whole, within the limit of picture files.
std::optional<std::vector<uint8_t>> ReadCardSetPicture(const std::string& path, std::string* why);

// A picture file's bytes made into a card: scaled with area averaging to fit
// the card's face, keeping its shape, letter-boxed on the card's colour, on
// a rounded card. Nullopt, with `why` filled, when it is no picture we read.
std::optional<CardPicture> MakeCardPicture(const std::vector<uint8_t>& bytes, std::string* why);

// The set the files of a folder named `folderName` make (the reader without
// the file system: what the fuzzer feeds). A file that is not a picture or
// set.xml is ignored; a picture that cannot be read is left out, and the set
// is refused when fewer than kMinCardSetFaces faces are left.
CardSetRead BuildCardSet(const std::vector<CardSetFile>& files, const std::string& folderName);

// Reads the set in `folder` whole. A link, or a folder that cannot be
// listed, is refused with the reason.
CardSetRead ReadCardSetFolder(const std::string& folder);

// The folders (with a trailing '/') below which the player's sets are found:
// "cards/" in the per-user data folder, then "cards/" beside the game. Each
// set folder in them, by name; links are skipped. At most kMaxCardSetFolders
// a root; `cut`, when given, tells whether some were left out.
std::vector<std::string> ListCardSetFolders(const std::vector<std::string>& roots,
                                            bool* cut = nullptr);
std::vector<std::string> CardSetRoots();
// Where the decoded pictures of the player's sets are kept (per user).
std::string CardCacheFolder();

}  // namespace KernelLibrary
