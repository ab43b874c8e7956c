#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/resources/ImageLib.h"
#include "kernel/CardSetReader.h"

namespace KernelLibrary {

// The pictures of the player's own sets, decoded off the main thread: one
// picture at a time, scaled down while decoding to kCardSourceSize and kept
// on disk at that size, so a set is decoded from its files once.

// The decoded pictures on disk, one file per picture (keyed by the set's
// folder, the file's name, size and time), and what the last check of each
// set found. An empty folder keeps nothing. Any thread; one writer.
class CardPictureCache {
public:
    explicit CardPictureCache(std::string folder);
    const std::string& Folder() const { return m_folder; }

    std::optional<ImageLib::Image> Find(const std::string& setFolder,
                                        const CardSetEntry& entry) const;
    void Store(const std::string& setFolder, const CardSetEntry& entry,
               const ImageLib::Image& picture) const;

    // The last full check of a set: the digest of its listing then, and the
    // pictures it left out ("<file>: <why>").
    struct Check {
        uint64_t digest = 0;
        std::vector<std::string> dropped;
    };
    std::optional<Check> FindCheck(const std::string& setFolder) const;
    void StoreCheck(const std::string& setFolder, const Check& check) const;

private:
    std::string PathOf(const std::string& setFolder, const CardSetEntry* entry) const;
    std::string m_folder;  // with a trailing '/', or empty
};

// What the worker is asked to do with a listed set.
struct CardJob {
    enum class Kind : uint8_t {
        // Every picture made into a card (the set is checked whole: a picture
        // that cannot be read is left out with its reason).
        Check,
        // The pictures named in `names` made into thumbnails (the picker).
        Thumbnails,
    };
    Kind kind = Kind::Check;
    CardSetListing listing;
    std::vector<std::string> names;
    int thumbnailSize = 56;
};

struct CardJobResult {
    CardJob::Kind kind = CardJob::Kind::Check;
    std::string folder;
    uint64_t digest = 0;
    // Check: the cards of the faces that could be read, by name, in the
    // listing's order, the back's (when it could be read), the pictures left
    // out, and why the set cannot be played when too few are left.
    std::vector<std::pair<std::string, CardPicture>> faces;
    std::optional<CardPicture> back;
    std::vector<std::string> dropped;
    std::string problem;
    // Whether the set was checked before with the same files (nothing new
    // was decoded from its files).
    bool known = false;
    // Thumbnails: by name.
    std::vector<std::pair<std::string, ImageLib::Image>> thumbnails;
    bool stopped = false;  // ended by Stop before its end: nothing in it counts
};

// Runs `job` on the calling thread. `done` (may be null) counts the
// pictures finished and `picture` (may be empty) is called after each;
// `stop` is looked at between pictures and between the rows of each.
CardJobResult RunCardJob(const CardJob& job, const CardPictureCache& cache,
                         const std::atomic<bool>* stop, std::atomic<int>* done,
                         const std::function<void()>& picture);

// One worker thread that runs the jobs in turn, the results waiting for the
// main thread's TakeResults. Without a thread a job runs inside Submit
// (AtOnce: demos, which replay frame by frame, and tests), or waits for
// RunQueued (Held: tests of what is shown while a job runs).
class CardPictureWorker {
public:
    enum class Mode : uint8_t { Thread, AtOnce, Held };
    // `wake` is called on the worker's thread when a result is ready or a
    // picture of a job is done (the main loop then looks).
    CardPictureWorker(std::string cacheFolder, Mode mode, std::function<void()> wake);
    ~CardPictureWorker();
    CardPictureWorker(const CardPictureWorker&) = delete;
    CardPictureWorker& operator=(const CardPictureWorker&) = delete;

    // At most kMaxQueued jobs wait; beyond it the oldest waiting one is
    // dropped, its folder told by TakeDropped (so it can be asked again).
    static constexpr size_t kMaxQueued = 8;
    void Submit(CardJob job);
    std::vector<CardJobResult> TakeResults();
    std::vector<std::string> TakeDropped();
    // Whether a job for `folder` of `kind` waits, runs, or has its result
    // waiting for TakeResults.
    bool Pending(const std::string& folder, CardJob::Kind kind) const;
    // The running check's progress: pictures done of all, for `folder`.
    std::optional<std::pair<int, int>> Progress(const std::string& folder) const;
    // Ends the running job at its next row and the thread with it; no job
    // runs after. Returns at once when nothing runs.
    void Stop();
    bool Threaded() const { return m_mode == Mode::Thread; }
    // Held: runs the waiting jobs on the calling thread.
    void RunQueued();

private:
    void Run();

    CardPictureCache m_cache;
    std::function<void()> m_wake;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<CardJob> m_queue;
    std::optional<CardJob> m_running;  // the job the thread runs (its kind and folder)
    std::vector<CardJobResult> m_results;
    std::vector<std::string> m_dropped;  // folders of jobs dropped from a full queue
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_done{0};
    int m_total = 0;
    Mode m_mode;
    std::thread m_thread;
};

}  // namespace KernelLibrary
