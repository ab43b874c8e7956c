#include "game/DemoCardSet.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "game/CardSets.h"
#include "game/Profiles.h"
#include "kernel/CardSetDigest.h"
#include "kernel/CardSetReader.h"

namespace Gamespace {
namespace {

// A set's name for a message: its folder's, or the built-in one's id.
std::string Shown(const CardSetNote& note) {
    if (note.id.empty()) {
        return "Pictures";
    }
    return note.id.rfind(kOwnSetPrefix, 0) == 0 ? note.id.substr(std::string(kOwnSetPrefix).size())
                                                : note.id;
}

std::string DigestText(const std::string& folder) {
    const auto digest = KernelLibrary::DigestCardSetFolder(folder);
    return digest ? digest->Text() : std::string();
}

}  // namespace

std::string CardSetNote::Encode() const {
    return "id=" + id + "\nfolder=" + folder + "\nrun=" + (forThisRun ? "1" : "0") +
           "\ndigest=" + digest + "\n";
}

std::optional<CardSetNote> CardSetNote::Decode(const std::string& bytes) {
    CardSetNote note;
    std::string* fields[] = {&note.id, &note.folder, nullptr, &note.digest};
    const char* keys[] = {"id=", "folder=", "run=", "digest="};
    size_t at = 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t end = bytes.find('\n', at);
        const std::string key = keys[i];
        if (end == std::string::npos || bytes.compare(at, key.size(), key) != 0) {
            return std::nullopt;
        }
        const std::string value = bytes.substr(at + key.size(), end - at - key.size());
        if (fields[i] != nullptr) {
            *fields[i] = value;
        } else if (value == "0" || value == "1") {
            note.forThisRun = value == "1";
        } else {
            return std::nullopt;
        }
        at = end + 1;
    }
    if (at != bytes.size()) {
        return std::nullopt;
    }
    return note;
}

std::string RunCardSetFolder(KernelLibrary::ISysApp* sysApp) {
    if (sysApp == nullptr) {
        return {};
    }
    std::string folder = sysApp->GetCardSetFolder();
    if (!folder.empty()) {
        return folder;
    }
    if (const auto bytes = sysApp->GetDemoNote(kCardSetNote)) {
        const auto note = CardSetNote::Decode(std::string(bytes->begin(), bytes->end()));
        if (note && note->forThisRun) {
            folder = note->folder;
        }
    }
    return folder;
}

CardSetNote CurrentCardSetNote(const std::string& runFolder) {
    namespace fs = std::filesystem;
    CardSetNote note;
    if (!runFolder.empty()) {
        std::string name = runFolder;
        while (name.size() > 1 && name.back() == '/') {
            name.pop_back();
        }
        note.id = kOwnSetPrefix + fs::path(name).filename().string().substr(0, 200);
        note.folder = runFolder;
        note.forThisRun = true;
        note.digest = DigestText(runFolder);
        return note;
    }
    note.id = PlayerList::Instance()->GetCurrent().cardSet;
    if (note.id.rfind(kOwnSetPrefix, 0) != 0) {
        return note;  // a built-in set: the game's own data
    }
    const std::string name = note.id.substr(std::string(kOwnSetPrefix).size());
    for (const std::string& root : KernelLibrary::CardSetRoots()) {
        std::error_code ec;
        if (!name.empty() && fs::is_directory(fs::symlink_status(root + name, ec))) {
            note.folder = root + name + "/";  // the first root's, as the sets are read
            note.digest = DigestText(note.folder);
            break;
        }
    }
    return note;
}

std::string NoteOrCheckDemoCardSet(KernelLibrary::ISysApp* sysApp) {
    if (sysApp == nullptr) {
        return {};
    }
    const std::optional<std::vector<uint8_t>> recordedBytes = sysApp->GetDemoNote(kCardSetNote);
    if (!recordedBytes) {
        // Recording: the set's files are read only then. A demo recorded
        // before sets were noted plays without a word.
        sysApp->KeepDemoNote(kCardSetNote, [sysApp] {
            const std::string encoded = CurrentCardSetNote(RunCardSetFolder(sysApp)).Encode();
            return std::vector<uint8_t>(encoded.begin(), encoded.end());
        });
        return {};
    }
    const CardSetNote here = CurrentCardSetNote(RunCardSetFolder(sysApp));
    const auto recorded =
        CardSetNote::Decode(std::string(recordedBytes->begin(), recordedBytes->end()));
    std::string problem;
    if (!recorded) {
        problem = "its note of the card set it was recorded with cannot be read";
    } else if (recorded->id != here.id) {
        problem = "it was recorded with the card set \"" + Shown(*recorded) +
                  "\", and this replay plays with \"" + Shown(here) + "\"";
    } else if (!recorded->folder.empty() && here.digest.empty()) {
        problem = "the card set \"" + Shown(*recorded) + "\" it was recorded with (\"" +
                  (here.folder.empty() ? recorded->folder : here.folder) +
                  "\") is missing here or cannot be read";
    } else if (recorded->digest != here.digest) {
        problem = "the pictures of the card set \"" + Shown(*recorded) + "\" in \"" + here.folder +
                  "\" differ from the recording's (recorded: " + recorded->digest +
                  "; here: " + here.digest + ")";
    }
    if (problem.empty()) {
        return {};
    }
    const std::string text = "Vornique: the demo does not replay the recorded session: " + problem +
                             ". It plays on with the cards found here.";
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return text;
}

}  // namespace Gamespace
