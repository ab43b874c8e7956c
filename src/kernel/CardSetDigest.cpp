#include "kernel/CardSetDigest.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "framework/platform/Files.h"

namespace KernelLibrary {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

// FNV-1a over 64 bits: enough to tell one folder's pictures from another's.
class Hash {
public:
    void Add(std::span<const uint8_t> bytes) {
        for (uint8_t b : bytes) {
            m_value = (m_value ^ b) * 0x100000001B3ull;
        }
    }
    void Add(const std::string& text) {
        Add(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size() + 1));
    }
    void Add(uint64_t number) {
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<uint8_t>(number >> (8 * i));
        }
        Add(std::span<const uint8_t>(bytes));
    }
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 0xCBF29CE484222325ull;
};

}  // namespace

std::string CardSetDigest::Text() const {
    char text[96];
    std::snprintf(text, sizeof text, "%zu files, %llu bytes, %016llx", files,
                  static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(hash));
    return text;
}

std::optional<CardSetDigest> DigestCardSetFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (fs::is_regular_file(it->symlink_status(ec))) {
            names.push_back(it->path().filename().string());
        }
    }
    if (ec) {
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    names.resize(std::min(names.size(), kMaxDigestFiles));
    CardSetDigest digest;
    Hash hash;
    const fs::path base(folder);
    for (const std::string& name : names) {
        uint64_t size = 0;
        Hash content;
        std::string error;
        if (!Brisk::Platform::ReadRegularFileInChunks((base / name).string(), kChunkBytes,
                                                      [&](std::span<const uint8_t> chunk) {
                                                          size += chunk.size();
                                                          content.Add(chunk);
                                                      },
                                                      &error)) {
            return std::nullopt;
        }
        hash.Add(name);
        hash.Add(size);
        hash.Add(content.Value());
        ++digest.files;
        digest.bytes += size;
    }
    digest.hash = hash.Value();
    return digest;
}

}  // namespace KernelLibrary
