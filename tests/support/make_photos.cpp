// Writes a folder of photograph-sized JPEGs for the tests and benchmarks of
// big card sets: smooth gradients under fine grain, quality 90, each of its
// own colours, about as large on disk as a phone's photos. A picture already
// there (of any size) is kept, so a fixture is made once.
// Usage: make_photos FOLDER COUNT [WIDTH HEIGHT]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/resources/ImageLib.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: make_photos FOLDER COUNT [WIDTH HEIGHT]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    const int width = argc == 5 ? std::atoi(argv[3]) : 4000;
    const int height = argc == 5 ? std::atoi(argv[4]) : 3000;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ImageLib::Image image(width, height);
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        const std::filesystem::path path = folder / name;
        if (std::filesystem::exists(path, ec)) {
            continue;
        }
        uint32_t noise = 2166136261u * static_cast<uint32_t>(i);
        const int hue = i * 37 % 256;
        for (int y = 0; y < height; ++y) {
            uint32_t* row = image.GetBits() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int grain = static_cast<int>((noise >> 16) & 0x1F) - 16;
                auto channel = [&](int base) {
                    return static_cast<uint32_t>(std::clamp(base + grain, 0, 255));
                };
                row[x] = 0xFF000000u | channel((x * 255 / width + hue) % 256) << 16 |
                         channel(y * 255 / height) << 8 | channel((x + y) * 127 / width + hue / 2);
            }
        }
        const std::vector<uint8_t> bytes = ImageLib::EncodeJPEG(image, 90);
        const std::string temporary = path.string() + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        std::filesystem::rename(temporary, path, ec);
        if (bytes.empty() || ec) {
            std::fprintf(stderr, "make_photos: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
