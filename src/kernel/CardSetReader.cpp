#include "kernel/CardSetReader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "common/Catalogue.h"
#include "framework/platform/Files.h"
#include "framework/platform/Paths.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/ImageScale.h"
#include "framework/resources/XmlReader.h"

namespace KernelLibrary {
namespace {

namespace fs = std::filesystem;
using CommonLibrary::Format;
using CommonLibrary::Tr;

// The card: a rounded cream face with a soft rim, the picture inside a margin.
constexpr uint32_t kCardColour = 0xFFF8F1E4;
constexpr uint32_t kRimColour = 0xFF8C7A5E;
constexpr double kFaceInset = 2;    // the face's edge from the picture's edge
constexpr double kFaceRadius = 12;  // its corners
constexpr double kRimWidth = 2;
constexpr int kPictureInset = 8;  // the picture's box from the picture's edge

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsPictureName(const std::string& name) {
    const std::string lower = Lower(name);
    return EndsWith(lower, ".png") || EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg");
}

bool IsBackName(const std::string& name) {
    const std::string lower = Lower(name);
    return lower == "back.png" || lower == "back.jpg" || lower == "back.jpeg";
}

// Printable ASCII only (what the game's fonts draw), blanks trimmed, cut short.
std::string CleanName(const std::string& text) {
    std::string clean;
    for (const char c : text) {
        if (c >= 32 && c <= 126) {
            clean.push_back(c);
        }
    }
    const size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);
    return clean.substr(0, kMaxCardSetName);
}

// How much of the pixel at (x, y) the rounded rectangle (inset, radius) covers, 0 to 1.
double Coverage(int x, int y, double inset, double radius, double size) {
    constexpr int kSamples = 4;
    int inside = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const double px = x + (sx + 0.5) / kSamples;
            const double py = y + (sy + 0.5) / kSamples;
            const double lo = inset + radius;
            const double hi = size - inset - radius;
            const double cx = std::clamp(px, lo, hi);
            const double cy = std::clamp(py, lo, hi);
            const bool inBox =
                px >= inset && px <= size - inset && py >= inset && py <= size - inset;
            if (inBox && (px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius) {
                ++inside;
            }
        }
    }
    return static_cast<double>(inside) / (kSamples * kSamples);
}

uint32_t Over(uint32_t top, uint32_t below) {
    const uint32_t a = top >> 24;
    auto mix = [&](int shift) {
        const uint32_t t = (top >> shift) & 0xFF;
        const uint32_t b = (below >> shift) & 0xFF;
        return ((t * a + b * (255 - a) + 127) / 255) << shift;
    };
    return (below & 0xFF000000) | mix(16) | mix(8) | mix(0);
}

uint32_t WithAlpha(uint32_t colour, double alpha) {
    const auto a = static_cast<uint32_t>(std::lround(alpha * 255));
    return (a << 24) | (colour & 0x00FFFFFF);
}

// The size a PNG's header declares, when the bytes are a PNG.
std::optional<std::pair<uint32_t, uint32_t>> PngSize(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 24 || bytes[0] != 0x89 || bytes[1] != 'P') {
        return std::nullopt;
    }
    auto u32 = [&](size_t at) {
        return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
               (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
    };
    return std::make_pair(u32(16), u32(20));
}

// The empty card: the rim's colour on the whole rounded shape, the card's
// colour inside it. Made once.
const std::vector<uint32_t>& EmptyCard() {
    static const std::vector<uint32_t> pixels = [] {
        constexpr int size = kCardPictureSize;
        std::vector<uint32_t> card(static_cast<size_t>(size) * size, 0);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double outer = Coverage(x, y, kFaceInset, kFaceRadius, size);
                const double inner =
                    Coverage(x, y, kFaceInset + kRimWidth, kFaceRadius - kRimWidth, size);
                const uint32_t face = Over(WithAlpha(kCardColour, inner), kRimColour | 0xFF000000);
                card[static_cast<size_t>(y) * size + x] = WithAlpha(face, outer);
            }
        }
        return card;
    }();
    return pixels;
}

CardPicture ToCard(const ImageLib::Image& picture) {
    constexpr int size = kCardPictureSize;
    CardPicture card{size, size, EmptyCard()};
    // The picture, its shape kept, centred in the box inside the margin.
    const int box = size - 2 * kPictureInset;
    int fitWidth = 0;
    int fitHeight = 0;
    ImageLib::FitSize(picture.GetWidth(), picture.GetHeight(), box, box, &fitWidth, &fitHeight);
    const ImageLib::Image scaled = ImageLib::Resample(picture, fitWidth, fitHeight);
    const int left = kPictureInset + (box - fitWidth) / 2;
    const int top = kPictureInset + (box - fitHeight) / 2;
    for (int y = 0; y < scaled.GetHeight(); ++y) {
        for (int x = 0; x < scaled.GetWidth(); ++x) {
            uint32_t& target = card.pixels[static_cast<size_t>(top + y) * size + left + x];
            target = Over(scaled.GetBits()[static_cast<size_t>(y) * scaled.GetWidth() + x], target);
        }
    }
    return card;
}

}  // namespace

namespace {

// The folder without trailing '/' (which would look through a link), or the
// reason it is not a set's folder.
std::optional<std::string> SetFolderPath(const std::string& folder, std::string* problem) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) {
        *problem = Tr("the folder does not exist");
    } else if (fs::is_symlink(status)) {
        *problem = Tr("the folder is a link, which the game does not follow");
    } else if (!fs::is_directory(status)) {
        *problem = Tr("it is not a folder");
    } else {
        return path;
    }
    return std::nullopt;
}

// The name and author in set.xml's bytes, over `name` when it gives one.
void ReadSetInfo(const std::vector<uint8_t>& bytes, const std::string& fileName, std::string* name,
                 std::string* author) {
    Brisk::XmlReader xml;
    xml.OpenText(std::string(bytes.begin(), bytes.end()), fileName);
    Brisk::XmlNode node;
    while (xml.NextNode(&node)) {
        if (node.type != Brisk::XmlNode::Type::Element || Lower(node.name) != "cardset") {
            continue;
        }
        if (const std::string* given = node.Find("name"); given && !CleanName(*given).empty()) {
            *name = CleanName(*given);
        }
        if (const std::string* by = node.Find("author")) {
            *author = CleanName(*by);
        }
        break;
    }
}

uint64_t Mix(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;  // FNV-1a
    }
    return hash;
}

}  // namespace

std::string TooFewReadable(size_t readable, const std::vector<std::string>& dropped) {
    const std::string left =
        Format(Tr("only {n} face pictures are left; a set needs at least {least}"),
               {{"n", std::to_string(readable)}, {"least", std::to_string(kMinCardSetFaces)}});
    return dropped.empty() ? left : dropped.front() + "; " + left;
}

std::optional<ImageLib::Image> MakeCardSource(const std::vector<uint8_t>& bytes, int side,
                                              const std::atomic<bool>* stop, std::string* why) {
    if (const auto declared = PngSize(bytes);
        declared && !ImageLib::SizeAllowed(declared->first, declared->second)) {
        *why = Format(Tr("the picture is too large ({width} x {height} pixels)"),
                      {{"width", std::to_string(declared->first)},
                       {"height", std::to_string(declared->second)}});
        return std::nullopt;
    }
    ImageLib::ScaledPicture decoded =
        ImageLib::DecodeScaled(bytes.data(), bytes.size(), side, side, stop);
    if (decoded.stopped) {
        why->clear();
        return std::nullopt;
    }
    if (decoded.image == nullptr || decoded.damaged || decoded.image->GetWidth() <= 0 ||
        decoded.image->GetHeight() <= 0) {
        *why =
            Tr("it is not a PNG or JPEG picture that can be read (damaged, cut off or too large)");
        return std::nullopt;
    }
    return std::move(*decoded.image);
}

CardPicture CardFromSource(const ImageLib::Image& picture) {
    return ToCard(picture);
}

std::optional<CardPicture> MakeCardPicture(const std::vector<uint8_t>& bytes, std::string* why) {
    // Straight to the card's picture box: one area average from the file's pixels.
    std::optional<ImageLib::Image> source =
        MakeCardSource(bytes, kCardPictureSize - 2 * kPictureInset, nullptr, why);
    if (!source) {
        return std::nullopt;
    }
    return ToCard(*source);
}

std::optional<std::vector<uint8_t>> ReadCardSetPicture(const std::string& path, std::string* why) {
    std::optional<std::vector<uint8_t>> bytes =
        Brisk::Platform::ReadRegularFile(path, ImageLib::kMaxImageFileBytes + 1, why);
    if (why->starts_with(path + ": ")) {
        why->erase(0, path.size() + 2);  // the set's message names the file
    }
    if (bytes && bytes->size() > ImageLib::kMaxImageFileBytes) {
        bytes.reset();
        *why = Format(Tr("it is larger than the {size} KiB allowed"),
                      {{"size", std::to_string(ImageLib::kMaxImageFileBytes >> 10)}});
    }
    return bytes;
}

CardSetRead BuildCardSet(const std::vector<CardSetFile>& files, const std::string& folderName) {
    CardSetRead result;
    CardSetContent set;
    set.name = CleanName(folderName);
    std::vector<const CardSetFile*> faces;
    const CardSetFile* back = nullptr;
    const CardSetFile* info = nullptr;
    for (const CardSetFile& file : files) {
        if (Lower(file.name) == "set.xml") {
            info = &file;
        } else if (IsBackName(file.name)) {
            back = back == nullptr ? &file : back;
        } else if (IsPictureName(file.name)) {
            faces.push_back(&file);
        }
    }
    std::sort(faces.begin(), faces.end(),
              [](const CardSetFile* a, const CardSetFile* b) { return a->name < b->name; });
    if (faces.size() > kMaxCardSetFaces) {
        faces.resize(kMaxCardSetFaces);
    }
    if (faces.size() < kMinCardSetFaces) {
        result.problem = Format(
            Tr("it holds {n} face pictures; a set needs at least {least}"),
            {{"n", std::to_string(faces.size())}, {"least", std::to_string(kMinCardSetFaces)}});
        return result;
    }
    auto readPicture = [&](const CardSetFile& file) -> std::optional<CardPicture> {
        std::string why = file.error;
        std::optional<CardPicture> picture;
        if (file.bytes) {
            picture = MakeCardPicture(*file.bytes, &why);
        }
        if (!picture) {
            result.dropped.push_back(Format(
                Tr("{file}: {why}"),
                {{"file", file.name}, {"why", why.empty() ? Tr("it cannot be read") : why}}));
        }
        return picture;
    };
    for (const CardSetFile* face : faces) {
        if (std::optional<CardPicture> picture = readPicture(*face)) {
            set.faces.push_back(std::move(*picture));
        }
    }
    if (set.faces.size() < kMinCardSetFaces) {
        result.problem = TooFewReadable(set.faces.size(), result.dropped);
        return result;
    }
    if (back != nullptr) {
        set.back = readPicture(*back);  // without it the game's own back
    }
    if (info != nullptr && info->bytes) {
        ReadSetInfo(*info->bytes, info->name, &set.name, &set.author);
    }
    if (set.name.empty()) {
        set.name = "?";
    }
    result.set = std::move(set);
    return result;
}

uint64_t CardSetListing::Digest() const {
    uint64_t hash = 0xCBF29CE484222325ull;
    auto add = [&](const CardSetEntry& entry) {
        hash = Mix(hash, entry.name.data(), entry.name.size() + 1);
        hash = Mix(hash, &entry.size, sizeof entry.size);
        hash = Mix(hash, &entry.modified, sizeof entry.modified);
    };
    for (const CardSetEntry& face : faces) {
        add(face);
    }
    if (back) {
        hash = Mix(hash, "back", 4);
        add(*back);
    }
    return hash;
}

CardSetListing ListCardSet(const std::string& folder) {
    CardSetListing listing;
    listing.folder = folder;
    if (listing.folder.empty() || listing.folder.back() != '/') {
        listing.folder += '/';
    }
    const std::optional<std::string> path = SetFolderPath(folder, &listing.problem);
    if (!path) {
        return listing;
    }
    listing.name = CleanName(fs::path(*path).filename().string());
    std::error_code ec;
    size_t entries = 0;
    std::optional<std::string> info;
    for (fs::directory_iterator it(*path, ec), end; !ec && it != end; it.increment(ec)) {
        if (++entries > kMaxCardSetEntries) {
            break;
        }
        const std::string name = it->path().filename().string();
        const std::string lower = Lower(name);
        if (lower == "set.xml") {
            info = name;
            continue;
        }
        if (!IsPictureName(name)) {
            continue;
        }
        // Size and time without following a link; a link is listed and
        // refused when it is read, with its reason.
        CardSetEntry entry{name, 0, 0};
        std::error_code statusError;
        if (fs::is_regular_file(it->symlink_status(statusError)) && !statusError) {
            entry.size = it->file_size(statusError);
            entry.modified =
                static_cast<int64_t>(it->last_write_time(statusError).time_since_epoch().count());
        }
        if (IsBackName(name)) {
            if (!listing.back || name < listing.back->name) {
                listing.back = entry;
            }
        } else {
            listing.faces.push_back(std::move(entry));
        }
    }
    if (ec) {
        listing.problem = Format(Tr("the folder cannot be read: {why}"), {{"why", ec.message()}});
        return listing;
    }
    std::sort(listing.faces.begin(), listing.faces.end(),
              [](const CardSetEntry& a, const CardSetEntry& b) { return a.name < b.name; });
    if (listing.faces.size() > kMaxCardSetFaces) {
        listing.faces.resize(kMaxCardSetFaces);
    }
    if (listing.faces.size() < kMinCardSetFaces) {
        listing.problem = Format(Tr("it holds {n} face pictures; a set needs at least {least}"),
                                 {{"n", std::to_string(listing.faces.size())},
                                  {"least", std::to_string(kMinCardSetFaces)}});
        return listing;
    }
    if (info) {
        std::string ignored;
        if (const auto bytes =
                Brisk::Platform::ReadRegularFile(*path + "/" + *info, kMaxSetInfoBytes, &ignored)) {
            ReadSetInfo(*bytes, *info, &listing.name, &listing.author);
        }
    }
    if (listing.name.empty()) {
        listing.name = "?";
    }
    return listing;
}

CardSetRead ReadCardSetFolder(const std::string& folder) {
    CardSetRead refused;
    const std::optional<std::string> found = SetFolderPath(folder, &refused.problem);
    if (!found) {
        return refused;
    }
    const std::string& path = *found;
    std::vector<CardSetFile> files;
    size_t entries = 0;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (++entries > kMaxCardSetEntries) {
            break;
        }
        const std::string name = it->path().filename().string();
        const bool info = Lower(name) == "set.xml";
        if (!info && !IsPictureName(name)) {
            continue;
        }
        CardSetFile file;
        file.name = name;
        const std::string filePath = path + "/" + name;
        if (info) {
            file.bytes = Brisk::Platform::ReadRegularFile(filePath, kMaxSetInfoBytes, &file.error);
            if (!file.bytes) {
                continue;  // a set without its name still plays
            }
        } else {
            file.bytes = ReadCardSetPicture(filePath, &file.error);
        }
        files.push_back(std::move(file));
    }
    if (ec) {
        refused.problem = Format(Tr("the folder cannot be read: {why}"), {{"why", ec.message()}});
        return refused;
    }
    return BuildCardSet(files, fs::path(path).filename().string());
}

std::vector<std::string> CardSetRoots() {
    return {Brisk::Platform::DataHome() + "Vornique/cards/", "cards/"};
}

std::string CardCacheFolder() {
    return Brisk::Platform::DataHome() + "Vornique/cardcache/";
}

std::vector<std::string> ListCardSetFolders(const std::vector<std::string>& roots, bool* cut) {
    std::vector<std::string> folders;
    for (const std::string& root : roots) {
        std::vector<std::string> here;
        std::error_code ec;
        size_t entries = 0;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (++entries > kMaxCardSetEntries || here.size() >= kMaxCardSetFolders) {
                if (cut != nullptr) {
                    *cut = true;
                }
                break;
            }
            std::error_code statusError;
            const fs::file_status status = it->symlink_status(statusError);
            if (!statusError && fs::is_directory(status) && !fs::is_symlink(status)) {
                here.push_back(root + it->path().filename().string() + "/");
            }
        }
        std::sort(here.begin(), here.end());
        folders.insert(folders.end(), here.begin(), here.end());
    }
    return folders;
}

}  // namespace KernelLibrary
