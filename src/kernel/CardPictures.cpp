#include "kernel/CardPictures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/Catalogue.h"
#include "framework/platform/Files.h"
#include "framework/resources/ImageScale.h"

namespace KernelLibrary {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'V', 'Q', 'C', 'P'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeader = 4 + 1 + 2 + 2;
constexpr size_t kMaxCheckBytes = 256 * 1024;

uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
    return hash;
}

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Writes `bytes` under a temporary name and renames it into place: a reader
// sees the old file or the new one. A cache needs no flush to the disk.
void WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            fs::remove(temporary, ec);
            return;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
    }
}

std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// A picture of the set decoded to kCardSourceSize: from the cache, else
// from its file (then kept in the cache). Nullopt with `why`, or without it
// when stopped.
std::optional<ImageLib::Image> Source(const CardPictureCache& cache, const CardSetListing& listing,
                                      const CardSetEntry& entry, const std::atomic<bool>* stop,
                                      std::string* why, bool* decoded) {
    if (std::optional<ImageLib::Image> kept = cache.Find(listing.folder, entry)) {
        return kept;
    }
    *decoded = true;
    std::optional<std::vector<uint8_t>> bytes =
        ReadCardSetPicture(listing.folder + entry.name, why);
    if (!bytes) {
        if (why->empty()) {
            *why = CommonLibrary::Tr("it cannot be read");
        }
        return std::nullopt;
    }
    std::optional<ImageLib::Image> picture = MakeCardSource(*bytes, kCardSourceSize, stop, why);
    if (picture) {
        cache.Store(listing.folder, entry, *picture);
    }
    return picture;
}

}  // namespace

CardPictureCache::CardPictureCache(std::string folder) : m_folder(std::move(folder)) {
    if (!m_folder.empty() && m_folder.back() != '/') {
        m_folder += '/';
    }
}

std::string CardPictureCache::PathOf(const std::string& setFolder,
                                     const CardSetEntry* entry) const {
    std::error_code ec;
    const std::string absolute = fs::absolute(setFolder, ec).lexically_normal().string();
    uint64_t hash = Fnv(0xCBF29CE484222325ull, absolute.data(), absolute.size() + 1);
    if (entry == nullptr) {
        return m_folder + Hex(hash) + ".check";
    }
    hash = Fnv(hash, entry->name.data(), entry->name.size() + 1);
    hash = Fnv(hash, &entry->size, sizeof entry->size);
    hash = Fnv(hash, &entry->modified, sizeof entry->modified);
    const int side = kCardSourceSize;
    hash = Fnv(hash, &side, sizeof side);
    return m_folder + Hex(hash) + ".card";
}

std::optional<ImageLib::Image> CardPictureCache::Find(const std::string& setFolder,
                                                      const CardSetEntry& entry) const {
    if (m_folder.empty()) {
        return std::nullopt;
    }
    constexpr size_t kMost = kHeader + size_t{4} * kCardSourceSize * kCardSourceSize;
    std::string error;
    const auto bytes = Brisk::Platform::ReadRegularFile(PathOf(setFolder, &entry), kMost, &error);
    if (!bytes || bytes->size() < kHeader || !std::equal(kMagic, kMagic + 4, bytes->begin()) ||
        (*bytes)[4] != kVersion) {
        return std::nullopt;
    }
    const int width = (*bytes)[5] | ((*bytes)[6] << 8);
    const int height = (*bytes)[7] | ((*bytes)[8] << 8);
    if (width <= 0 || height <= 0 || width > kCardSourceSize || height > kCardSourceSize ||
        bytes->size() != kHeader + size_t{4} * width * height) {
        return std::nullopt;
    }
    ImageLib::Image picture(width, height);
    for (size_t i = 0; i < picture.m_bits.size(); ++i) {
        const uint8_t* p = bytes->data() + kHeader + 4 * i;
        picture.m_bits[i] =
            uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    return picture;
}

void CardPictureCache::Store(const std::string& setFolder, const CardSetEntry& entry,
                             const ImageLib::Image& picture) const {
    if (m_folder.empty() || picture.GetWidth() <= 0 || picture.GetWidth() > kCardSourceSize ||
        picture.GetHeight() <= 0 || picture.GetHeight() > kCardSourceSize) {
        return;
    }
    std::vector<uint8_t> bytes(kMagic, kMagic + 4);
    bytes.push_back(kVersion);
    for (const int v : {picture.GetWidth(), picture.GetHeight()}) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    bytes.reserve(kHeader + 4 * picture.m_bits.size());
    for (const uint32_t p : picture.m_bits) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(p >> shift));
        }
    }
    WriteWhole(PathOf(setFolder, &entry), bytes);
}

std::optional<CardPictureCache::Check> CardPictureCache::FindCheck(
    const std::string& setFolder) const {
    if (m_folder.empty()) {
        return std::nullopt;
    }
    std::string error;
    const auto bytes =
        Brisk::Platform::ReadRegularFile(PathOf(setFolder, nullptr), kMaxCheckBytes, &error);
    if (!bytes) {
        return std::nullopt;
    }
    const std::string text(bytes->begin(), bytes->end());
    Check check;
    size_t at = text.find('\n');
    if (at == std::string::npos || at != 16) {
        return std::nullopt;
    }
    check.digest = std::strtoull(text.substr(0, 16).c_str(), nullptr, 16);
    while (++at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            break;  // a line cut off: not a file this writer wrote
        }
        check.dropped.push_back(Trim(text.substr(at, end - at)));
        at = end;
    }
    return check;
}

void CardPictureCache::StoreCheck(const std::string& setFolder, const Check& check) const {
    if (m_folder.empty()) {
        return;
    }
    std::string text = Hex(check.digest) + "\n";
    for (const std::string& line : check.dropped) {
        std::string clean = line;
        std::replace(clean.begin(), clean.end(), '\n', ' ');
        text += clean + "\n";
    }
    WriteWhole(PathOf(setFolder, nullptr), std::vector<uint8_t>(text.begin(), text.end()));
}

CardJobResult RunCardJob(const CardJob& job, const CardPictureCache& cache,
                         const std::atomic<bool>* stop, std::atomic<int>* done,
                         const std::function<void()>& picture) {
    CardJobResult result;
    result.kind = job.kind;
    result.folder = job.listing.folder;
    result.digest = job.listing.Digest();
    auto stopped = [&] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    auto count = [&] {
        if (done != nullptr) {
            done->fetch_add(1, std::memory_order_relaxed);
        }
        if (picture) {
            picture();
        }
    };
    if (job.kind == CardJob::Kind::Thumbnails) {
        for (const std::string& name : job.names) {
            const CardSetEntry* entry = nullptr;
            if (job.listing.back && job.listing.back->name == name) {
                entry = &*job.listing.back;
            }
            for (const CardSetEntry& face : job.listing.faces) {
                entry = face.name == name ? &face : entry;
            }
            if (entry == nullptr) {
                continue;
            }
            std::string why;
            bool decoded = false;
            const std::optional<ImageLib::Image> source =
                Source(cache, job.listing, *entry, stop, &why, &decoded);
            if (stopped()) {
                result.stopped = true;
                return result;
            }
            if (source) {
                // The card as a deal shows it, made small.
                CardPicture card = CardFromSource(*source);
                ImageLib::Image cardImage(card.width, card.height);
                cardImage.m_bits = std::move(card.pixels);
                int width = 0;
                int height = 0;
                ImageLib::FitSize(card.width, card.height, job.thumbnailSize, job.thumbnailSize,
                                  &width, &height);
                result.thumbnails.emplace_back(name, ImageLib::Resample(cardImage, width, height));
            }
            count();
        }
        return result;
    }

    // A set checked before with the same files: the pictures it left out
    // then are left out again without decoding them again.
    const std::optional<CardPictureCache::Check> before = cache.FindCheck(job.listing.folder);
    const bool same = before && before->digest == result.digest;
    auto knownBad = [&](const std::string& name) -> const std::string* {
        if (!same) {
            return nullptr;
        }
        for (const std::string& line : before->dropped) {
            if (line.starts_with(name + ": ")) {
                return &line;
            }
        }
        return nullptr;
    };
    bool anyDecoded = false;
    auto card = [&](const CardSetEntry& entry) -> std::optional<CardPicture> {
        if (const std::string* line = knownBad(entry.name)) {
            result.dropped.push_back(*line);
            return std::nullopt;
        }
        std::string why;
        const std::optional<ImageLib::Image> source =
            Source(cache, job.listing, entry, stop, &why, &anyDecoded);
        if (!source) {
            if (!stopped()) {
                result.dropped.push_back(CommonLibrary::Format(
                    CommonLibrary::Tr("{file}: {why}"), {{"file", entry.name}, {"why", why}}));
            }
            return std::nullopt;
        }
        return CardFromSource(*source);
    };
    for (const CardSetEntry& face : job.listing.faces) {
        std::optional<CardPicture> picture = card(face);
        if (stopped()) {
            result.stopped = true;
            return result;
        }
        if (picture) {
            result.faces.emplace_back(face.name, std::move(*picture));
        }
        count();
    }
    if (job.listing.back) {
        result.back = card(*job.listing.back);
        if (stopped()) {
            result.stopped = true;
            return result;
        }
        count();
    }
    result.known = same && !anyDecoded;
    if (result.faces.size() < kMinCardSetFaces) {
        result.problem = TooFewReadable(result.faces.size(), result.dropped);
    }
    cache.StoreCheck(job.listing.folder, {result.digest, result.dropped});
    return result;
}

CardPictureWorker::CardPictureWorker(std::string cacheFolder, Mode mode, std::function<void()> wake)
    : m_cache(std::move(cacheFolder)), m_wake(std::move(wake)), m_mode(mode) {
    if (mode == Mode::Thread) {
        m_thread = std::thread([this] { Run(); });
    }
}

void CardPictureWorker::RunQueued() {
    if (m_mode != Mode::Held) {
        return;
    }
    for (;;) {
        CardJob job;
        {
            std::lock_guard lock(m_lock);
            if (m_queue.empty() || m_stop) {
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        CardJobResult result = RunCardJob(job, m_cache, &m_stop, nullptr, {});
        std::lock_guard lock(m_lock);
        m_results.push_back(std::move(result));
    }
}

CardPictureWorker::~CardPictureWorker() {
    Stop();
}

void CardPictureWorker::Stop() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        m_queue.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

void CardPictureWorker::Submit(CardJob job) {
    if (m_mode == Mode::AtOnce) {
        if (m_stop) {
            return;
        }
        CardJobResult result = RunCardJob(job, m_cache, &m_stop, nullptr, {});
        std::lock_guard lock(m_lock);
        m_results.push_back(std::move(result));
        return;
    }
    {
        std::lock_guard lock(m_lock);
        if (m_stop) {
            return;
        }
        if (m_queue.size() >= kMaxQueued) {
            m_dropped.push_back(m_queue.front().listing.folder);
            m_queue.pop_front();
        }
        m_queue.push_back(std::move(job));
    }
    m_changed.notify_one();
}

std::vector<CardJobResult> CardPictureWorker::TakeResults() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_results, {});
}

bool CardPictureWorker::Pending(const std::string& folder, CardJob::Kind kind) const {
    std::lock_guard lock(m_lock);
    auto same = [&](const CardJob& job) {
        return job.kind == kind && job.listing.folder == folder;
    };
    return (m_running && same(*m_running)) || std::any_of(m_queue.begin(), m_queue.end(), same) ||
           std::any_of(m_results.begin(), m_results.end(), [&](const CardJobResult& r) {
               return r.kind == kind && r.folder == folder;
           });
}

std::vector<std::string> CardPictureWorker::TakeDropped() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_dropped, {});
}

std::optional<std::pair<int, int>> CardPictureWorker::Progress(const std::string& folder) const {
    std::lock_guard lock(m_lock);
    if (!m_running || m_running->kind != CardJob::Kind::Check ||
        m_running->listing.folder != folder) {
        return std::nullopt;
    }
    return std::make_pair(m_done.load(), m_total);
}

void CardPictureWorker::Run() {
    for (;;) {
        CardJob job;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_stop) {
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = job;
            m_running->names.clear();
            m_done = 0;
            m_total = static_cast<int>(job.kind == CardJob::Kind::Check
                                           ? job.listing.faces.size() + (job.listing.back ? 1 : 0)
                                           : job.names.size());
        }
        // Each picture done wakes the main loop, which shows the progress.
        CardJobResult result = RunCardJob(job, m_cache, &m_stop, &m_done, m_wake);
        {
            std::lock_guard lock(m_lock);
            m_running.reset();
            if (!result.stopped) {
                m_results.push_back(std::move(result));
            }
        }
        if (m_wake) {
            m_wake();
        }
    }
}

}  // namespace KernelLibrary
