#include "game/CardSets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "common/ProcessWide.h"
#include "controls/Factory_impl.h"
#include "game/FieldMgr.h"
#include "game/Texts.h"
#include "kernel/CardPictures.h"
#include "kernel/CardSetReader.h"

namespace Gamespace {

using ControlLibrary::GetFactory;

namespace {

std::unique_ptr<CardSets>& g_sets = CommonLibrary::ProcessWide<CardSets>();

// Where the pictures made at run time are kept, by prefix.
constexpr const char* kOwnPictures = "cardsets/";
constexpr const char* kThumbnails = "cardthumbs/";
constexpr int32_t kThumbnailSize = 56;

struct BuiltInSet {
    const char* id;
    const char* name;
    const char* folder;
    int faces;
};

// The sets generated with the game's data, the first one its original cards.
constexpr BuiltInSet kOtherBuiltIns[] = {
    {"Shapes", TrLater("Shapes"), "images/sets/shapes/", 18},
    {"Animals", TrLater("Animals"), "images/sets/animals/", 18},
};

std::string Numbered(const std::string& folder, int number, const char* extension) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d%s", number, extension);
    return folder + name;
}

}  // namespace

CardSets* CardSets::Instance() {
    if (g_sets == nullptr) {
        g_sets = std::make_unique<CardSets>();
    }
    return g_sets.get();
}

void CardSets::Destroy() {
    g_sets.reset();
}

CardSets::CardSets() {
    CardSet original;
    original.name = Tr("Pictures");
    original.back = "images/vis_cover/01.jpg";
    for (size_t i = 0; i < PictureCount(); ++i) {
        original.faces.push_back(PicturePath(i));
    }
    m_sets.push_back(std::move(original));
    for (const BuiltInSet& builtIn : kOtherBuiltIns) {
        CardSet set;
        set.id = builtIn.id;
        set.name = Tr(builtIn.name);
        set.back = std::string(builtIn.folder) + "back.jpg";
        for (int i = 1; i <= builtIn.faces; ++i) {
            set.faces.push_back(Numbered(builtIn.folder, i, ".png"));
        }
        m_sets.push_back(std::move(set));
    }
    m_builtIn = m_sets.size();
}

CardSets::~CardSets() {
    StopWork();
    if (GetFactory() != nullptr) {
        GetFactory()->ForgetPictures(kOwnPictures);
        GetFactory()->ForgetPictures(kThumbnails);
    }
}

namespace {

// A listed own set, not yet made.
CardSet Listed(const KernelLibrary::CardSetListing& listing) {
    std::string name = listing.folder;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    name = std::filesystem::path(name).filename().string();
    CardSet set;
    set.id = std::string(kOwnSetPrefix) + name.substr(0, 200);
    set.name = listing.name;
    set.author = listing.author;
    set.own = true;
    set.state = CardSet::State::Listed;
    set.listing = std::make_shared<KernelLibrary::CardSetListing>(listing);
    return set;
}

}  // namespace

void CardSets::SetWorker(KernelLibrary::CardPictureWorker::Mode mode,
                         const std::string& cacheFolder, std::function<void()> wake) {
    StopWork();
    m_worker =
        std::make_unique<KernelLibrary::CardPictureWorker>(cacheFolder, mode, std::move(wake));
}

void CardSets::StopWork() {
    if (m_worker != nullptr) {
        m_worker->Stop();
    }
}

KernelLibrary::CardPictureWorker& CardSets::Worker() {
    if (m_worker == nullptr) {
        m_worker = std::make_unique<KernelLibrary::CardPictureWorker>(
            "", KernelLibrary::CardPictureWorker::Mode::AtOnce, nullptr);
    }
    return *m_worker;
}

void CardSets::Unload(CardSet& set) {
    if (set.state != CardSet::State::Ready || !set.own) {
        return;
    }
    if (!set.faces.empty()) {
        const std::string& face = set.faces.front();
        GetFactory()->ForgetPictures(face.substr(0, face.rfind('/') + 1));
    }
    set.faces.clear();
    set.back.clear();
    set.state = CardSet::State::Listed;
}

std::vector<std::string> CardSets::LoadOwnSets(const std::vector<std::string>& roots) {
    for (size_t i = m_builtIn; i < m_sets.size(); ++i) {
        Unload(m_sets[i]);
    }
    m_sets.resize(m_builtIn);
    m_refused.clear();
    m_dropped.clear();
    std::vector<std::string> refused;
    bool cut = false;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> folders = KernelLibrary::ListCardSetFolders(roots, &cut);
    for (const std::string& folder : folders) {
        if (std::chrono::steady_clock::now() - start > KernelLibrary::kCardListingBudget) {
            cut = true;  // a slow disk: the rest waits for the next start
            break;
        }
        const KernelLibrary::CardSetListing listing = KernelLibrary::ListCardSet(folder);
        if (!listing.problem.empty()) {
            refused.push_back(folder + ": " + listing.problem);
        } else if (CardSet set = Listed(listing); Find(set.id) == nullptr) {
            // The same name twice: the first one counts.
            m_sets.push_back(std::move(set));
        }
    }
    if (cut) {
        refused.push_back(
            Tr("There are more card folders than the game looks at; the rest are "
               "left out"));
    }
    m_refused = refused;
    return refused;
}

std::optional<std::string> CardSets::UseForThisRun(const std::string& folder) {
    const KernelLibrary::CardSetListing listing = KernelLibrary::ListCardSet(folder);
    if (!listing.problem.empty()) {
        return listing.problem;
    }
    m_runSet = std::make_unique<CardSet>(Listed(listing));
    m_runFolder = folder;
    return std::nullopt;
}

CardSet* CardSets::SetOfFolder(const std::string& folder) {
    if (m_runSet != nullptr && m_runSet->listing->folder == folder) {
        return m_runSet.get();
    }
    for (CardSet& set : m_sets) {
        if (set.own && set.listing->folder == folder) {
            return &set;
        }
    }
    return nullptr;
}

const CardSet* CardSets::Wanted(const Player& player) const {
    if (m_runSet != nullptr) {
        return m_runSet.get();
    }
    const auto it = std::find_if(m_sets.begin(), m_sets.end(),
                                 [&](const CardSet& s) { return s.id == player.cardSet; });
    return it != m_sets.end() && it->own ? &*it : nullptr;
}

void CardSets::Ask(const CardSet& set) {
    if (Worker().Pending(set.listing->folder, KernelLibrary::CardJob::Kind::Check)) {
        return;
    }
    KernelLibrary::CardJob job;
    job.kind = KernelLibrary::CardJob::Kind::Check;
    job.listing = *set.listing;
    Worker().Submit(std::move(job));
}

void CardSets::TakeCheck(KernelLibrary::CardJobResult& result) {
    CardSet* set = SetOfFolder(result.folder);
    if (set == nullptr || set->state != CardSet::State::Listed ||
        set->listing->Digest() != result.digest) {
        return;  // no longer listed, or listed again since
    }
    const std::string folder = result.folder;
    std::erase_if(m_dropped, [&](const std::string& line) { return line.starts_with(folder); });
    for (const std::string& line : result.dropped) {
        m_dropped.push_back(folder + ": " + line);
    }
    if (!result.problem.empty()) {
        m_refused.push_back(folder + ": " + result.problem);
        if (set == m_runSet.get()) {
            // For the set's author, who started the game from a terminal.
            std::fprintf(stderr, "%s\n",
                         Filled("The card set in \"{folder}\" cannot be used: {why}. The game "
                                "plays with the player's own choice of cards.",
                                {{"folder", m_runFolder}, {"why", result.problem}})
                             .c_str());
            m_runSet.reset();
        } else {
            m_problems.emplace_back(set->id, result.problem);
            m_sets.erase(m_sets.begin() + (set - m_sets.data()));
        }
        return;
    }
    const std::string kept = kOwnPictures + std::to_string(++m_reads) + "/";
    ControlLibrary::Factory_impl* factory = GetFactory();
    int number = 0;
    set->faces.clear();
    for (auto& [name, face] : result.faces) {
        set->faces.push_back(Numbered(kept, ++number, ""));
        factory->KeepPicture(set->faces.back(), face.width, face.height, std::move(face.pixels));
    }
    if (result.back) {
        set->back = kept + "back";
        factory->KeepPicture(set->back, result.back->width, result.back->height,
                             std::move(result.back->pixels));
    } else {
        set->back = m_sets.front().back;
    }
    set->state = CardSet::State::Ready;
}

void CardSets::TakeThumbnails(KernelLibrary::CardJobResult& result) {
    for (auto& [name, picture] : result.thumbnails) {
        const std::string path = kThumbnails + result.folder + name;
        if (picture.GetWidth() <= 0) {
            continue;
        }
        const int width = picture.GetWidth();
        const int height = picture.GetHeight();
        GetFactory()->KeepPicture(path, width, height, picture.TakeBits());
        m_thumbnails.push_back(path);
    }
}

bool CardSets::Poll(const Player& player, bool frameShown) {
    bool changed = false;
    auto take = [&] {
        for (KernelLibrary::CardJobResult& result : Worker().TakeResults()) {
            if (result.kind == KernelLibrary::CardJob::Kind::Check) {
                TakeCheck(result);
            } else {
                TakeThumbnails(result);
            }
            changed = true;
        }
    };
    take();
    for (const std::string& folder : Worker().TakeDropped()) {
        std::erase(m_thumbnailsAsked, folder);  // asked again when shown again
    }
    const CardSet* wanted = Wanted(player);
    // Only the set played keeps its cards.
    for (size_t i = m_builtIn; i < m_sets.size(); ++i) {
        if (&m_sets[i] != wanted) {
            Unload(m_sets[i]);
        }
    }
    const bool mayAsk = frameShown || !Worker().Threaded();
    if (mayAsk && wanted != nullptr && wanted->state == CardSet::State::Listed) {
        Ask(*wanted);
        take();  // made at once without a thread
    }
    if (Awaited(player) != nullptr) {
        const std::pair<int, int> progress = Progress(player);
        changed = changed || progress != m_lastProgress;
        m_lastProgress = progress;
    }
    return changed;
}

const CardSet* CardSets::Awaited(const Player& player) const {
    const CardSet* wanted = Wanted(player);
    return wanted != nullptr && wanted->state == CardSet::State::Listed ? wanted : nullptr;
}

std::pair<int, int> CardSets::Progress(const Player& player) const {
    const CardSet* set = Awaited(player);
    if (set == nullptr) {
        return {0, 0};
    }
    const int total = static_cast<int>(set->listing->faces.size() + (set->listing->back ? 1 : 0));
    if (m_worker != nullptr) {
        if (const auto progress = m_worker->Progress(set->listing->folder)) {
            return {progress->first, total};
        }
    }
    return {0, total};
}

std::string CardSets::NotPlayedWhy(const Player& player) const {
    if (m_runSet != nullptr || !player.cardSet.starts_with(kOwnSetPrefix) ||
        Find(player.cardSet) != nullptr) {
        return {};
    }
    const std::string name = player.cardSet.substr(std::string(kOwnSetPrefix).size());
    for (const auto& [id, problem] : m_problems) {
        if (id == player.cardSet) {
            return Filled("Your cards \"{set}\" cannot be used; \"{pictures}\" are played.",
                          {{"set", name}, {"pictures", m_sets.front().name}});
        }
    }
    return Filled("Your cards \"{set}\" are not found; \"{pictures}\" are played.",
                  {{"set", name}, {"pictures", m_sets.front().name}});
}

const CardSet* CardSets::Find(const std::string& id) const {
    const auto it =
        std::find_if(m_sets.begin(), m_sets.end(), [&](const CardSet& s) { return s.id == id; });
    return it != m_sets.end() ? &*it : nullptr;
}

const CardSet& CardSets::ForPlayer(const Player& player) const {
    if (m_runSet != nullptr && m_runSet->state == CardSet::State::Ready) {
        return *m_runSet;
    }
    const CardSet* chosen = Find(player.cardSet);
    return chosen != nullptr && chosen->state == CardSet::State::Ready ? *chosen : m_sets.front();
}

BestsKey CardSets::KeyOf(const CardSet& set) {
    BestsKey key;
    key.cardSet = set.id;
    return key;
}

std::string CardSets::ThumbnailOf(size_t index, size_t k) {
    const CardSet& set = m_sets[index];
    if (!set.own) {
        const std::string& source = k == 0 ? set.back : set.faces[(k - 1) * set.faces.size() / 3];
        return Thumbnail(source);
    }
    const KernelLibrary::CardSetListing& listing = *set.listing;
    if (k == 0 && !listing.back) {
        return Thumbnail(m_sets.front().back);  // the game's own back
    }
    const std::string& name =
        k == 0 ? listing.back->name : listing.faces[(k - 1) * listing.faces.size() / 3].name;
    const std::string path = kThumbnails + listing.folder + name;
    if (std::find(m_thumbnails.begin(), m_thumbnails.end(), path) != m_thumbnails.end()) {
        return path;
    }
    if (std::find(m_thumbnailsAsked.begin(), m_thumbnailsAsked.end(), listing.folder) ==
        m_thumbnailsAsked.end()) {
        m_thumbnailsAsked.push_back(listing.folder);  // once: a picture that fails stays empty
        KernelLibrary::CardJob job;
        job.kind = KernelLibrary::CardJob::Kind::Thumbnails;
        job.listing = listing;
        job.thumbnailSize = kThumbnailSize;
        if (listing.back) {
            job.names.push_back(listing.back->name);
        }
        for (size_t face = 1; face < 4; ++face) {
            job.names.push_back(listing.faces[(face - 1) * listing.faces.size() / 3].name);
        }
        Worker().Submit(std::move(job));
        for (KernelLibrary::CardJobResult& result : Worker().TakeResults()) {
            if (result.kind == KernelLibrary::CardJob::Kind::Check) {
                TakeCheck(result);
            } else {
                TakeThumbnails(result);
            }
        }
        if (std::find(m_thumbnails.begin(), m_thumbnails.end(), path) != m_thumbnails.end()) {
            return path;  // made at once without a thread
        }
    }
    return {};
}

std::string CardSets::Thumbnail(const std::string& path) {
    const std::string thumbnail = kThumbnails + path;
    if (std::find(m_thumbnails.begin(), m_thumbnails.end(), thumbnail) != m_thumbnails.end()) {
        return thumbnail;
    }
    if (!GetFactory()->KeepThumbnail(path, thumbnail, kThumbnailSize)) {
        return {};
    }
    m_thumbnails.push_back(thumbnail);
    return thumbnail;
}

}  // namespace Gamespace
