// The render-thread world that input and UI code expects: a thread
// registry with this thread as the render thread, the two render queues and
// an input manager of two layers. Plus small recording listeners.
#pragma once

#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/Inputs/InputManager.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace WindowTests
{
using namespace Global;

// Creates the singletons in dependency order and deletes them in reverse; a test that deletes and
// recreates the input manager must leave one in place for TearDown.
class RenderThreadFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ThreadManager::CreateInstance();
        // The test's own thread is the render thread, so input calls made directly from a test
        // body run on the thread the input code expects.
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        // Both render queues must exist before any listener registers from another thread; the
        // update-thread test drains the priority queue.
        SynchronisationManagerToRender::CreateInstance();
        PrioritySynchronisationManagerToRender::CreateInstance();
        InputManager::CreateInstance();
        // Layers 0 and 1 exist; layer 0 is served first and can consume an event before layer 1,
        // and layer 2 or higher is reported as out of range.
        InputManager::GetInstance()->SetLayerNb(2);
    }

    void TearDown() override
    {
        Singleton<InputManager>::DeleteInstance();
        Singleton<PrioritySynchronisationManagerToRender>::DeleteInstance();
        Singleton<SynchronisationManagerToRender>::DeleteInstance();
        Singleton<ThreadManager>::DeleteInstance();
    }

    static InputManager& Input() { return *InputManager::GetInstance(); }
};

using Log = std::vector<std::string>;

// Binds a list of (key, action) pairs; logs its name on each event and
// optionally consumes it or runs a hook first.
class KeyRecorder : public AKeyInputListener
{
public:
    // Bindings are (key, GLFW action) pairs; nothing is bound until RegisterInputs runs
    // VirtualRegisterInputs.
    KeyRecorder(std::string parName, unsigned int parLayer, std::vector<std::pair<int, signed char>> parBindings,
                Log& parLog, bool parConsume = false)
        : AKeyInputListener(parLayer)
        , FName(std::move(parName))
        , FBindings(std::move(parBindings))
        , FLog(parLog)
        , FConsume(parConsume)
    {
    }
    // Unregistering on destruction keeps the manager from calling a deleted listener; a second
    // call does nothing.
    ~KeyRecorder() override { UnRegisterInputsIFN(); }

    // Optional hook run after logging and before consumption, used to change bindings or delete
    // listeners in the middle of a dispatch.
    std::function<void(KeyEvent&)> FOnEvent;

protected:
    void VirtualRegisterInputs() override
    {
        for (auto const& [key, action] : FBindings)
            LinkInput(key, action);
    }
    void VirtualOnKeyEvent(KeyEvent& parEvent) override
    {
        // One entry per event as name:key/action, for example "L0:83/1" for S pressed (GLFW_KEY_S
        // 83, GLFW_PRESS 1).
        FLog.push_back(FName + ":" + std::to_string(parEvent.key) + "/" + std::to_string(parEvent.action));
        if (FOnEvent)
            FOnEvent(parEvent);
        // Consumption is marked after the hook, so the hook always sees the event unconsumed.
        if (FConsume)
            parEvent.consumed = true;
    }

private:
    std::string FName;
    std::vector<std::pair<int, signed char>> FBindings;
    Log& FLog;
    bool FConsume;
};

// Unlike KeyRecorder it needs no RegisterInputs call: each of its three bases adds it to its list
// on construction, which is why a bad layer gives three reports.
class MouseRecorder : public AMouseButtonListener, public ACursorMoveListener, public AScrollListener
{
public:
    MouseRecorder(std::string parName, unsigned int parLayer, Log& parLog, bool parConsumeScroll = false)
        : AMouseButtonListener(parLayer)
        , ACursorMoveListener(parLayer)
        , AScrollListener(parLayer)
        , FName(std::move(parName))
        , FLog(parLog)
        , FConsumeScroll(parConsumeScroll)
    {
    }

    // Hook run after a button event is logged; tests use it to build or delete listeners during a
    // click.
    std::function<void()> FOnButton;

protected:
    void VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction) override
    {
        // Coordinates are truncated to ints, so a position of 10.5 logs as 10.
        FLog.push_back(FName + ":button " + std::to_string(parButton) + "/" + std::to_string(parAction) + " at " +
                       std::to_string(int(parPosition.x())) + "," + std::to_string(int(parPosition.y())));
        if (FOnButton)
            FOnButton();
    }
    void VirtualOnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent) override
    {
        FLog.push_back(FName + ":move " + std::to_string(int(parPrevious.x())) + "," +
                       std::to_string(int(parPrevious.y())) + "->" + std::to_string(int(parCurrent.x())) + "," +
                       std::to_string(int(parCurrent.y())));
    }
    void VirtualOnScrollEvent(ScrollEvent& parEvent) override
    {
        // Only the vertical offset is logged.
        FLog.push_back(FName + ":scroll " + std::to_string(int(parEvent.offset.y())));
        // Consuming a scroll stops the layers after this one, while the rest of this listener's
        // layer is still served.
        if (FConsumeScroll)
            parEvent.consumed = true;
    }

private:
    std::string FName;
    Log& FLog;
    bool FConsumeScroll;
};

class CharacterRecorder : public ACharacterInputListener
{
public:
    explicit CharacterRecorder(Log& parLog)
        : FLog(parLog)
    {
    }

protected:
    // Code points are logged in decimal, so 0x00e9 logs as char:233.
    void VirtualOnCharacterInputEvent(unsigned int parCodePoint) override
    {
        FLog.push_back("char:" + std::to_string(parCodePoint));
    }

private:
    Log& FLog;
};
} // namespace WindowTests
