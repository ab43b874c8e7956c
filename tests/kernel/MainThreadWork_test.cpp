// Work handed to the main thread: the order it runs in, what a hand-off
// drops, posting from another thread while the main thread runs it
// (ThreadSanitizer watches that one), and where the application runs it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/IGame.h"
#include "kernel/MainApp.h"
#include "kernel/MainThreadWork.h"
#include "support/AppStateAccess.h"

using KernelLibrary::HasMainThreadWork;
using KernelLibrary::MainThreadHandOff;
using KernelLibrary::PostToMainThread;
using KernelLibrary::RunMainThreadWork;

namespace {

class MainThreadWorkTest : public ::testing::Test {
protected:
    void SetUp() override { RunMainThreadWork(); }  // nothing left from elsewhere
    void TearDown() override { RunMainThreadWork(); }
    std::vector<std::string> log;
};

TEST_F(MainThreadWorkTest, RunsInTheOrderPostedAndWhatWorkPostsWaitsForTheNextRun) {
    PostToMainThread([this] { log.push_back("a"); });
    PostToMainThread([this] {
        log.push_back("b");
        PostToMainThread([this] { log.push_back("c"); });
    });
    EXPECT_TRUE(log.empty());  // nothing runs where it is posted
    EXPECT_TRUE(HasMainThreadWork());
    EXPECT_EQ(RunMainThreadWork(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(HasMainThreadWork());
    EXPECT_EQ(RunMainThreadWork(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(HasMainThreadWork());
    EXPECT_EQ(RunMainThreadWork(), 0u);
}

// A run started from inside a piece of work (a close it causes) goes on in
// order, and the outer run does not run anything twice.
TEST_F(MainThreadWorkTest, ARunInsideARunKeepsTheOrder) {
    PostToMainThread([this] {
        log.push_back("1");
        RunMainThreadWork();
    });
    PostToMainThread([this] { log.push_back("2"); });
    PostToMainThread([this] { log.push_back("3"); });
    RunMainThreadWork();
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(HasMainThreadWork());
}

TEST_F(MainThreadWorkTest, AHandOffDropsWhatCameBeforeItsCancelOrItsEnd) {
    MainThreadHandOff kept;
    auto gone = std::make_unique<MainThreadHandOff>();
    kept.Post([this] { log.push_back("before cancel"); });
    gone->Post([this] { log.push_back("owner gone"); });
    PostToMainThread([this] { log.push_back("plain"); });
    kept.Cancel();
    kept.Post([this] { log.push_back("after cancel"); });
    gone.reset();
    RunMainThreadWork();
    EXPECT_EQ(log, (std::vector<std::string>{"plain", "after cancel"}));
}

// Another thread posts while this one (the main thread here) runs the work:
// everything runs once, in order, on this thread.
TEST_F(MainThreadWorkTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadInOrder) {
    constexpr int kPosts = 2000;
    MainThreadHandOff handOff;
    std::vector<int> seen;
    bool elsewhere = false;
    const std::thread::id main = std::this_thread::get_id();
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) {
            handOff.Post([&seen, &elsewhere, main, i] {
                elsewhere = elsewhere || std::this_thread::get_id() != main;
                seen.push_back(i);
            });
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seen.size() < kPosts && std::chrono::steady_clock::now() < deadline) {
        RunMainThreadWork();
        std::this_thread::yield();
    }
    poster.join();
    RunMainThreadWork();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) {
        ASSERT_EQ(seen[static_cast<size_t>(i)], i);
    }
    EXPECT_FALSE(elsewhere);
}

// A game that logs its life and, on Activate, nothing more.
class LoggingGame : public KernelLibrary::IGame {
public:
    explicit LoggingGame(std::vector<std::string>* log) : m_log(log) {}
    void SetSysApp(KernelLibrary::ISysApp* sysApp) override { this->sysApp = sysApp; }
    void Initialize() override {}
    void Release() override { m_log->push_back("release"); }
    void Activate() override {}
    void Deactivate() override { m_log->push_back("deactivate"); }
    void GetName(std::string& out) override { out = "Vornique"; }
    void GetVersion(std::string& out) override { out = "1.0"; }
    void RequestClose() override {}
    KernelLibrary::ISysApp* sysApp = nullptr;

private:
    std::vector<std::string>* m_log;
};

// The application runs the handed-over work in its update, keeps its idle
// wait short while work waits, and runs what is left before a close ends
// the game (the end of a game and its save are never dropped).
TEST_F(MainThreadWorkTest, TheApplicationRunsItInItsUpdateAndBeforeAClose) {
    LoggingGame game(&log);
    KernelLibrary::MainApp app(&game);
    game.SetSysApp(&app);
    AppStateAccess::Loading(app).threadStarted = true;
    AppStateAccess::Loading(app).threadCompleted = true;
    app.TryUpdate();
    ASSERT_NE(app.GetBridge(), nullptr);

    PostToMainThread([this] { log.push_back("update"); });
    EXPECT_EQ(app.MsUntilNextDue(), 0u);
    app.TryUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"update"}));
    EXPECT_NE(app.MsUntilNextDue(), 0u);

    PostToMainThread([this] { log.push_back("end of a game"); });
    game.sysApp->Quit();
    app.ProcessDeferredMessages(false);
    ASSERT_TRUE(app.IsShutdown());
    EXPECT_EQ(log, (std::vector<std::string>{"update", "end of a game", "deactivate", "release"}));
}

}  // namespace
