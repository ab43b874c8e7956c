// The pictures of the player's own sets made off the main thread: what the
// cache keeps and refuses, what a check finds and remembers, and the worker
// thread's hand-over and stop.

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/resources/ImageLib.h"
#include "kernel/CardPictures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using KernelLibrary::CardJob;
using KernelLibrary::CardJobResult;
using KernelLibrary::CardPictureCache;
using KernelLibrary::CardPictureWorker;

void Write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A photo-like JPEG of `width` x `height` with its own colours.
Bytes Photo(int width, int height, uint32_t seed) {
    ImageLib::Image image(width, height);
    uint32_t noise = seed;
    for (size_t i = 0; i < image.m_bits.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        image.m_bits[i] = 0xFF000000u | ((seed * 40503u & 0xFFFFFFu) ^ ((noise >> 16) & 0x0F0F0F));
    }
    return ImageLib::EncodeJPEG(image, 90);
}

// `count` faces and a back in `folder`, photos of width x height.
void WriteSet(const fs::path& folder, int count, int width = 200, int height = 150) {
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.jpg", i);
        Write(folder / name, Photo(width, height, static_cast<uint32_t>(i)));
    }
    Write(folder / "back.jpg", Photo(100, 100, 99));
}

class CardPictures : public TestSupport::TempDirTest {
protected:
    CardJob Check(const std::string& folder) {
        CardJob job;
        job.kind = CardJob::Kind::Check;
        job.listing = KernelLibrary::ListCardSet(folder);
        return job;
    }
};

// The cache gives back what it kept, for that file only: another size or
// time of the same name misses, and a damaged cache file is no picture.
TEST_F(CardPictures, TheCacheKeepsAPicturePerFileVersionAndRefusesDamage) {
    const CardPictureCache cache("cache/");
    ImageLib::Image picture(3, 2);
    picture.m_bits = {0xFF010203, 0x80FFFFFF, 0, 0xFFABCDEF, 0x12345678, 0xFF000000};
    const KernelLibrary::CardSetEntry entry{"01.jpg", 4711, 123456789};
    EXPECT_FALSE(cache.Find("set/", entry).has_value());
    cache.Store("set/", entry, picture);
    const auto found = cache.Find("set/", entry);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->m_bits, picture.m_bits);
    EXPECT_EQ(found->GetWidth(), 3);
    for (KernelLibrary::CardSetEntry other :
         {KernelLibrary::CardSetEntry{"01.jpg", 4712, 123456789},
          KernelLibrary::CardSetEntry{"01.jpg", 4711, 123456788},
          KernelLibrary::CardSetEntry{"02.jpg", 4711, 123456789}}) {
        EXPECT_FALSE(cache.Find("set/", other).has_value()) << other.name << other.size;
    }
    EXPECT_FALSE(cache.Find("other/", entry).has_value());
    for (const auto& file : fs::directory_iterator("cache")) {
        fs::resize_file(file.path(), fs::file_size(file.path()) - 1);  // cut short
    }
    EXPECT_FALSE(cache.Find("set/", entry).has_value());
    EXPECT_FALSE(CardPictureCache("").Find("set/", entry).has_value());  // keeps nothing
}

// A check makes every picture a card, leaves out what cannot be read with
// its reason, and remembers it: the next check of the same files decodes
// none of them (the cache has the rest); a changed file is checked again.
TEST_F(CardPictures, ACheckLeavesOutDamageAndIsRememberedUntilTheFolderChanges) {
    WriteSet("cards/trip", 11, 1200, 900);
    Bytes cut = Photo(1200, 900, 4);
    cut.resize(cut.size() / 2);
    Write("cards/trip/04.jpg", cut);
    const CardPictureCache cache("cache/");
    std::atomic<int> done{0};
    int pictures = 0;
    const CardJobResult first =
        KernelLibrary::RunCardJob(Check("cards/trip/"), cache, nullptr, &done, [&] { ++pictures; });
    EXPECT_TRUE(first.problem.empty()) << first.problem;
    EXPECT_FALSE(first.known);
    ASSERT_EQ(first.faces.size(), 10u);
    EXPECT_EQ(first.faces[2].first, "03.jpg");
    EXPECT_EQ(first.faces[3].first, "05.jpg");
    for (const auto& [name, card] : first.faces) {
        EXPECT_EQ(card.width, KernelLibrary::kCardPictureSize) << name;
    }
    EXPECT_TRUE(first.back.has_value());
    ASSERT_EQ(first.dropped.size(), 1u);
    EXPECT_EQ(first.dropped[0].rfind("04.jpg: it is not a PNG or JPEG picture", 0), 0u);
    EXPECT_EQ(done.load(), 12);  // eleven faces and the back
    EXPECT_EQ(pictures, 12);
    // Kept at the size of the largest card, not more.
    const auto kept = cache.Find("cards/trip/", KernelLibrary::ListCardSet("cards/trip").faces[0]);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->GetWidth(), KernelLibrary::kCardSourceSize);
    EXPECT_EQ(kept->GetHeight(), KernelLibrary::kCardSourceSize * 3 / 4);

    const CardJobResult again =
        KernelLibrary::RunCardJob(Check("cards/trip/"), cache, nullptr, nullptr, {});
    EXPECT_TRUE(again.known);
    EXPECT_EQ(again.dropped, first.dropped);
    EXPECT_EQ(again.faces.size(), 10u);
    EXPECT_EQ(again.faces[5].second.pixels, first.faces[5].second.pixels);

    Write("cards/trip/04.jpg", Photo(300, 200, 4));  // mended
    fs::last_write_time("cards/trip/04.jpg",
                        fs::last_write_time("cards/trip/04.jpg") + std::chrono::seconds(5));
    const CardJobResult mended =
        KernelLibrary::RunCardJob(Check("cards/trip/"), cache, nullptr, nullptr, {});
    EXPECT_FALSE(mended.known);
    EXPECT_TRUE(mended.dropped.empty());
    EXPECT_EQ(mended.faces.size(), 11u);

    // Two more damaged: nine left, the set cannot be played, and says why.
    Write("cards/trip/07.jpg", Bytes{'x'});
    Write("cards/trip/08.jpg", Bytes{});
    const CardJobResult refused =
        KernelLibrary::RunCardJob(Check("cards/trip/"), cache, nullptr, nullptr, {});
    EXPECT_EQ(refused.problem.rfind("07.jpg: ", 0), 0u) << refused.problem;
    EXPECT_NE(refused.problem.find("only 9 face pictures are left; a set needs at least 10"),
              std::string::npos)
        << refused.problem;
}

// The picker's thumbnails: the named pictures only, each the card a deal
// shows (the picture on the cream card, round corners), made small.
TEST_F(CardPictures, ThumbnailsAreMadeOfTheNamedPictures) {
    WriteSet("cards/trip", 10, 400, 200);
    CardJob job;
    job.kind = CardJob::Kind::Thumbnails;
    job.listing = KernelLibrary::ListCardSet("cards/trip");
    job.names = {"back.jpg", "02.jpg", "09.jpg", "missing.jpg"};
    const CardJobResult result =
        KernelLibrary::RunCardJob(job, CardPictureCache(""), nullptr, nullptr, {});
    ASSERT_EQ(result.thumbnails.size(), 3u);
    EXPECT_EQ(result.thumbnails[0].first, "back.jpg");
    EXPECT_EQ(result.thumbnails[0].second.GetWidth(), 56);
    const ImageLib::Image& face = result.thumbnails[1].second;
    EXPECT_EQ(face.GetWidth(), 56);
    EXPECT_EQ(face.GetHeight(), 56);
    EXPECT_EQ(face.m_bits[0] >> 24, 0u);               // a round corner
    EXPECT_EQ(face.m_bits[56 * 6 + 28] >> 24, 0xFFu);  // the card above the wide picture
    EXPECT_NE(face.m_bits[56 * 6 + 28], face.m_bits[56 * 28 + 28]);
}

// Waits at most `seconds` for `done`, looking every 10 ms.
template <class Done>
bool Within(double seconds, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The worker's thread: its results wait for the main thread, each picture
// wakes it, and a stop ends a job in the middle without a result.
TEST_F(CardPictures, TheWorkerHandsResultsOverAndStopsInTheMiddleOfAJob) {
    WriteSet("cards/small", 10);
    WriteSet("cards/large", 1, 1600, 1200);
    for (int i = 2; i <= 40; ++i) {
        fs::copy_file("cards/large/01.jpg", "cards/large/" + std::to_string(i) + ".jpg");
    }
    std::atomic<int> wakes{0};
    CardPictureWorker worker("cache/", CardPictureWorker::Mode::Thread, [&] { ++wakes; });
    worker.Submit(Check("cards/small/"));
    std::vector<CardJobResult> results;
    ASSERT_TRUE(Within(60, [&] {
        for (CardJobResult& r : worker.TakeResults()) {
            results.push_back(std::move(r));
        }
        return !results.empty();
    }));
    EXPECT_EQ(results[0].faces.size(), 10u);
    EXPECT_GE(wakes.load(), 12);  // each picture, then the result

    worker.Submit(Check("cards/large/"));
    EXPECT_TRUE(worker.Pending("cards/large/", CardJob::Kind::Check));
    ASSERT_TRUE(Within(60, [&] {
        const auto progress = worker.Progress("cards/large/");
        return progress && progress->first >= 1;
    }));
    const auto before = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_TRUE(worker.TakeResults().empty());
    EXPECT_FALSE(worker.Pending("cards/large/", CardJob::Kind::Check));
    worker.Submit(Check("cards/small/"));  // after a stop nothing runs
    EXPECT_FALSE(worker.Pending("cards/small/", CardJob::Kind::Check));
}

// Held jobs run when asked, on the asker's thread; at most kMaxQueued wait.
TEST_F(CardPictures, HeldJobsRunWhenAskedAndTheQueueIsBounded) {
    WriteSet("cards/small", 10);
    CardPictureWorker worker("", CardPictureWorker::Mode::Held, nullptr);
    for (size_t i = 0; i < CardPictureWorker::kMaxQueued + 3; ++i) {
        CardJob job;
        job.kind = CardJob::Kind::Thumbnails;
        job.listing = KernelLibrary::ListCardSet("cards/small");
        job.names = {"01.jpg"};
        worker.Submit(std::move(job));
    }
    worker.Submit(Check("cards/small/"));
    EXPECT_TRUE(worker.TakeResults().empty());
    EXPECT_EQ(worker.TakeDropped(), std::vector<std::string>(4, "cards/small/"));
    worker.RunQueued();
    const std::vector<CardJobResult> results = worker.TakeResults();
    ASSERT_EQ(results.size(), CardPictureWorker::kMaxQueued);
    EXPECT_EQ(results.back().kind, CardJob::Kind::Check);
}

}  // namespace
