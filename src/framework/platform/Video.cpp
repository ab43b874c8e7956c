#include "framework/platform/Video.h"
#include "framework/platform/WindowSystemWatch.h"

#include "framework/platform/Paths.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace Brisk::Platform {
namespace {

std::string NoDisplayText() {
    std::string exe = ExecutablePath();
    if (exe.empty()) {
        exe = "./vornique";
    }
    return "No display is available, so the game window cannot be opened.\n"
           "Run it on a desktop session, or without a screen under a virtual display:\n"
           "    xvfb-run -a -s \"-screen 0 1280x1024x24\" " +
           exe;
}

}  // namespace

namespace detail {

VideoInit StartVideo(const VideoSteps& steps) {
    const char* requested = steps.environment("SDL_VIDEODRIVER");
    // No display server named and no driver asked for: nothing to connect to.
    // Checked first so that the drivers' own complaints do not reach the user.
    if (requested == nullptr && steps.environment("DISPLAY") == nullptr &&
        steps.environment("WAYLAND_DISPLAY") == nullptr) {
        return {VideoStatus::NoDisplay, NoDisplayText()};
    }
    if (!steps.start(nullptr)) {
        return {VideoStatus::Failed, "The video system could not be initialised: " + steps.error()};
    }
    // Without a display SDL silently falls back to a headless driver; only
    // tests ask for one on purpose.
    const std::string name = steps.driver();
    if ((name != "offscreen" && name != "dummy") || (requested != nullptr && name == requested)) {
        return {VideoStatus::Ok, {}};
    }
    steps.stop();
    // The display the environment names may have refused only for a moment
    // (SDL then falls back quietly): asked for by name, it connects or says why.
    std::string reasons;
    const std::pair<const char*, const char*> servers[] = {{"DISPLAY", "x11"},
                                                           {"WAYLAND_DISPLAY", "wayland"}};
    for (const auto& [variable, driver] : servers) {
        const char* value = steps.environment(variable);
        if (value == nullptr) {
            continue;
        }
        if (steps.start(driver)) {
            return {VideoStatus::Ok, {}};
        }
        const std::string error = steps.error();
        reasons += std::string("\n") + variable + "=" + value + ": " +
                   (error.empty() ? "cannot be reached" : error);
    }
    std::string text = NoDisplayText();
    if (!reasons.empty()) {
        text += "\nSDL could not open the display named by the environment:" + reasons;
    }
    return {VideoStatus::NoDisplay, text};
}

}  // namespace detail

VideoInit InitVideo() {
    // Software presentation path: SDL's defaults route even the software
    // renderer through a software GL context, which is several times slower.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the window is a request the application answers, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    detail::VideoSteps steps;
    steps.start = [](const char* driver) {
        SDL_ClearError();
        if (driver != nullptr) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        }
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (driver != nullptr) {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        return started;
    };
    steps.driver = [] {
        const char* driver = SDL_GetCurrentVideoDriver();
        return std::string(driver != nullptr ? driver : "");
    };
    steps.stop = [] { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); };
    steps.error = [] {
        const char* error = SDL_GetError();
        return std::string(error != nullptr ? error : "");
    };
    steps.environment = [](const char* variable) -> const char* { return std::getenv(variable); };
    return detail::StartVideo(steps);
}

void ShutdownVideo() {
    WatchWindowSystemOf(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string VideoDriverName() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return {};
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr ? driver : "";
}

std::optional<Rect> GetDesktopBounds() {
    SDL_Rect r;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(0, &r) != 0) {
        return std::nullopt;
    }
    return Rect{r.x, r.y, r.w, r.h};
}

std::optional<Rect> GetWorkArea() {
    SDL_Rect r;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayUsableBounds(0, &r) != 0) {
        return std::nullopt;
    }
    return Rect{r.x, r.y, r.w, r.h};
}

std::optional<DisplayMode> GetDesktopDisplayMode() {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return std::nullopt;
    }
    return DisplayMode{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
                       mode.refresh_rate};
}

}  // namespace Brisk::Platform
