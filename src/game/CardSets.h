#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/Profiles.h"
#include "kernel/CardPictures.h"

namespace Gamespace {

// One set of cards: a back and the faces a deal draws its pairs from.
struct CardSet {
    // What profiles and bests keep: empty for the first built-in set, the
    // name of another built-in one, kOwnSetPrefix + the folder's name for the
    // player's own.
    std::string id;
    std::string name;    // as shown
    std::string author;  // may be empty
    std::string back;    // picture paths, for the image cache
    std::vector<std::string> faces;
    bool own = false;
    // The player's own sets are listed at start and their pictures made when
    // a deal needs them: until then (Listed) `faces` is empty.
    enum class State : uint8_t { Ready, Listed, Refused };
    State state = State::Ready;
    std::shared_ptr<const KernelLibrary::CardSetListing> listing;
    std::string problem;  // Refused: why
};
inline constexpr const char* kOwnSetPrefix = "own:";

// Every set the game offers: the built-in ones, then the player's own sets.
// Start-up lists the own sets' folders (names, sizes and times, no picture
// read); a set's pictures are made on a worker thread when it is chosen
// (checked whole: a picture that cannot be read is left out with its
// reason) and kept, made into cards, only while it is the one played.
// Main thread.
class CardSets {
public:
    // The sets, made with the built-in ones on first use.
    static CardSets* Instance();
    static void Destroy();

    CardSets();
    ~CardSets();
    CardSets(const CardSets&) = delete;
    CardSets& operator=(const CardSets&) = delete;

    // Lists the player's own sets in the folders below `roots` (again,
    // replacing those listed before), within the listing's bounds. Returns
    // one line for each folder that cannot be used and is not offered:
    // "<folder>: <why>".
    std::vector<std::string> LoadOwnSets(const std::vector<std::string>& roots);
    // The set in `folder` played this run in place of every player's choice
    // (not saved), once its pictures are checked. Its problem, when its
    // folder cannot be used: then nothing changes.
    std::optional<std::string> UseForThisRun(const std::string& folder);

    // Where pictures are made: on a worker thread of its own, at once
    // (demos, tests) or when a test says, kept decoded in `cacheFolder`
    // (empty: not kept); `wake` ends the main loop's wait. Without a call,
    // at once and not kept.
    void SetWorker(KernelLibrary::CardPictureWorker::Mode mode, const std::string& cacheFolder,
                   std::function<void()> wake);
    // The worker (tests run a held one's jobs).
    KernelLibrary::CardPictureWorker& Worker();
    // Ends the worker's job at its next row, and the worker.
    void StopWork();
    // Takes in what the worker finished and asks for the set `player` plays
    // when it is not made yet; a worker thread is asked only once
    // `frameShown` (the first frame never waits for a picture). True when
    // something shown may have changed.
    bool Poll(const Player& player, bool frameShown = true);

    const std::vector<CardSet>& All() const { return m_sets; }
    // The set kept as `id`, or null when it is not offered.
    const CardSet* Find(const std::string& id) const;
    // What `player` plays with: this run's set, else the player's choice
    // while it is offered and ready, else the first built-in set.
    const CardSet& ForPlayer(const Player& player) const;
    // The set `player` wants whose pictures are being made, or null: "Play"
    // waits for it.
    const CardSet* Awaited(const Player& player) const;
    // The pictures of Awaited's set made so far, of all.
    std::pair<int, int> Progress(const Player& player) const;
    // Why `player`'s own choice is not played this run ("" when it is).
    std::string NotPlayedWhy(const Player& player) const;
    // The bests key of a game played with `set`.
    static BestsKey KeyOf(const CardSet& set);
    // A small picture of `path` (a face or back of a built-in set) for the
    // choice of sets, made on first use; empty when it cannot be made.
    std::string Thumbnail(const std::string& path);
    // Thumbnail k (0: the back, then three faces spread over the set) of
    // set `index`: its path once made, else empty (asked of the worker).
    std::string ThumbnailOf(size_t index, size_t k);
    // The folders that cannot be used and the pictures left out of sets, one
    // line each, for the list on the start screen.
    const std::vector<std::string>& Refused() const { return m_refused; }
    const std::vector<std::string>& Dropped() const { return m_dropped; }

private:
    CardSet* SetOfFolder(const std::string& folder);
    // The own set `player` wants (the run's set first), or null.
    const CardSet* Wanted(const Player& player) const;
    void Ask(const CardSet& set);
    void TakeCheck(KernelLibrary::CardJobResult& result);
    void TakeThumbnails(KernelLibrary::CardJobResult& result);
    // Forgets the cards of an own set made ready, which is listed again.
    void Unload(CardSet& set);

    std::vector<CardSet> m_sets;
    std::unique_ptr<CardSet> m_runSet;
    std::string m_runFolder;                // told on standard error when it is refused
    size_t m_builtIn = 0;                   // the first m_builtIn sets are the game's own
    int m_reads = 0;                        // numbers the kept pictures of each read
    std::vector<std::string> m_thumbnails;  // paths already made
    std::vector<std::string> m_refused;
    std::vector<std::string> m_dropped;
    std::vector<std::pair<std::string, std::string>> m_problems;  // refused sets: id, why
    std::vector<std::string> m_thumbnailsAsked;                   // folders asked of the worker
    std::pair<int, int> m_lastProgress{0, 0};
    std::unique_ptr<KernelLibrary::CardPictureWorker> m_worker;
};

}  // namespace Gamespace
