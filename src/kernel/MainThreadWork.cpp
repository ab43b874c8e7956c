#include "kernel/MainThreadWork.h"

#include <deque>
#include <mutex>

#include "framework/app/BriskAppBase.h"

namespace KernelLibrary {
namespace {

struct Queue {
    std::mutex lock;
    std::deque<std::function<void()>> work;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

void PostToMainThread(std::function<void()> work) {
    Queue& queue = TheQueue();
    {
        std::lock_guard lock(queue.lock);
        queue.work.push_back(std::move(work));
    }
    // Before or during the main loop's wait for input: either way it ends.
    Brisk::BriskAppBase::WakeMainLoop();
}

size_t RunMainThreadWork() {
    Queue& queue = TheQueue();
    size_t due = 0;
    {
        std::lock_guard lock(queue.lock);
        due = queue.work.size();
    }
    // One at a time, never under the lock: a piece of work may post more, or
    // (through a close it causes) run this again, which then goes on in order.
    size_t ran = 0;
    for (; ran < due; ++ran) {
        std::function<void()> next;
        {
            std::lock_guard lock(queue.lock);
            if (queue.work.empty()) {
                break;
            }
            next = std::move(queue.work.front());
            queue.work.pop_front();
        }
        next();
    }
    return ran;
}

bool HasMainThreadWork() {
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.lock);
    return !queue.work.empty();
}

MainThreadHandOff::MainThreadHandOff() : m_state(std::make_shared<State>()), m_watch(m_state) {}

void MainThreadHandOff::Post(std::function<void()> work) const {
    const std::shared_ptr<State> state = m_watch.lock();
    if (state == nullptr) {
        return;
    }
    const uint64_t generation = state->generation.load();
    PostToMainThread([watch = m_watch, generation, work = std::move(work)] {
        // The owner lives while its state does: both end on this thread.
        const std::shared_ptr<State> alive = watch.lock();
        if (alive != nullptr && alive->generation.load() == generation) {
            work();
        }
    });
}

void MainThreadHandOff::Cancel() {
    ++m_state->generation;
}

}  // namespace KernelLibrary
