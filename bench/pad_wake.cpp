// A gamepad on a screen at rest, through a real X server and SDL's virtual
// joystick, on the application's own main loop: how often the loop's thread
// wakes a second with and without a pad open, how long a press takes to
// reach the focused widget, how many repeats a held direction makes after
// its release, and how long a Shutdown asked from another thread takes to
// end the loop's wait.
// Prints "wakes-nopad N", "wakes-pad N", then "press MS", "held N" (keys
// of the held direction) and "after-release N" once per press, and
// "shutdown MS".
// Usage: pad_wake [PRESSES]   (needs an X server; run by scripts/bench.sh)

#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "framework/app/BriskAppBase.h"
#include "framework/platform/Messages.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "support/AppStateAccess.h"

namespace {

using Steady = std::chrono::steady_clock;

double MsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The keys that reach it, with the moment each came.
class KeyWidget : public Brisk::Widget {
public:
    void KeyDown(int key) override {
        std::lock_guard lock(m_lock);
        m_keys.emplace_back(key, Steady::now());
    }
    std::vector<std::pair<int, Steady::time_point>> Keys() {
        std::lock_guard lock(m_lock);
        return m_keys;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<int, Steady::time_point>> m_keys;
};

class BenchApp : public Brisk::BriskAppBase {
public:
    BenchApp() {
        SetExitHandler([](int code) { std::exit(code); });
    }
};

// Context switches of the calling thread so far: its wake-ups.
long ThreadWakes() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// Runs the loop until `until` or its shutdown.
void RunUntil(BenchApp& app, Steady::time_point until) {
    while (Steady::now() < until && !app.IsShutdown()) {
        bool updated = false;
        app.UpdateAppStep(&updated);
    }
}

// The loop's wake-ups a second over `seconds` at rest.
double WakesPerSecond(BenchApp& app, int seconds) {
    RunUntil(app, Steady::now() + std::chrono::seconds(1));  // settles
    const long before = ThreadWakes();
    RunUntil(app, Steady::now() + std::chrono::seconds(seconds));
    return static_cast<double>(ThreadWakes() - before) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::atoi(argv[1]) : 10;
    // Without a window manager nothing gives the window the focus SDL wants
    // before it passes a pad's presses on.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    BenchApp app;
    app.Init();
    if (app.GetWindow() == nullptr) {
        std::fprintf(stderr, "pad_wake: no window\n");
        return 1;
    }
    // Running, with its loading done, as the program is on its start screen.
    AppStateAccess::Life(app).running = true;
    AppStateAccess::Loading(app).threadStarted = true;
    AppStateAccess::Loading(app).threadCompleted = true;
    KeyWidget widget;
    widget.Resize(0, 0, 100, 100);
    app.GetWidgetManager()->AddWidget(&widget);
    app.GetWidgetManager()->SetFocus(&widget);

    std::printf("wakes-nopad %.1f\n", WakesPerSecond(app, 3));

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Bench pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (joystick == nullptr) {
        std::fprintf(stderr, "pad_wake: no virtual joystick: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("wakes-pad %.1f\n", WakesPerSecond(app, 3));

    // Presses from another thread while the loop rests: a tap of A (Return)
    // for the delay, then the right direction held past the longest rest
    // (so that it is seen however late) and let go.
    std::mt19937 random(7);
    for (int i = 0; i < presses; ++i) {
        const auto rest = std::chrono::milliseconds(300 + random() % 600);
        Steady::time_point pressed;
        Steady::time_point released;
        std::thread player([&] {
            std::this_thread::sleep_for(rest);
            pressed = Steady::now();
            SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            released = Steady::now();
            SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
        });
        const size_t seen = widget.Keys().size();
        RunUntil(app, Steady::now() + rest + std::chrono::milliseconds(3000));
        player.join();
        const auto keys = widget.Keys();
        int afterRelease = 0;
        int rights = 0;
        bool reported = false;
        for (size_t k = seen; k < keys.size(); ++k) {
            if (keys[k].first == Brisk::Platform::Vk::Return && !reported) {
                std::printf("press %.2f\n", MsBetween(pressed, keys[k].second));
                reported = true;
            }
            if (keys[k].first == Brisk::Platform::Vk::Right) {
                ++rights;
                afterRelease += keys[k].second > released ? 1 : 0;
            }
        }
        if (!reported) {
            std::printf("press lost\n");
        }
        std::printf("held %d\nafter-release %d\n", rights, afterRelease);
    }

    // A Shutdown from another thread while the loop rests.
    RunUntil(app, Steady::now() + std::chrono::milliseconds(500));
    Steady::time_point asked;
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        asked = Steady::now();
        app.Shutdown();
    });
    RunUntil(app, Steady::now() + std::chrono::seconds(5));
    const Steady::time_point ended = Steady::now();
    other.join();
    std::printf("shutdown %.2f\n", MsBetween(asked, ended));
    app.GetWidgetManager()->RemoveWidget(&widget);
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    return 0;
}
