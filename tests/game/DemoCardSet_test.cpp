// The card set a demo keeps: a recording notes the set the player plays with
// and what its folder holds; a replay that finds another set, other pictures
// or none says so, and finds the recording's "-cards=" folder by itself.

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/DemoCardSet.h"
#include "game/Profiles.h"
#include "kernel/ISysApp.h"

namespace {

namespace fs = std::filesystem;
using Gamespace::CardSetNote;

// What the game asks of the application about demos; the rest is unused.
class DemoSysApp : public KernelLibrary::ISysApp {
public:
    std::pair<int32_t, int32_t> GetScreenSize() override { return {1024, 768}; }
    void SetScreenSize(std::pair<int32_t, int32_t>) override {}
    void SetFullScreen(bool) override {}
    void SetVolumes(double, double) override {}
    bool SwitchFullScreen(bool) override { return false; }
    std::optional<bool> ChosenFullScreen() override { return std::nullopt; }
    void Quit() override {}
    bool ReadRegistryValue(const std::string&, uint32_t*, uint8_t*, uint32_t*, int) override {
        return false;
    }
    bool WriteRegistryValue(const std::string&, uint32_t, const uint8_t*, uint32_t) override {
        return false;
    }
    bool ShowMessage(const std::string&) override { return true; }
    void FatalError(const std::string&, int) override {}
    uint32_t GetDealSeed() override { return 1; }
    int64_t GetDate() override { return 0; }
    std::string GetCardSetFolder() override { return cardsGiven; }
    void KeepDemoNote(const std::string& name,
                      const std::function<std::vector<uint8_t>()>& make) override {
        if (recording) {
            kept[name] = make();
        }
    }
    std::optional<std::vector<uint8_t>> GetDemoNote(const std::string& name) override {
        const auto it = played.find(name);
        return it == played.end() ? std::nullopt : std::optional(it->second);
    }

    std::string cardsGiven;
    bool recording = false;
    std::map<std::string, std::vector<uint8_t>> kept;    // what a recording noted
    std::map<std::string, std::vector<uint8_t>> played;  // what the played demo holds
};

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class DemoCardSetTest : public TestSupport::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            m_oldDataHome = old;
        }
        setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    }
    void TearDown() override {
        Gamespace::PlayerList::Destroy();
        if (m_oldDataHome) {
            setenv("XDG_DATA_HOME", m_oldDataHome->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        TempDirTest::TearDown();
    }
    static void MakeSet(const fs::path& folder) {
        for (int i = 1; i <= 3; ++i) {
            Write(folder / ("0" + std::to_string(i) + ".png"), "picture " + std::to_string(i));
        }
    }
    // Records with `sys` as it stands; the note it kept, as a played demo holds it.
    static std::map<std::string, std::vector<uint8_t>> Record(DemoSysApp sys) {
        sys.recording = true;
        EXPECT_EQ(Gamespace::NoteOrCheckDemoCardSet(&sys), "");
        EXPECT_EQ(sys.kept.count(Gamespace::kCardSetNote), 1u);
        return sys.kept;
    }

    std::optional<std::string> m_oldDataHome;
};

TEST_F(DemoCardSetTest, ANoteReadsBackAsWrittenAndNothingElseReadsAsOne) {
    const CardSetNote note{"own:Sea", "/home/a/Sea/", true, "3 files, 27 bytes, 0123456789abcdef"};
    EXPECT_EQ(CardSetNote::Decode(note.Encode()), note);
    const CardSetNote builtIn{"Shapes", "", false, ""};
    EXPECT_EQ(CardSetNote::Decode(builtIn.Encode()), builtIn);
    const std::vector<std::string> bad = {"", "id=x\n", "id=x\nfolder=\nrun=2\ndigest=\n",
                                          note.Encode() + "more", "folder=\nid=\nrun=0\ndigest=\n"};
    for (const std::string& bytes : bad) {
        EXPECT_FALSE(CardSetNote::Decode(bytes)) << bytes;
    }
}

// A set given with "-cards=": the replay takes the recorded folder by
// itself, and says when what it holds is not what the recording played with.
TEST_F(DemoCardSetTest, AReplayFindsTheRecordedFolderAndSaysWhenItChanged) {
    const std::string folder = (m_dir / "Sea").string() + "/";
    const struct {
        const char* what;
        void (*change)(const fs::path&);
        const char* says;  // part of the message; "" for none
    } cases[] = {
        {"the same pictures", [](const fs::path&) {}, ""},
        {"a picture changed",
         [](const fs::path& f) { Write(f / "02.png", "picture 2, painted over"); },
         "the pictures of the card set \"Sea\" in \""},
        {"the folder gone", [](const fs::path& f) { fs::remove_all(f); },
         "the card set \"Sea\" it was recorded with (\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        MakeSet(folder);
        DemoSysApp recorder;
        recorder.cardsGiven = folder;
        const auto notes = Record(recorder);
        c.change(folder);

        DemoSysApp player;  // no "-cards=" on the replay's command line
        player.played = notes;
        EXPECT_EQ(Gamespace::RunCardSetFolder(&player), folder);
        const std::string said = Gamespace::NoteOrCheckDemoCardSet(&player);
        if (std::string(c.says).empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_NE(said.find("It plays on"), std::string::npos) << said;
        }
        EXPECT_TRUE(player.kept.empty());  // a replay records nothing
    }
}

// A set the player chose (kept in the recorded profile) is looked for in the
// player's card folders; another set, or none, is named.
TEST_F(DemoCardSetTest, APlayersOwnSetIsCheckedWhereTheGameLooksForIt) {
    MakeSet(m_dir / "data/Vornique/cards/Sea");
    Gamespace::Player ann(true, "Ann", 0);
    ann.cardSet = "own:Sea";
    ASSERT_TRUE(Gamespace::PlayerList::Instance()->Add(ann));
    const auto notes = Record(DemoSysApp{});
    const auto note = CardSetNote::Decode(
        std::string(notes.begin()->second.begin(), notes.begin()->second.end()));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->id, "own:Sea");
    EXPECT_FALSE(note->forThisRun);
    EXPECT_NE(note->digest.find("3 files"), std::string::npos) << note->digest;

    DemoSysApp player;
    player.played = notes;
    EXPECT_EQ(Gamespace::RunCardSetFolder(&player), "");
    EXPECT_EQ(Gamespace::NoteOrCheckDemoCardSet(&player), "");

    fs::remove_all(m_dir / "data/Vornique/cards/Sea");
    EXPECT_NE(Gamespace::NoteOrCheckDemoCardSet(&player).find("is missing here"),
              std::string::npos);

    Gamespace::PlayerList::Instance()->GetCurrent().cardSet = "";
    EXPECT_NE(Gamespace::NoteOrCheckDemoCardSet(&player).find(
                  "recorded with the card set \"Sea\", and this replay plays with \"Pictures\""),
              std::string::npos);
}

// Neither recording nor playing: nothing is read or kept; an older demo
// without a note plays without a word.
TEST_F(DemoCardSetTest, WithoutANoteNothingIsSaid) {
    MakeSet(m_dir / "Sea");
    DemoSysApp plain;
    plain.cardsGiven = (m_dir / "Sea").string();
    EXPECT_EQ(Gamespace::NoteOrCheckDemoCardSet(&plain), "");
    EXPECT_TRUE(plain.kept.empty());
    EXPECT_EQ(Gamespace::NoteOrCheckDemoCardSet(nullptr), "");
}

}  // namespace
