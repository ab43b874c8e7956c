// A gamepad on a screen at rest: the loop sleeps between inputs, yet a press
// that comes during its sleep is handled within a frame, and an open pad
// does not keep the loop stepping.

#include "support/WholeGameFixture.h"

#include <functional>
#include <utility>

namespace {

// The test's clock, whose sleeps may carry one event: it happens at its time
// inside the sleep that spans it, as a player's press comes while the loop
// waits. The loop's own sleeps are all that moves the time here.
class EventfulClock final : public Brisk::Platform::Clock {
public:
    explicit EventfulClock(Brisk::Platform::ManualClock& base) : m_base(base) {}
    uint32_t Milliseconds() const override { return m_base.Milliseconds(); }
    uint64_t Counter() const override { return m_base.Counter(); }
    uint64_t CounterFrequency() const override { return m_base.CounterFrequency(); }
    void Sleep(uint32_t ms) override {
        if (m_event) {
            const int32_t until = static_cast<int32_t>(m_at - m_base.Milliseconds());
            if (until < static_cast<int32_t>(ms)) {
                const uint32_t before = static_cast<uint32_t>(std::max(until, 0));
                m_base.Sleep(before);
                std::exchange(m_event, nullptr)();
                m_base.Sleep(ms - before);
                return;
            }
        }
        m_base.Sleep(ms);
    }
    void SleepMicros(uint64_t us) override { m_base.SleepMicros(us); }
    void Yield() override { m_base.Yield(); }
    // `event` happens at Milliseconds() == `at`, during a sleep.
    void At(uint32_t at, std::function<void()> event) {
        m_at = at;
        m_event = std::move(event);
    }

private:
    Brisk::Platform::ManualClock& m_base;
    uint32_t m_at = 0;
    std::function<void()> m_event;
};

class PadWake : public WholeGame {
protected:
    void TearDown() override {
        app->SetClock(&appClock);
        WholeGame::TearDown();
    }
    // Steps the loop, its sleeps moving the time, until `done` or 3 s of
    // the loop's time have passed; the time it took, or none.
    std::optional<uint32_t> StepUntil(EventfulClock& clock, const std::function<bool()>& done) {
        const uint32_t start = clock.Milliseconds();
        for (int i = 0; i < 20'000 && clock.Milliseconds() - start < 3000; ++i) {
            bool updated = false;
            app->UpdateAppStep(&updated);
            ComparePartialDraw();
            if (done()) {
                return clock.Milliseconds() - start;
            }
        }
        return std::nullopt;
    }
    // Until the loop waits for input twice in a row: at rest.
    void Rest(EventfulClock& clock) {
        const int waits = AppStateAccess::Counters(*app).idleWaits;
        ASSERT_TRUE(StepUntil(clock, [&] {
            return AppStateAccess::Counters(*app).idleWaits >= waits + 2;
        })) << "the start screen never comes to rest";
    }
};

TEST_F(PadWake, APressDuringTheLoopsSleepIsHandledWithinAFrame) {
    CreatePlayer("Pat");
    TestSupport::VirtualPad pad;
    ASSERT_TRUE(pad.IsPlugged());
    Frames(2);
    ASSERT_EQ(AppStateAccess::Pump(*app)->CountGamepads(), 1);
    EventfulClock clock(appClock);
    app->SetClock(&clock);

    // Presses early and late in the loop's sleep of up to a second.
    for (const uint32_t delay : {100u, 730u, 995u}) {
        Rest(clock);
        const int highlight = game->GetStartHighlight();
        const uint32_t at = clock.Milliseconds() + delay;
        clock.At(at, [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, false); });
        const auto taken = StepUntil(clock, [&] { return game->GetStartHighlight() != highlight; });
        ASSERT_TRUE(taken) << "the press " << delay << " ms into the sleep is never handled";
        EXPECT_LE(clock.Milliseconds() - at, 10u) << "the press " << delay << " ms into the sleep";
        pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        Frames(2);
    }
}

// With a pad open and nothing pressed, the loop still sleeps: it looks at the
// pad between its frames, but runs no updates for it.
TEST_F(PadWake, AnOpenPadKeepsTheLoopAtRest) {
    CreatePlayer("Pat");
    TestSupport::VirtualPad pad;
    ASSERT_TRUE(pad.IsPlugged());
    Frames(2);
    EventfulClock clock(appClock);
    app->SetClock(&clock);
    Rest(clock);
    const int updates = AppStateAccess::Counters(*app).updates;
    const uint32_t start = clock.Milliseconds();
    StepUntil(clock, [&] { return clock.Milliseconds() - start >= 2000; });
    EXPECT_LE(AppStateAccess::Counters(*app).updates - updates, 4);
}

}  // namespace
