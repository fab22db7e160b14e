// What the screen loader tests run in: the two loops without a window, each
// driven by a thread of its own that is registered as the update or the
// render thread, and screens that record their hooks.
//
// A LoopThread runs the tasks the test hands it, in order; in free-running
// mode it also steps its loop continuously. Do() waits for the task, Post()
// does not.
#pragma once

#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/AUpdater.h"
#include "graphics/Sources/OpenglManager.h"
#include "graphics/Sources/Screen/ScreenLoader.h"
#include "utility/Sources/IListener.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ScreenTests
{
using namespace Global;

class TestRenderer : public ARenderer
{
public:
    void Frame() { Render(); }

protected:
    void VirtualInit() override {}
    void VirtualStop() override {}
};

class TestUpdater : public AUpdater
{
public:
    void Step() { Update(); }

protected:
    void VirtualInit() override {}
    void VirtualStop() override {}
};

class CountingListener : public IListener
{
public:
    void Call() override { ++FCalls; }
    std::atomic<int> FCalls{0};
};

// Thread name of the caller: "U", "R", or "M" for any other thread.
inline std::string ThreadTag()
{
    if (!ThreadManager::HasInstance())
        return "M";
    if (ThreadManager::GetInstance()->IsThread(ThreadType::Update))
        return "U";
    if (ThreadManager::GetInstance()->IsThread(ThreadType::Render))
        return "R";
    return "M";
}

// An exit animation that stops when the test says so, or at a deadline.
class TestAnimated : public IAnimated
{
public:
    bool HasStopped() const override
    {
        return FStopped ||
               (FDeadline != std::chrono::steady_clock::time_point() && std::chrono::steady_clock::now() >= FDeadline);
    }
    std::atomic<bool> FStopped{false};
    std::chrono::steady_clock::time_point FDeadline;
};

// The log of every hook of every screen, in order.
class HookLog
{
public:
    void Add(std::string parEntry)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEntries.push_back(std::move(parEntry));
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        std::vector<std::string> entries;
        entries.swap(FEntries);
        return entries;
    }

private:
    std::mutex FMutex;
    std::vector<std::string> FEntries;
};

// Records "<id>:<hook>:<thread>"; Export also names the next screen. Its
// exports may register exit animations; its hooks may run extra work.
class RecordingScreen : public Screen
{
public:
    RecordingScreen(ScreenLoader* parLoader, unsigned int parID, HookLog& parLog)
        : Screen(parLoader, parID)
        , FLog(parLog)
    {
    }

    void Export(Screen* parScreenTo, ThreadType::Type parThread) override
    {
        FLog.Add(Entry("Export>" + std::to_string(parScreenTo != nullptr ? parScreenTo->GetID() : 99)));
        if (FOnExport)
            FOnExport(parThread);
        if (parThread == ThreadType::Render)
            for (TestAnimated* animated : FRenderExitAnimations)
                FScreenLoader->AddAnimated(animated, ThreadType::Render);
        if (parThread == ThreadType::Update)
            for (TestAnimated* animated : FUpdateExitAnimations)
                FScreenLoader->AddAnimated(animated, ThreadType::Update);
    }

    // Animations registered at each export, on that thread's list.
    std::vector<TestAnimated*> FRenderExitAnimations;
    std::vector<TestAnimated*> FUpdateExitAnimations;
    std::function<void()> FOnLoad;
    std::function<void()> FOnUnload;
    std::function<void(ThreadType::Type)> FOnExport;
    // Extra work of the load and unload halves, on the thread named.
    std::function<void(ThreadType::Type)> FOnLoadHalf;
    std::function<void(ThreadType::Type)> FOnUnloadHalf;
    std::atomic<int> FLoads{0};
    std::atomic<int> FOnLoads{0};
    std::atomic<int> FOnUnloads{0};
    std::atomic<int> FUnloads{0};

protected:
    void VirtualLoad(AUpdater* parUpdater, ARenderer* parRenderer, ThreadType::Type parThread) override
    {
        FLog.Add(Entry("Load"));
        EXPECT_NE(parUpdater, nullptr);
        EXPECT_NE(parRenderer, nullptr);
        ++FLoads;
        if (FOnLoadHalf)
            FOnLoadHalf(parThread);
    }
    void VirtualOnScreenLoad() override
    {
        FLog.Add(Entry("OnLoad"));
        ++FOnLoads;
        if (FOnLoad)
            FOnLoad();
    }
    void VirtualOnScreenUnload() override
    {
        FLog.Add(Entry("OnUnload"));
        ++FOnUnloads;
        if (FOnUnload)
            FOnUnload();
    }
    void VirtualUnload(ThreadType::Type parThread) override
    {
        FLog.Add(Entry("Unload"));
        ++FUnloads;
        if (FOnUnloadHalf)
            FOnUnloadHalf(parThread);
    }

private:
    std::string Entry(std::string const& parHook) const
    {
        return std::to_string(GetID()) + ":" + parHook + ":" + ThreadTag();
    }

    HookLog& FLog;
};

class LoopThread
{
public:
    LoopThread(ThreadType::Type parType, std::function<void()> parStep)
        : FType(parType)
        , FStep(std::move(parStep))
        , FThread([this] { Main(); })
    {
    }
    ~LoopThread()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }

    // Runs parTask on the loop's thread and waits for it.
    void Do(std::function<void()> parTask)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        unsigned long long const ticket = ++FPosted;
        FTasks.push_back(std::move(parTask));
        FWake.notify_all();
        FDoneCondition.wait(lock, [&] { return FDone >= ticket; });
    }
    void Post(std::function<void()> parTask)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        ++FPosted;
        FTasks.push_back(std::move(parTask));
        FWake.notify_all();
    }
    // One frame or step.
    void Step() { Do(FStep); }
    // Free-running: the thread steps its loop between tasks, with a random
    // pause of up to parMaxSleepUsec after each step.
    void SetFreeRunning(bool parFreeRunning, unsigned int parMaxSleepUsec = 0)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FFreeRunning = parFreeRunning;
        FMaxSleepUsec = parMaxSleepUsec;
        FWake.notify_all();
    }
    bool IsOnThread() const { return std::this_thread::get_id() == FThread.get_id(); }

private:
    void Main()
    {
        ThreadManager::GetInstance()->AddThread(FType, std::this_thread::get_id());
        std::mt19937 random(static_cast<unsigned int>(FType) * 7919u);
        std::unique_lock<std::mutex> lock(FMutex);
        while (true)
        {
            FWake.wait(lock, [&] { return FStop || !FTasks.empty() || FFreeRunning; });
            if (FStop && FTasks.empty())
                break;
            if (!FTasks.empty())
            {
                std::function<void()> task = std::move(FTasks.front());
                FTasks.pop_front();
                lock.unlock();
                task();
                lock.lock();
                ++FDone;
                FDoneCondition.notify_all();
                continue;
            }
            unsigned int const maxSleep = FMaxSleepUsec;
            lock.unlock();
            FStep();
            if (maxSleep > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(random() % maxSleep));
            lock.lock();
        }
    }

    ThreadType::Type FType;
    std::function<void()> FStep;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDoneCondition;
    std::deque<std::function<void()>> FTasks;
    unsigned long long FPosted = 0;
    unsigned long long FDone = 0;
    bool FFreeRunning = false;
    unsigned int FMaxSleepUsec = 0;
    bool FStop = false;
    std::thread FThread;
};

// The two loops, their threads, a loader for the program's two screens
// (ProjectScreen::Piano and MainMenu; ProjectScreen::Length is no screen) and
// its counting quit listener.
class LoaderWorld
{
public:
    LoaderWorld()
    {
        ThreadManager::CreateInstance();
        FRenderer = TRACKED_NEW TestRenderer();
        FUpdater = TRACKED_NEW TestUpdater();
        FLoopQuit = TRACKED_NEW CountingListener();
        FRenderer->Init(TRACKED_NEW OpenglManager(), FLoopQuit, 2);
        FUpdater->Init(FLoopQuit);
        FQuit = TRACKED_NEW CountingListener();
        FLoader = TRACKED_NEW ScreenLoader(FUpdater, FRenderer, ProjectScreen::Length, FQuit);
        FPiano = TRACKED_NEW RecordingScreen(FLoader, ProjectScreen::Piano, FLog);
        FMenu = TRACKED_NEW RecordingScreen(FLoader, ProjectScreen::MainMenu, FLog);
        FUpdate = std::make_unique<LoopThread>(ThreadType::Update, [this] {
            if (!FUpdateGate || !FUpdateGate())
                FUpdater->Step();
        });
        FRender = std::make_unique<LoopThread>(ThreadType::Render, [this] {
            if (!FRenderGate || !FRenderGate())
                FRenderer->Frame();
        });
    }

    ~LoaderWorld()
    {
        FUpdate.reset();
        FRender.reset();
        FPiano = nullptr;
        FMenu = nullptr;
        // Leave no screen loaded, so that the loader's own checks stay quiet
        // in tests that stop half way.
        FLoader = nullptr;
        FUpdater->Stop();
        FRenderer->Stop();
        FUpdater = nullptr;
        FRenderer = nullptr;
        FQuit = nullptr;
        FLoopQuit = nullptr;
        ThreadManager::DeleteInstance();
    }

    // Steps the update loop, then the render loop, until the loader is idle
    // with nothing queued, for at most parRounds rounds. With parRenderFirst
    // the render loop steps first in each round.
    bool Settle(bool parRenderFirst = false, int parRounds = 200)
    {
        for (int round = 0; round < parRounds; ++round)
        {
            if (IsIdle())
                return true;
            if (parRenderFirst)
            {
                FRender->Step();
                FUpdate->Step();
            }
            else
            {
                FUpdate->Step();
                FRender->Step();
            }
        }
        return IsIdle();
    }

    // Idle: no transition runs and none waits (requests left over once the
    // program has reached no screen are never started).
    bool IsIdle() const
    {
        return FLoader->GetState() == ScreenLoaderState::ScreenLoaded &&
               (FLoader->GetScreensToLoad().empty() || FLoader->GetActiveScreen() == ProjectScreen::Length) &&
               !FUpdater->IsPaused() && !FRenderer->IsPaused();
    }

    // Free-running loops: waits until idle, for at most parSeconds.
    bool WaitIdle(double parSeconds)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::duration<double>(parSeconds);
        while (std::chrono::steady_clock::now() < end)
        {
            if (IsIdle())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return IsIdle();
    }

    // Set before the loop threads run freely: while a gate answers true its
    // loop skips its frames or steps.
    std::function<bool()> FUpdateGate;
    std::function<bool()> FRenderGate;
    HookLog FLog;
    scopedptr<TestRenderer> FRenderer;
    scopedptr<TestUpdater> FUpdater;
    refptr<CountingListener> FLoopQuit;
    refptr<CountingListener> FQuit;
    scopedptr<ScreenLoader> FLoader;
    safeptr<RecordingScreen> FPiano;
    safeptr<RecordingScreen> FMenu;
    std::unique_ptr<LoopThread> FUpdate;
    std::unique_ptr<LoopThread> FRender;
};
} // namespace ScreenTests
