// The application manager: builds every long-lived part of the program in a
// fixed order on the main thread, starts the update thread, runs the render
// loop until both loops have quit, and tears everything down in the reverse
// order. It owns the ways out (window close, terminal q, Escape on the main
// menu) and the way back (Escape or the back button on the piano screen),
// each turned into a request to the screen loader.
//
// Shutdown drops unrun the work items left in the four queues before it
// deletes the screens: nothing then runs on, or lets go of, an object of a
// screen after it is deleted (the rule is in ScreenLoader.h). Input that
// arrives once the program is on its way out is dropped the same way, or,
// if it is dispatched before the loops end, finds no screen to act on.
#pragma once

#include "app/Sources/Utility/Renderer.h"
#include "app/Sources/Utility/Updater.h"
#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/Screen/ScreenLoader.h"
#include "utility/Sources/IListener.h"
#include "utility/Sources/Singleton.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <atomic>

namespace Global
{
class QuitInputListener;

class Manager : public Singleton<Manager>
{
public:
    static void CreateInstance();

    Manager();
    ~Manager() override;

    // Main thread, in this order.
    void Init();
    void Run();
    void Stop();

    void RunRenderer();
    // Update thread.
    void RunUpdater();

    // Render or update thread; acts on the first call only.
    void RequestQuit();
    // The thread on which the screen loader reaches no screen.
    void Quit();
    // Render thread: back to the main menu, or the end on the main menu;
    // nothing while the program is already on its way out.
    void Back();

    ScreenLoader* GetScreenLoader() const { return FScreenLoader.Get(); }

private:
    scopedptr<Updater> FUpdater;
    scopedptr<Renderer> FRenderer;
    std::atomic<bool> FQuitRequested;
    refptr<QuitInputListener> FQuitInputListener;
    scopedptr<ScreenLoader> FScreenLoader;
};

// The body of the update thread.
void StaticRunUpdater(ThreadType::Type parType);

// The quit listener of both loops: the window's close request (render loop)
// and an updatable asking to quit (update loop) reach Manager::RequestQuit.
// It binds no key.
class QuitInputListener : public AKeyInputListener, public IListener
{
public:
    QuitInputListener();
    ~QuitInputListener() override;

    void Call() override;

protected:
    void VirtualRegisterInputs() override;
    void VirtualOnKeyEvent(KeyEvent& parKeyEvent) override;
};

// The screen loader's quit listener: once no screen is left, Manager::Quit.
class QuitListener : public IListener
{
public:
    explicit QuitListener(Manager* parManager);
    ~QuitListener() override;

    void Call() override;

private:
    safeptr<Manager> FManager;
};
} // namespace Global
