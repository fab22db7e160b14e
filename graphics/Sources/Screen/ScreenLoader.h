// The screen loader: owns the screens and moves the program from one to the
// next across the update and render threads.
//
// A change of screen is four steps, each with one half per thread run as an
// item of that thread's priority queue: pause (each loop pauses itself),
// unload (the screen left: OnScreenUnload once, then Export and Unload per
// thread), exit animations (both loops running, the exported animated objects
// polled until they stop) and load (Load per thread, then OnScreenLoad once).
// The thread that finishes its half last runs the step's continuation.
// Requests are queued (first in, first out) and pushed on a history; one
// transition runs at a time. The id FNbScreen stands for no screen: loading
// it calls the quit listener.
//
// Work items and the screen that goes. What a visit posts to the normal
// queues (player commands, mouse notes, notices to the panels) may point at
// objects that the screen deletes when it is left. Nothing runs on them
// afterwards:
//   - While both loops are paused nothing posts to a normal queue but the
//     screens' hooks. Each unload half first runs its own thread's normal
//     queue; the half that would start the screen's OnScreenUnload does so
//     only once neither normal queue holds a one-shot item. Otherwise it
//     posts itself again and the halves take turns (work run on one thread
//     may post more for the other) until both are empty. So everything the
//     visit posted has run before any of its objects goes.
//   - The hooks post only for objects that outlive the screen (the stop of
//     a note held by the mouse, for the piano instrument). Such an item runs
//     once the loops are unpaused; on the way out the loops may end first,
//     and the application drops what is left unrun before it deletes the
//     screens (AUpdater and ARenderer DiscardWaitingItems).
//
// Locks, always taken in this order:
//   FLoaderMutex   held for a whole load or unload half, the screen's hooks
//                  included; makes the two halves of one step run in turn.
//                  A half only tries it: while the other thread's half holds
//                  it, the half goes back to its loop and is tried again at
//                  the next frame or step. So a half may wait for a work item
//                  of the other loop (a key binding handed to the render
//                  thread): that loop keeps draining its priority queue.
//                  Inside it, a half takes the update loop's mutex before
//                  the screen's own (see below); no path takes them the other
//                  way round, and none takes FLoaderMutex under either. An
//                  unload half runs its loop's waiting items first, under
//                  that loop's own mutex alone, released before the others.
//   FRequestMutex  guards the request queue, the history, the state, the
//                  finished flags, the active screen and the animated lists;
//                  held for short changes only, never while a screen's hook,
//                  an animated object or the quit listener is called.
// Requests take FRequestMutex only, so they may come from either thread at
// any time, also from inside a screen's hook.
//
// The on-load step holds the other loop off (ARenderer::HoldOff or
// AUpdater::HoldOff): it never overlaps the other thread's frame or step.
// Screens make and let go updatables in their hooks, which takes the update
// loop's mutex: the loader takes it before the screen's own mutex around the
// hooks that may do so (the on-load step, the unload halves and the update
// half of the load), so the two are always taken in that order.
#pragma once

#include "graphics/Sources/Animation.h"
#include "graphics/Sources/Screen/Screen.h"
#include "utility/Sources/IListener.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <deque>
#include <mutex>
#include <stack>
#include <vector>

namespace Global
{
class AUpdater;
class ARenderer;
class UpdateAnimationSynchroItem;
class RenderAnimationSynchroItem;

namespace ScreenLoaderState
{
    enum Type : unsigned int
    {
        ScreenLoaded = 0,      // idle: the active screen (or none) is loaded on both threads
        ScreenUnloading = 1,   // the unload halves run
        AnimationsPlaying = 2, // the exit animations are polled
        ScreenLoading = 3,     // the load halves run
        PauseBeforeUnload = 4  // the pause halves run
    };
} // namespace ScreenLoaderState

class ScreenLoader : public virtual SmartPointer
{
public:
    // Shares the quit listener from then on.
    ScreenLoader(AUpdater* parUpdater, ARenderer* parRenderer, unsigned int parNbScreen, IListener* parQuitListener);
    // After both loops have ended; deletes the screens in increasing id order.
    ~ScreenLoader() override;

    // Called by the Screen base constructor: the loader owns the screen.
    void AddScreen(Screen* parScreen);

    // Any thread.
    void RequestLoadScreen(unsigned int parTargetScreenID);
    void RequestGoBack(unsigned int parScreenNb);
    void RequestGoBackToScreen(unsigned int parTargetScreenID);

    // From a screen's Export, inside an unload half.
    void AddAnimated(IAnimated const* parAnimated, ThreadType::Type parThread);

    // The last requested id while a request is pending, else the active one.
    unsigned int GetCurrentScreen() const;
    unsigned int GetActiveScreen() const;
    ScreenLoaderState::Type GetState() const;
    // The history, bottom first, and the queued requests, next first.
    std::vector<unsigned int> GetHistory() const;
    std::vector<unsigned int> GetScreensToLoad() const;
    Screen* GetScreen(unsigned int parScreenID) const;

    // The halves, each on the thread it names, run by the loader's items.
    void PauseThreadBeforeUnload(ThreadType::Type parThread);
    void UnloadScreen(ThreadType::Type parThread);
    void UpdateAnimatedList(ThreadType::Type parThread);
    void LoadScreen(ThreadType::Type parThread);

private:
    // What a continuation leaves to do once FRequestMutex is released.
    enum class After
    {
        Nothing,
        CallQuitListener
    };
    using RequestLock = std::unique_lock<std::mutex>;

    // The continuations and request steps; the caller holds FRequestMutex.
    After DoRequestLoadScreen(unsigned int parTargetScreenID);
    After OnLoadScreenRequested();
    void UnloadScreen();
    After OnScreenUnloaded();
    After OnAnimationsEnded();
    After LoadScreen();
    After OnScreenLoaded();

    // Sets the flag of parThread and answers whether both are now set.
    bool FinishHalf(ThreadType::Type parThread);
    bool IsFinished(ThreadType::Type parThread) const;
    void CallQuitListenerIFN(After parAfter);
    // The other thread's half of the load or unload step holds FLoaderMutex:
    // this thread's half is posted again to its own priority queue instead
    // of waiting (the other half may itself be waiting for this thread).
    void TryHalfAgain(ScreenLoaderState::Type parStep, ThreadType::Type parThread);
    // One pass of the normal queue of parThread's loop, paused.
    void RunWaitingItems(ThreadType::Type parThread);
    // Whether one-shot items wait in the normal queue of either loop.
    bool HasWaitingItems() const;
    // Runs the screen's on-load step with the other loop held off.
    void RunOnScreenLoad(Screen* parScreen, ThreadType::Type parThread);
    // The update loop's mutex (see the header comment); on the update thread,
    // where only priority items call it, it holds nothing off.
    std::unique_lock<std::recursive_mutex> HoldUpdater();

    safeptr<AUpdater> FUpdater;
    safeptr<ARenderer> FRenderer;
    refptr<IListener> FQuitListener;
    unsigned int FNbScreen;
    std::vector<scopedptr<Screen>> FScreenList;

    // Everything below is guarded by FRequestMutex.
    unsigned int FActiveScreen;
    ScreenLoaderState::Type FCurrentState;
    bool FUpdateFinished;
    bool FRenderFinished;
    std::deque<unsigned int> FScreensToLoad;
    std::stack<unsigned int> FScreenStack;
    std::vector<refptr<IAnimated const>> FUpdateAnimatedList;
    safeptr<UpdateAnimationSynchroItem> FUpdateAnimationSynchroItem;
    std::vector<refptr<IAnimated const>> FRenderAnimatedList;
    safeptr<RenderAnimationSynchroItem> FRenderAnimationSynchroItem;
    mutable std::mutex FRequestMutex;

    // Held for a whole load or unload half, only ever tried (see the header
    // comment).
    std::mutex FLoaderMutex;
};

// The loader's work items: each runs one half of a step on its thread.
#define CLAVINA_SCREEN_LOADER_ITEM(parName, parBase)                                                                   \
    class parName : public parBase                                                                                     \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit parName(ScreenLoader* parScreenLoader);                                                               \
        ~parName() override;                                                                                           \
        void VirtualExecute() override;                                                                                \
                                                                                                                       \
    private:                                                                                                           \
        safeptr<ScreenLoader> FScreenLoader;                                                                           \
    };

CLAVINA_SCREEN_LOADER_ITEM(PauseSynchronisationItemToUpdate, IPrioritySynchronisationItemToUpdate)
CLAVINA_SCREEN_LOADER_ITEM(PauseSynchronisationItemToRender, IPrioritySynchronisationItemToRender)
CLAVINA_SCREEN_LOADER_ITEM(UnloadScreenSynchronisationItemToUpdate, IPrioritySynchronisationItemToUpdate)
CLAVINA_SCREEN_LOADER_ITEM(UnloadScreenSynchronisationItemToRender, IPrioritySynchronisationItemToRender)
CLAVINA_SCREEN_LOADER_ITEM(LoadScreenSynchronisationItemToUpdate, IPrioritySynchronisationItemToUpdate)
CLAVINA_SCREEN_LOADER_ITEM(LoadScreenSynchronisationItemToRender, IPrioritySynchronisationItemToRender)
CLAVINA_SCREEN_LOADER_ITEM(UpdateAnimationSynchroItem, APriorityPermanentSynchronisationItemToUpdate)
CLAVINA_SCREEN_LOADER_ITEM(RenderAnimationSynchroItem, APriorityPermanentSynchronisationItemToRender)

#undef CLAVINA_SCREEN_LOADER_ITEM
} // namespace Global
