#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/MainThreadWork.h"
#include "time/ITimeSystem.h"

namespace Gamespace {

// Runs the field's short animations on the game's time: one time object
// ticks every kFrameMs while anything moves, and each animation is given its
// progress from 0 to 1 at every tick. Animations only show what the rules
// already decided; a press finishes them all at once, and with "Reduce
// motion" each one ends as soon as it is added.
//
// Threads: everything on the main thread; the time object's ticks on the
// timer thread are handed over to it.
class CardMotion : public TimeLibrary::TimeObjectMessageObserver {
public:
    static constexpr int32_t kFrameMs = 10;

    // `step` gets the progress (0 to 1, reaching exactly 1 once); `done`, if
    // any, runs right after the last step.
    struct Animation {
        int32_t lengthMs = 0;
        std::function<void(double)> step;
        std::function<void()> done;
        int32_t delayMs = 0;  // waits this long before its first step
    };

    CardMotion() = default;
    ~CardMotion() override;
    CardMotion(const CardMotion&) = delete;
    CardMotion& operator=(const CardMotion&) = delete;

    // Starts `animation`; finished at once when motion is reduced, or when
    // the time system cannot run it.
    void Add(Animation animation);
    // Brings every running animation to its end state, in the order added.
    void FinishAll();
    // Drops every animation without its end (the objects are going away).
    void Cancel();
    bool IsMoving() const { return !m_running.empty(); }

    // The timer thread: hands the frame over to the main thread.
    void OnTimeObjectTick(int32_t id) override;

private:
    struct Running {
        Animation animation;
        int32_t elapsedMs = 0;
    };
    static void Finish(Animation& animation);
    // One frame of every running animation (main thread).
    void Tick();

    std::vector<Running> m_running;
    bool m_finishing = false;
    TimeLibrary::ITimeObject* m_ticker = nullptr;  // owned by the time system
    // Frames on their way to the main thread; those from before a press
    // (which finishes everything) are dropped.
    KernelLibrary::MainThreadHandOff m_frames;
};

}  // namespace Gamespace
