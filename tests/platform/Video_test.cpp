// Starting video: when a headless driver is taken that nobody asked for, the
// display the environment names is tried by name, and used when it answers.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/platform/Video.h"

using namespace Brisk::Platform;

namespace {

struct StartCase {
    const char* name;
    std::map<std::string, std::string> environment;
    // What each start gives, in order: the driver it lands on, or "" when it fails.
    std::vector<std::string> outcomes;
    VideoStatus status;
    std::vector<std::string> drivers;  // asked for, in order ("" for SDL's choice)
    const char* says;                  // in the message, or null
};

class StartVideoTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartVideoTest, TheDisplayNamedIsUsedWhenItAnswers) {
    const StartCase& c = GetParam();
    std::vector<std::string> asked;
    std::string current;
    int running = 0;
    detail::VideoSteps steps;
    steps.start = [&](const char* driver) {
        asked.push_back(driver != nullptr ? driver : "");
        const size_t i = asked.size() - 1;
        const std::string outcome = i < c.outcomes.size() ? c.outcomes[i] : "";
        if (outcome.empty()) {
            return false;
        }
        current = outcome;
        ++running;
        return true;
    };
    steps.driver = [&] { return current; };
    steps.stop = [&] {
        --running;
        current.clear();
    };
    steps.error = [&] { return std::string("cannot open display"); };
    steps.environment = [&](const char* variable) -> const char* {
        const auto it = c.environment.find(variable);
        return it != c.environment.end() ? it->second.c_str() : nullptr;
    };

    const VideoInit result = detail::StartVideo(steps);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(asked, c.drivers);
    // Started once when it is usable, else left stopped.
    EXPECT_EQ(running, c.status == VideoStatus::Ok ? 1 : 0);
    if (c.says != nullptr) {
        EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    }
    if (c.status == VideoStatus::Ok) {
        EXPECT_TRUE(result.message.empty()) << result.message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, StartVideoTest,
    ::testing::Values(
        StartCase{"nothing_named", {}, {}, VideoStatus::NoDisplay, {}, "xvfb-run"},
        StartCase{"x11_at_once", {{"DISPLAY", ":3"}}, {"x11"}, VideoStatus::Ok, {""}, nullptr},
        StartCase{"x11_busy_for_a_moment",
                  {{"DISPLAY", ":3"}},
                  {"offscreen", "x11"},
                  VideoStatus::Ok,
                  {"", "x11"},
                  nullptr},
        StartCase{"x11_gone",
                  {{"DISPLAY", ":3"}},
                  {"offscreen", ""},
                  VideoStatus::NoDisplay,
                  {"", "x11"},
                  "DISPLAY=:3: cannot open display"},
        StartCase{"wayland_after_x11_refused",
                  {{"DISPLAY", ":3"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                  {"dummy", "", "wayland"},
                  VideoStatus::Ok,
                  {"", "x11", "wayland"},
                  nullptr},
        StartCase{"headless_asked_for",
                  {{"SDL_VIDEODRIVER", "dummy"}},
                  {"dummy"},
                  VideoStatus::Ok,
                  {""},
                  nullptr},
        StartCase{"video_fails",
                  {{"DISPLAY", ":3"}},
                  {""},
                  VideoStatus::Failed,
                  {""},
                  "could not be initialised: cannot open display"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

}  // namespace
