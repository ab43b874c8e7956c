// Players and the computer opponent on the rules alone: scores, attempts,
// the winner and the draw, and how the computer's strengths play on fixed
// seeds (its choices come from a generator seeded from the deal).

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <set>
#include <vector>

#include "game/rules/Computer.h"
#include "game/rules/DealRandom.h"
#include "game/rules/PairsGame.h"

namespace {

using Gamespace::Rules::ComputerPlayer;
using Gamespace::Rules::DealRandom;
using Gamespace::Rules::MakeDeal;
using Gamespace::Rules::PairsGame;
using Gamespace::Rules::SeedFromDeal;
using Gamespace::Rules::Strength;
using Gamespace::Rules::TurnResult;

// Presses on a field whose pairs are cards 2k and 2k + 1, and where they leave
// the players: whose turn it is, pairs, attempts, and who leads.
struct ScoreCase {
    const char* name;
    size_t players;
    size_t cards;
    std::vector<size_t> presses;
    size_t turnAfter;
    std::vector<uint16_t> pairs;
    std::vector<uint16_t> attempts;
    std::vector<size_t> leaders;  // one: the winner; more: a draw
};

class Scores : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(Scores, TurnsPassOnAMissAndStayOnAPair) {
    const ScoreCase& c = GetParam();
    PairsGame game(c.cards, c.players);
    for (size_t card : c.presses) {
        ASSERT_NE(game.Turn(card).result, TurnResult::Ignored) << "card " << card;
    }
    EXPECT_EQ(game.CurrentPlayer(), c.turnAfter);
    EXPECT_EQ(game.PairsFound(), c.pairs);
    EXPECT_EQ(game.AttemptsBy(), c.attempts);
    EXPECT_EQ(game.Leaders(), c.leaders);
    EXPECT_EQ(std::accumulate(c.attempts.begin(), c.attempts.end(), 0), game.Attempts());
}

INSTANTIATE_TEST_SUITE_P(
    Players, Scores,
    ::testing::Values(
        // A pair keeps the turn: the first player clears the field alone.
        ScoreCase{"sweep", 2, 4, {0, 1, 2, 3}, 0, {2, 0}, {2, 0}, {0}},
        // A miss passes it on; the second player finds both.
        ScoreCase{"miss", 2, 4, {0, 2, 1, 0, 3, 2}, 1, {0, 2}, {1, 2}, {1}},
        // One pair each: a draw.
        ScoreCase{"draw", 2, 6, {0, 1, 2, 4, 3, 2}, 1, {1, 1}, {2, 1}, {0, 1}},
        // Three players: the turn goes round past the last to the first.
        ScoreCase{"round", 3, 6, {0, 2, 1, 4, 3, 5, 2, 3}, 0, {1, 0, 0}, {2, 1, 1}, {0}},
        // Four players, nobody scores yet: all lead together.
        ScoreCase{"none", 4, 8, {0, 2, 1, 4}, 2, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Plays a whole field: `seats` players of which those with a computer play
// by it and the others (a person) turn random face-down cards. Every card
// turned up is seen by every computer. `check` hears each computer choice
// before it is made, with the cards turned up so far.
struct Seat {
    bool computer = false;
    Strength strength = Strength::Good;
};
using Check = std::function<void(const PairsGame&, const std::set<size_t>& shown, size_t card)>;
PairsGame PlayField(uint64_t seed, size_t cards, const std::vector<Seat>& seats,
                    const Check& check = nullptr) {
    DealRandom dealRandom(seed);
    const auto deal = MakeDeal(dealRandom, 4, cards, 10);
    DealRandom random(SeedFromDeal(deal));
    DealRandom person(seed * 7 + 1);
    std::vector<ComputerPlayer> computers;
    for (const Seat& s : seats) {
        computers.emplace_back(s.strength);
    }
    PairsGame game(cards, seats.size());
    std::set<size_t> shown;
    for (int guard = 0; !game.Finished() && guard < 10'000; ++guard) {
        const size_t who = game.CurrentPlayer();
        size_t card = SIZE_MAX;
        if (seats[who].computer) {
            card = computers[who].Choose(game, random);
            if (check) {
                check(game, shown, card);
            }
        } else {
            std::vector<size_t> down;
            for (size_t i = 0; i < game.Cards().size(); ++i) {
                if (game.Cards()[i].inPlay && !game.Cards()[i].faceUp) {
                    down.push_back(i);
                }
            }
            card = down[person.Below(static_cast<uint32_t>(down.size()))];
        }
        const auto outcome = game.Turn(card);
        EXPECT_NE(outcome.result, TurnResult::Ignored) << "card " << card;
        shown.insert(card);
        for (size_t s = 0; s < seats.size(); ++s) {
            if (seats[s].computer) {
                computers[s].See(game, card, random);
            }
        }
    }
    EXPECT_TRUE(game.Finished());
    return game;
}

// The sharp computer keeps every card it was shown: with a pair it knows it
// takes that pair first; a second card is the match when that was shown, and
// no card it was shown is ever turned in the hope of something new.
TEST(Computer, SharpTakesEveryKnownPairAndNeverTurnsAShownCardForNothing) {
    size_t choices = 0;
    size_t pairsTaken = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        auto check = [&](const PairsGame& game, const std::set<size_t>& shown, size_t card) {
            ++choices;
            const auto& cards = game.Cards();
            auto known = [&](size_t i) { return shown.count(i) > 0 && cards[i].inPlay; };
            if (game.Selected().size() == 1) {
                const size_t match = game.Selected().front() ^ 1u;  // pairs: cards 2k, 2k + 1
                if (known(match)) {
                    EXPECT_EQ(card, match) << "seed " << seed;
                } else {
                    EXPECT_FALSE(known(card)) << "seed " << seed << " card " << card;
                }
                return;
            }
            bool knownPair = false;
            for (size_t i = 0; i < cards.size(); ++i) {
                knownPair = knownPair || (known(i) && known(i ^ 1u) && !cards[i].faceUp);
            }
            if (knownPair) {
                ++pairsTaken;
                EXPECT_TRUE(known(card) && known(card ^ 1u))
                    << "seed " << seed << ": a known pair was left for card " << card;
            } else {
                EXPECT_FALSE(known(card)) << "seed " << seed << " card " << card;
            }
        };
        PlayField(seed, 20, {{false, Strength::Good}, {true, Strength::Sharp}}, check);
    }
    EXPECT_GT(choices, 400u);
    EXPECT_GT(pairsTaken, 40u);  // the case the rule is about did come up
}

// Alone on a Hard field over the same 100 seeds, a weaker memory costs
// attempts: forgetful needs clearly more than good, good more than sharp;
// and against each other on the same fields sharp wins most games.
TEST(Computer, TheForgetfulStrengthIsWeakerOnFixedSeeds) {
    const Strength strengths[] = {Strength::Forgetful, Strength::Good, Strength::Sharp};
    int attempts[3] = {0, 0, 0};
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        for (int s = 0; s < 3; ++s) {
            attempts[s] += PlayField(seed, 20, {{true, strengths[s]}}).Attempts();
        }
    }
    EXPECT_GT(attempts[0], attempts[1] * 11 / 10) << attempts[0] << " vs " << attempts[1];
    EXPECT_GT(attempts[1], attempts[2]) << attempts[1] << " vs " << attempts[2];
    EXPECT_GE(attempts[2], 100 * 10);  // never below one attempt a pair

    int sharpWins = 0;
    int forgetfulWins = 0;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        const auto leaders =
            PlayField(seed, 20, {{true, Strength::Forgetful}, {true, Strength::Sharp}}).Leaders();
        if (leaders.size() == 1) {
            (leaders.front() == 1 ? sharpWins : forgetfulWins) += 1;
        }
    }
    EXPECT_GT(sharpWins, 2 * forgetfulWins) << sharpWins << " vs " << forgetfulWins;
}

// A computer with a full memory watches another player find a pair: the
// found cards leave its memory and take no place there, so every other card
// it had in mind stays (the forgetful holds 4, the good 8).
TEST(Computer, AFoundPairTakesNoPlaceInMemory) {
    for (const Strength strength : {Strength::Forgetful, Strength::Good}) {
        const size_t capacity = MemoryOf(strength).capacity;
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(testing::Message()
                         << "strength " << static_cast<int>(strength) << " seed " << seed);
            DealRandom random(seed);
            PairsGame game(2 * capacity, 2);
            ComputerPlayer computer(strength);
            // One card of each pair in mind, until the memory is full.
            for (size_t pair = 0; pair < capacity; ++pair) {
                for (int tries = 0; tries < 1000 && !computer.Knows(2 * pair); ++tries) {
                    computer.See(game, 2 * pair, random);
                }
                ASSERT_TRUE(computer.Knows(2 * pair));
            }
            // The person finds pair 0, the card in mind first.
            for (const size_t card : {size_t{0}, size_t{1}}) {
                ASSERT_NE(game.Turn(card).result, TurnResult::Ignored);
                computer.See(game, card, random);
            }
            ASSERT_FALSE(game.Cards()[0].inPlay);
            EXPECT_FALSE(computer.Knows(0));
            EXPECT_FALSE(computer.Knows(1));
            for (size_t pair = 1; pair < capacity; ++pair) {
                EXPECT_TRUE(computer.Knows(2 * pair)) << "card " << 2 * pair << " was pushed out";
            }
        }
    }
}

// The same deal gives the same seed, so a replay makes the same choices.
TEST(Computer, TheSameDealGivesTheSameChoices) {
    for (uint64_t seed : {3u, 17u}) {
        const auto a = PlayField(seed, 16, {{true, Strength::Good}, {true, Strength::Forgetful}});
        const auto b = PlayField(seed, 16, {{true, Strength::Good}, {true, Strength::Forgetful}});
        EXPECT_EQ(a.AttemptsBy(), b.AttemptsBy());
        EXPECT_EQ(a.PairsFound(), b.PairsFound());
    }
    DealRandom r1(5);
    DealRandom r2(6);
    EXPECT_NE(SeedFromDeal(MakeDeal(r1, 4, 20, 10)), SeedFromDeal(MakeDeal(r2, 4, 20, 10)));
}

}  // namespace
