// Games with others at one screen, on the whole program: "Players" from the
// start screen, turns shown by name and a marker, the result with the winner,
// "Play again", the records each profile keeps apart from its solo bests, and
// the computer opponent moving on the game's own time.

#include "support/ProfileBytes.h"
#include "support/WholeGameFixture.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "controls/TextVO.h"
#include "framework/platform/MessageBox.h"
#include "game/rules/Computer.h"

namespace {

using TestSupport::Block;
using TestSupport::Joined;
using TestSupport::SavedProfile;

class PlayersGame : public WholeGame {
protected:
    Gamespace::PlayersDlg* Players() const { return game->GetPlayersDialog(); }
    ControlLibrary::IButtonVO* PlayersButton() const {
        return Start()->GetRowButton(Gamespace::StartMgr::RowSlot::Players);
    }
    // A second player made through the invitation (they become current).
    void AddPlayer(const std::string& name) {
        Click(Start()->GetCreateButton());
        ASSERT_TRUE(Shown(Start()->GetNewPlayerDialog()));
        Type(name);
        Key(SDLK_RETURN);
        ASSERT_FALSE(Shown(Start()->GetNewPlayerDialog()));
    }
    // Clicks seat `seat` until it reads `caption`.
    void ChooseSeat(size_t seat, const std::string& caption) {
        for (int i = 0; i < 12 && ButtonText(Players()->GetSeatButton(seat)) != caption; ++i) {
            Click(Players()->GetSeatButton(seat));
        }
        ASSERT_EQ(ButtonText(Players()->GetSeatButton(seat)), caption);
    }
    static std::string ButtonText(ControlLibrary::IButtonVO* button) {
        return static_cast<ControlLibrary::ButtonVO_impl*>(
                   static_cast<ControlLibrary::ButtonVO_bridge*>(button)->GetImpl())
            ->GetText();
    }
    std::string MatchText() const {
        auto* impl = static_cast<ControlLibrary::TextBoxVO_impl*>(
            static_cast<ControlLibrary::TextBoxVO_bridge*>(Play()->GetMatchDialog()->GetTextBox())
                ->GetImpl());
        std::string text;
        for (const auto& line : impl->GetLines()) {
            text += line.text + "|";
        }
        return text;
    }
    // Whose turn the screen shows: the marker's row.
    size_t MarkedRow() const {
        const auto marker = Play()->GetTurnMarker()->GetScreenRect();
        for (size_t i = 0; i < Gamespace::GameMgr::kMaxSeats; ++i) {
            const auto row = Play()->GetScoreLabel(i)->GetScreenRect();
            if (marker.y + marker.height / 2 >= row.y &&
                marker.y + marker.height / 2 < row.y + row.height) {
                return i;
            }
        }
        return SIZE_MAX;
    }
    // The pairs still to find, by pair number.
    std::vector<std::vector<FieldMgr::Card*>> PairsInPlay() const {
        std::vector<std::vector<FieldMgr::Card*>> left;
        for (const auto& [pair, two] : Pairs()) {
            if (two[0]->inPlay) {
                left.push_back(two);
            }
        }
        return left;
    }
};

TEST_F(PlayersGame, TwoPlayersTakeTurnsAndTheWinnerIsCountedApartFromSoloBests) {
    CreatePlayer("Ann");
    AddPlayer("Ben");  // Ben is current and plays first
    Click(PlayersButton());
    ASSERT_TRUE(Shown(Players()));
    EXPECT_EQ(ButtonText(Players()->GetSeatButton(0)), "Nobody");
    EXPECT_FALSE(Players()->GetPlayButton()->IsEnabled());
    ChooseSeat(0, "Ann");
    Click(Players()->GetPlayButton());
    ASSERT_TRUE(Play()->IsActive());
    Wait(3000);

    EXPECT_EQ(LabelText(Play()->GetScoreLabel(0)), "Ben: 0");
    EXPECT_EQ(LabelText(Play()->GetScoreLabel(1)), "Ann: 0");
    EXPECT_FALSE(Play()->GetScoreLabel(2)->IsShown());
    EXPECT_TRUE(Play()->GetTurnMarker()->IsShown());
    EXPECT_EQ(MarkedRow(), 0u);

    auto pairs = Pairs();
    Click(pairs[0][0]->cover);
    Click(pairs[0][1]->cover);  // Ben's pair: he goes on
    EXPECT_EQ(LabelText(Play()->GetScoreLabel(0)), "Ben: 1");
    EXPECT_EQ(MarkedRow(), 0u);
    Click(pairs[1][0]->cover);
    Click(pairs[2][0]->cover);  // a miss: Ann's turn
    EXPECT_EQ(MarkedRow(), 1u);
    EXPECT_EQ(Play()->GetScoreLabel(1)->GetColour(), Gamespace::kGold);
    EXPECT_EQ(Play()->GetScoreLabel(0)->GetColour(), Gamespace::kPaleYellow);
    Screen("players-turn");
    // Ann finds every other pair (the miss's cards turn back at her first press).
    for (const auto& two : PairsInPlay()) {
        Click(two[1]->cover);
        Click(two[0]->cover);
    }
    ASSERT_TRUE(Shown(Play()->GetMatchDialog()));
    EXPECT_FALSE(Shown(Play()->GetFinishDialog()));
    EXPECT_EQ(MatchText(), "Ann wins!|Ben   pairs: 1   attempts: 2|Ann   pairs: 9   attempts: 9|");

    // The records: a game with others each, Ann's win; no solo best for anyone.
    EXPECT_EQ(ReadBytes("save/Ann.usr"), Joined({SavedProfile(0, "Ann", Gamespace::kHard),
                                                 Block("WITH", 1, {0, 0, 0, 1, 0, 0, 0, 1})}));
    EXPECT_EQ(ReadBytes("save/Ben.usr"), Joined({SavedProfile(1, "Ben", Gamespace::kHard),
                                                 Block("WITH", 1, {0, 0, 0, 1, 0, 0, 0, 0})}));

    // "Play again": a new deal for the same two.
    Click(Play()->GetMatchDialog()->GetPlayAgainButton());
    EXPECT_FALSE(Shown(Play()->GetMatchDialog()));
    Wait(3000);
    EXPECT_EQ(LabelText(Play()->GetScoreLabel(0)), "Ben: 0");
    EXPECT_EQ(LabelText(Play()->GetScoreLabel(1)), "Ann: 0");
    EXPECT_EQ(MarkedRow(), 0u);

    // Back on the start screen "Play" is the solo game again.
    Key(SDLK_ESCAPE);
    Click(Play()->GetMenuDialog()->GetMainMenuButton());
    ASSERT_TRUE(Start()->IsActive());
    Click(Start()->GetPlayButton());
    Wait(3000);
    EXPECT_FALSE(Play()->GetScoreLabel(0)->IsShown());
    EXPECT_FALSE(Play()->GetTurnMarker()->IsShown());
}

// The computer moves on the game's time, a card a second, and any key makes
// its next move at once; it plays the field to its end with the player.
TEST_F(PlayersGame, TheComputerTurnsACardASecondAndAKeyHurriesIt) {
    CreatePlayer("Kai");
    Click(PlayersButton());
    ChooseSeat(0, "Computer (sharp)");
    // A new player typed in takes the next free seat.
    Type("Lu");
    Key(SDLK_RETURN);
    EXPECT_EQ(ButtonText(Players()->GetSeatButton(1)), "Lu");
    ASSERT_NE(Gamespace::PlayerList::Instance()->Find("Lu"), nullptr);
    EXPECT_TRUE(fs::exists("save/Lu.usr"));
    ChooseSeat(1, "Nobody");  // on second thoughts: the two of them
    Key(SDLK_RETURN);         // an empty name box: "Play"
    ASSERT_TRUE(Play()->IsActive());
    Wait(3000);
    EXPECT_EQ(LabelText(Play()->GetScoreLabel(1)), "Computer (sharp): 0");

    FieldMgr* field = FieldMgr::Instance();
    auto pairs = Pairs();
    Click(pairs[0][0]->cover);
    Click(pairs[1][0]->cover);  // a miss: the computer's turn
    EXPECT_EQ(MarkedRow(), 1u);
    EXPECT_TRUE(field->IsComputerTurn());
    Wait(500);
    EXPECT_EQ(field->GetTurnedCount(), 2);  // the miss stays up to be seen
    Wait(600);
    EXPECT_EQ(field->GetTurnedCount(), 3);  // its first card, a second after the miss
    EXPECT_FALSE(pairs[1][0]->face->IsShown());
    Key(SDLK_SPACE);  // hurried: its second card now
    EXPECT_EQ(field->GetTurnedCount(), 4);
    // A click on a card during its turn hurries it too, and turns nothing for the player.
    const uint16_t before = field->GetTurnedCount();
    const bool stillItsTurn = field->IsComputerTurn();
    Click(pairs[0][1]->cover);
    if (stillItsTurn) {
        EXPECT_EQ(field->GetTurnedCount(), before + 1);
    }

    // Play on: the player takes a whole pair on each of their turns.
    for (int guard = 0; guard < 400 && !Shown(Play()->GetMatchDialog()); ++guard) {
        if (field->IsComputerTurn()) {
            Wait(1000);
            continue;
        }
        ASSERT_TRUE(TakeAPair());
    }
    ASSERT_TRUE(Shown(Play()->GetMatchDialog()));
    EXPECT_NE(MatchText().find("Computer (sharp)   pairs: "), std::string::npos) << MatchText();
    const Gamespace::Player* kai = Gamespace::PlayerList::Instance()->Find("Kai");
    EXPECT_EQ(kai->gamesWithOthers, 1u);
    EXPECT_FALSE(kai->HasBests());
}

// The computer's moves come from the time system's steps, as the timer
// thread runs them from its clock (here a manual one, moved on by the test),
// while the player's keys and clicks come on the main thread: a second of
// game time turns its next card; a key in between makes that move at once
// and the step's own move, already handed over, is dropped.
TEST_F(PlayersGame, TheComputerMovesOnTheTimeSystemsStepsBesideThePlayersPresses) {
    CreatePlayer("Max");
    Click(PlayersButton());
    ChooseSeat(0, "Computer (good)");
    Click(Players()->GetPlayButton());
    Wait(3000);  // the count-down, stepped by hand
    auto* time = static_cast<TimeLibrary::TimeSystem_impl*>(TimeLibrary::GetTimeSystem());
    ASSERT_TRUE(time->StartSchedule());
    // The clock moves 5 ms at a time; the steps due run as the timer thread
    // would run them, and the main loop takes what they hand over.
    auto advance = [&](int ms) {
        for (int t = 0; t < ms; t += 5) {
            timeClock.Advance(5);
            time->RunDueSteps();
            if (t % 50 == 0) {
                Frames(1);
            }
        }
        Frames(3);
    };
    FieldMgr* field = FieldMgr::Instance();
    int stepMoves = 0;
    int hurried = 0;
    for (int guard = 0; guard < 400 && !Shown(Play()->GetMatchDialog()); ++guard) {
        if (field->IsMoving()) {
            advance(FieldMgr::kCelebrationMs);
            continue;
        }
        if (!field->IsComputerTurn()) {
            if (!((guard % 2 == 0) && MissAPair())) {
                ASSERT_TRUE(TakeAPair());
            }
            continue;
        }
        const uint16_t before = field->GetTurnedCount();
        if (guard % 3 == 0) {
            // Its move is handed over by the step; the key comes first.
            for (int t = 0; t < FieldMgr::kComputerStepMs && !KernelLibrary::HasMainThreadWork();
                 t += 5) {
                timeClock.Advance(5);
                time->RunDueSteps();
            }
            ASSERT_TRUE(KernelLibrary::HasMainThreadWork());
            Key(SDLK_SPACE);
            EXPECT_EQ(field->GetTurnedCount(), before + 1) << "one move for the key and the step";
            ++hurried;
            continue;
        }
        advance(FieldMgr::kComputerStepMs);
        EXPECT_EQ(field->GetTurnedCount(), before + 1) << "a card a second";
        ++stepMoves;
    }
    time->StopTimer();
    ASSERT_TRUE(Shown(Play()->GetMatchDialog()));
    EXPECT_GT(stepMoves, 2);
    EXPECT_GT(hurried, 0);
    const Gamespace::Standing standing = field->GetStanding();
    EXPECT_EQ(standing.pairs[0] + standing.pairs[1], 10);
    EXPECT_GT(standing.attempts[1], 0);
}

// A press between the computer's two cards, while the step that turns its
// second card has handed the move over and the main thread has not run it:
// the press makes that move, the handed-over one is dropped, and every card
// shows what the rules hold (a card the rules hold face down never shows
// its face). The game then plays to its end.
TEST_F(PlayersGame, APressBetweenTheComputersCardsLeavesTheFieldAsTheRulesHoldIt) {
    CreatePlayer("Ida");
    Click(PlayersButton());
    ChooseSeat(0, "Computer (sharp)");
    Click(Players()->GetPlayButton());
    Wait(3000);
    FieldMgr* field = FieldMgr::Instance();
    const auto& rules = field->GetRules();
    auto fieldAsTheRulesHoldIt = [&] {
        field->FinishMotion();
        for (size_t i = 0; i < field->GetCards().size(); ++i) {
            const FieldMgr::Card& card = *field->GetCards()[i];
            const bool up = rules.Cards()[i].faceUp || !rules.Cards()[i].inPlay;
            EXPECT_EQ(card.face->IsShown(), up) << "card " << i;
            EXPECT_NE(card.cover->IsShown(), up) << "card " << i;
        }
    };
    int pressesBetween = 0;
    for (int guard = 0; guard < 400 && !Shown(Play()->GetMatchDialog()); ++guard) {
        if (field->IsMoving()) {
            Wait(FieldMgr::kCelebrationMs);
            continue;
        }
        if (!field->IsComputerTurn()) {
            if (!MissAPair()) {
                ASSERT_TRUE(TakeAPair());
            }
            continue;
        }
        if (rules.Selected().size() != 1) {
            Wait(FieldMgr::kComputerStepMs);  // its first card
            continue;
        }
        // Its first card is up: the step of its second hands the move over.
        const uint16_t before = field->GetTurnedCount();
        for (int t = 0; t < FieldMgr::kComputerStepMs && !KernelLibrary::HasMainThreadWork();
             t += 5) {
            TimeLibrary::GetTimeSystem()->Step();
        }
        ASSERT_TRUE(KernelLibrary::HasMainThreadWork());
        size_t down = 0;
        while (!rules.Cards()[down].inPlay || rules.Cards()[down].faceUp) {
            ++down;
        }
        field->OnMouseDown(field->GetCards()[down]->cover->GetId());  // the press first
        KernelLibrary::RunMainThreadWork();                           // then the loop's update
        EXPECT_EQ(field->GetTurnedCount(), before + 1);
        fieldAsTheRulesHoldIt();
        ++pressesBetween;
    }
    ASSERT_TRUE(Shown(Play()->GetMatchDialog()));
    EXPECT_GT(pressesBetween, 0);
    fieldAsTheRulesHoldIt();
}

// Whole games against each strength on the real timer thread, which steps
// the count-down, the clock, the cards' motion and the computer's moves
// while this thread runs the main loop and presses for the player
// (ThreadSanitizer watches every hand-over). The computer moves every 50 ms
// and the preview lasts a second, so a game takes a few seconds; each is
// bounded by a minute.
class PlayersOnTheTimerThread : public PlayersGame,
                                public ::testing::WithParamInterface<Gamespace::Rules::Strength> {
protected:
    // Records each message box and whether it came on the main thread.
    class BoxRecordingApp : public KernelLibrary::MainApp {
    public:
        using MainApp::MainApp;
        int MsgBox(const std::string& text, const std::string& /*caption*/,
                   int /*flags*/) override {
            std::lock_guard lock(m_lock);
            m_boxes.push_back({text, IsMainThread()});
            return Brisk::Platform::kAnswerOk;
        }
        std::vector<std::pair<std::string, bool>> Boxes() {
            std::lock_guard lock(m_lock);
            return m_boxes;
        }

    private:
        std::mutex m_lock;
        std::vector<std::pair<std::string, bool>> m_boxes;
    };

    void SetUp() override {
        // The time system on the real clock: the fixture keeps one that exists.
        TimeLibrary::CreateTimeSystem(Brisk::Platform::SystemClock());
        PlayersGame::SetUp();
    }
    void TearDown() override {
        if (TimeLibrary::GetTimeSystem() != nullptr) {
            TimeLibrary::GetTimeSystem()->StopTimer();
        }
        PlayersGame::TearDown();
    }
    std::unique_ptr<KernelLibrary::MainApp> MakeApp(Gamespace::GameImpl* theGame) override {
        auto made = std::make_unique<BoxRecordingApp>(theGame);
        boxes = made.get();
        return made;
    }
    // From the start screen into a game against the computer at `strength`,
    // with the timer thread running; the count-down runs on it.
    void StartAgainstTheComputer(Gamespace::Rules::Strength strength) {
        CreatePlayer("Rex");
        Gamespace::PlayerList::Instance()->GetCurrent().comfort.previewSeconds = 1;
        FieldMgr::Instance()->SetComputerStepMs(50);
        Click(PlayersButton());
        ChooseSeat(0, Gamespace::SeatName({"", strength}));
        ASSERT_TRUE(TimeLibrary::GetTimeSystem()->StartTimer());
        Click(Players()->GetPlayButton());
        ASSERT_TRUE(Play()->IsActive());
    }
    // Plays for the person until the result shows or a minute has passed:
    // on their turn a miss where one is left, else a pair; on the computer's
    // turn the main loop runs while the timer thread moves for it. True when
    // the last pair fell to the computer.
    bool PlayToTheEnd() {
        FieldMgr* field = FieldMgr::Instance();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool computerLast = false;
        while (!Shown(Play()->GetMatchDialog()) && std::chrono::steady_clock::now() < deadline) {
            if (Shown(field->GetTimerDialog()) || field->IsComputerTurn() || field->IsMoving() ||
                field->GetRules().Finished()) {
                computerLast = computerLast || field->IsComputerTurn();
                Frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            computerLast = false;
            if (!MissAPair()) {
                TakeAPair();
            }
        }
        return computerLast;
    }

    BoxRecordingApp* boxes = nullptr;
};

TEST_P(PlayersOnTheTimerThread, AWholeGameAgainstTheComputerEnds) {
    StartAgainstTheComputer(GetParam());
    PlayToTheEnd();
    ASSERT_TRUE(Shown(Play()->GetMatchDialog()));
    const Gamespace::Standing standing = FieldMgr::Instance()->GetStanding();
    EXPECT_EQ(standing.pairs[0] + standing.pairs[1], 10);
    EXPECT_GT(standing.attempts[1], 0);
    EXPECT_GT(Play()->GetSeconds(), 0u);  // the clock ran on the timer thread's ticks
    EXPECT_EQ(Gamespace::PlayerList::Instance()->Find("Rex")->gamesWithOthers, 1u);
    EXPECT_TRUE(boxes->Boxes().empty());
}

std::string StrengthName(const testing::TestParamInfo<Gamespace::Rules::Strength>& info) {
    static const char* const kNames[] = {"Forgetful", "Good", "Sharp"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Strengths, PlayersOnTheTimerThread,
                         ::testing::Values(Gamespace::Rules::Strength::Forgetful,
                                           Gamespace::Rules::Strength::Good,
                                           Gamespace::Rules::Strength::Sharp),
                         StrengthName);

// The computer finds the last pair on the timer thread's move and the
// profile cannot be written (a file stands where the save folder was): the
// failure box comes up, from the main thread.
TEST_F(PlayersOnTheTimerThread, AFailedSaveAtTheEndOfTheComputersGameShowsItsBox) {
    StartAgainstTheComputer(Gamespace::Rules::Strength::Sharp);
    fs::rename("save", "save.kept");
    std::ofstream("save") << "not a folder";
    EXPECT_TRUE(PlayToTheEnd()) << "the person took the last pair";
    ASSERT_TRUE(Shown(Play()->GetMatchDialog()));
    const auto shown = boxes->Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].first.find("Your progress cannot be saved"), std::string::npos)
        << shown[0].first;
    EXPECT_TRUE(shown[0].second) << "the box came from another thread";
}

}  // namespace
