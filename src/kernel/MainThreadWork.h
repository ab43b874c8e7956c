#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace KernelLibrary {

// Work other threads hand to the main thread, which owns the game: above all
// what a time object's notification on the timer thread calls for. The main
// loop runs it in its update (MainApp::UpdateOnce) and before it handles a
// close, so nothing handed over is lost to the end of the program.

// Any thread: queues `work` and wakes the main loop if it sleeps.
void PostToMainThread(std::function<void()> work);
// Main thread: runs what is queued, in the order posted, and returns how
// many ran. Work posted while it runs waits for the next call, so a loop that
// posts as fast as it is run cannot hold the main thread.
size_t RunMainThreadWork();
// Whether anything waits to run (any thread).
bool HasMainThreadWork();

// One owner's share of that queue (a screen, a dialog, the card field): what
// it posted is dropped, not run, once the owner is gone or has called Cancel
// since. A time object's notifications for the owner go through it.
//
// Threads: Post from any thread while the owner lives; Cancel and the
// owner's destruction on the main thread. The owner must stop whatever posts
// (destroy its time object) before it is destroyed.
class MainThreadHandOff {
public:
    MainThreadHandOff();
    MainThreadHandOff(const MainThreadHandOff&) = delete;
    MainThreadHandOff& operator=(const MainThreadHandOff&) = delete;

    // `work` runs on the main thread unless Cancel or the owner's end comes first.
    void Post(std::function<void()> work) const;
    // Drops everything posted so far (the game moved on: a new deal, a pause).
    void Cancel();

private:
    struct State {
        std::atomic<uint64_t> generation{0};
    };
    std::shared_ptr<State> m_state;
    const std::weak_ptr<State> m_watch;  // copied by Post on any thread; never changed
};

}  // namespace KernelLibrary
