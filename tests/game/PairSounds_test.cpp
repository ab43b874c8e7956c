// The game's sounds on the mixer's output: each follows its own volume (a
// found pair the effects volume, the song the music volume).

#include "game/GameFixture.h"
#include "support/SoundFiles.h"

#include <map>
#include <memory>
#include <string>

#include "framework/platform/Audio.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "game/Style.h"

using Gamespace::CardLayouts;
using Gamespace::FieldMgr;
using Gamespace::PlayerList;

namespace {

class NoObserver : public Gamespace::FieldMgrObserver {
public:
    void OnMemorizeFinished() override {}
    void OnFieldCleared(uint16_t) override {}
};

struct VolumeCase {
    double music;
    double effects;
    bool pairHeard;
    bool songHeard;
};

class PairSoundTest : public TestSupport::GameTest,
                      public ::testing::WithParamInterface<VolumeCase> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        app.UseSoundPlayers(std::make_unique<Brisk::DSoundManager>(&mixer, &app.clock),
                            std::make_unique<Brisk::StreamMusicInterface>(&mixer));
        app.SetMusicVolume(GetParam().music);
        app.SetSfxVolume(GetParam().effects);
        CardLayouts::Build();
        field = FieldMgr::Instance();
        field->Init(&observer);
    }
    void TearDown() override {
        GameTest::TearDown();
        app.UseSoundPlayers(nullptr, nullptr);
    }
    int Peak(int frames) { return TestSupport::Peak(mixer, frames); }

    Brisk::Platform::Mixer mixer;
    NoObserver observer;
    FieldMgr* field = nullptr;
};

TEST_P(PairSoundTest, AFoundPairFollowsTheEffectsVolume) {
    PlayerList::Instance()->GetCurrent().difficulty = 0;
    field->SeedDeals(11);
    field->BuildField();
    field->ShowAllFaces(true);
    Advance(3000);  // the count-down: the cards face down and playable
    std::map<uint16_t, std::vector<FieldMgr::Card*>> pairs;
    for (const auto& card : field->GetCards()) {
        pairs[card->pair].push_back(card.get());
    }
    ASSERT_EQ(Peak(4410), 0);  // nothing plays before the first press
    for (FieldMgr::Card* card : pairs.begin()->second) {
        Click(card->cover);
        field->FinishMotion();
    }
    ASSERT_TRUE(pairs.begin()->second[1]->face->IsShown());
    Peak(44100 * 15 / 100);            // the second card's click (0.12 s) is over
    const int peak = Peak(44100 / 4);  // the pair's cue still sounds (0.45 s)
    if (GetParam().pairHeard) {
        EXPECT_GT(peak, 0);
    } else {
        EXPECT_EQ(peak, 0);
    }
}

TEST_P(PairSoundTest, TheSongFollowsTheMusicVolumeAndIsStreamed) {
    auto* sounds = static_cast<Brisk::DSoundManager*>(app.GetSoundManager());
    auto* songs = static_cast<Brisk::StreamMusicInterface*>(app.GetMusicInterface());
    const int effects = sounds->CountLoadedSounds();  // the field's
    ControlLibrary::ISound* song = Gamespace::LoadSong("sounds/back.ogg", 0.2);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(songs->CountLoadedSongs(), 1u);
    EXPECT_EQ(sounds->CountLoadedSounds(), effects);
    song->Play(true);
    const int peak = Peak(44100);
    if (GetParam().songHeard) {
        EXPECT_GT(peak, 0);
    } else {
        EXPECT_EQ(peak, 0);
    }
    ControlLibrary::GetFactory()->ReleaseSound(song);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, PairSoundTest,
    ::testing::Values(VolumeCase{0.0, 1.0, true, false}, VolumeCase{1.0, 0.0, false, true},
                      VolumeCase{0.0, 0.0, false, false}, VolumeCase{1.0, 1.0, true, true}),
    [](const ::testing::TestParamInfo<VolumeCase>& info) {
        return "music" + std::to_string(static_cast<int>(info.param.music * 100)) + "_effects" +
               std::to_string(static_cast<int>(info.param.effects * 100));
    });

}  // namespace
