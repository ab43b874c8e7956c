#pragma once

#include <optional>
#include <string>

#include "kernel/ISysApp.h"

namespace Gamespace {

// The card set a demo was recorded with: a replay with other pictures is not
// the session that was recorded, so the recording keeps which set the player
// played with and what its folder held, and a replay says when it finds
// something else.

// What a demo keeps about the card set, under the note kCardSetNote.
struct CardSetNote {
    std::string id;           // as profiles keep it ("" the first built-in set, "own:<folder>")
    std::string folder;       // an own set's folder; empty for a built-in set
    bool forThisRun = false;  // given with "-cards=" rather than chosen by the player
    std::string digest;       // what the folder held (KernelLibrary::CardSetDigest::Text);
                              // empty when it could not be read
    bool operator==(const CardSetNote&) const = default;
    std::string Encode() const;
    // Nothing for bytes that are no note of this kind.
    static std::optional<CardSetNote> Decode(const std::string& bytes);
};
inline constexpr const char* kCardSetNote = "card set";

// The folder this run's set comes from: the one given with "-cards=", else,
// while a demo plays, the one its recording was given; empty for none.
std::string RunCardSetFolder(KernelLibrary::ISysApp* sysApp);

// The set the current player asked for as a note: the run's folder when one
// was given, else their own set's folder among the card set roots, else a
// built-in set. Reads every file of an own set's folder (in bounded pieces).
CardSetNote CurrentCardSetNote(const std::string& runFolder);

// After the players are loaded: while a demo records, keeps the current
// player's set in it; while one plays, compares the recorded set with this
// run's and says on standard error what differs (missing, other pictures,
// another set). The replay plays on: its clicks still reach the same places.
// Returns that message (empty when nothing differs or no demo plays).
std::string NoteOrCheckDemoCardSet(KernelLibrary::ISysApp* sysApp);

}  // namespace Gamespace
