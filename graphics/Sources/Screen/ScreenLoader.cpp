// The screen loader: requests, the four steps of a change of screen and the
// work items that run their halves.
//
// Sections: construction and screens; requests; pause step; unload step;
// exit-animation step; load step; work items.
#include "graphics/Sources/Screen/ScreenLoader.h"

#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/AUpdater.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <algorithm> // for std::find
#include <utility>   // for std::swap

namespace Global
{
// ---- Construction and screens ----

ScreenLoader::ScreenLoader(AUpdater* parUpdater, ARenderer* parRenderer, unsigned int parNbScreen,
                           IListener* parQuitListener)
    : FUpdater(parUpdater)
    , FRenderer(parRenderer)
    , FQuitListener(parQuitListener)
    , FNbScreen(parNbScreen)
    , FScreenList(parNbScreen)
    , FActiveScreen(parNbScreen)
    , FCurrentState(ScreenLoaderState::ScreenLoaded)
    , FUpdateFinished(true)
    , FRenderFinished(true)
{
    // The loader starts idle with no active screen (FActiveScreen equals FNbScreen) and both
    // halves marked finished. The first request therefore skips the pause and unload steps and
    // loads at once.
    ASSERT_FATAL(FUpdater != nullptr);
    ASSERT_FATAL(FRenderer != nullptr);
    ASSERT_ERROR(FNbScreen > 0);
    // The no-screen id lies at the bottom of the history. With FNbScreen 2, after loading screen 1
    // and then screen 0, the stack reads {2, 1, 0}, and going back to screen 2 loads no screen and
    // calls the quit listener.
    FScreenStack.push(FNbScreen);
}

ScreenLoader::~ScreenLoader()
{
    // Destruction expects an idle loader with no screen loaded and no animation item left. Each
    // slot is reset in turn, so screens die in increasing id order.
    ASSERT_ERROR(FCurrentState == ScreenLoaderState::ScreenLoaded);
    ASSERT_ERROR(FActiveScreen == FNbScreen);
    ASSERT_ERROR(FUpdateFinished);
    ASSERT_ERROR(FRenderFinished);
    ASSERT_ERROR(FUpdateAnimationSynchroItem == nullptr);
    ASSERT_ERROR(FRenderAnimationSynchroItem == nullptr);
    for (scopedptr<Screen>& screen : FScreenList)
        screen = nullptr;
    FRenderer = nullptr;
    FUpdater = nullptr;
}

void ScreenLoader::AddScreen(Screen* parScreen)
{
    if (!ASSERT_FATAL(parScreen != nullptr))
        return;
    // Ids from FNbScreen up have no slot; a failed check leaves the screen out of the list.
    if (!ASSERT_FATAL(parScreen->GetID() < FNbScreen))
        return;
    // An id already taken asserts.
    ASSERT_ERROR(FScreenList[parScreen->GetID()] == nullptr);
    FScreenList[parScreen->GetID()] = parScreen;
}

Screen* ScreenLoader::GetScreen(unsigned int parScreenID) const
{
    // Ids from FNbScreen up, the no-screen id included, answer null.
    return parScreenID < FNbScreen ? FScreenList[parScreenID].Get() : nullptr;
}

unsigned int ScreenLoader::GetCurrentScreen() const
{
    std::lock_guard<std::mutex> lock(FRequestMutex);
    // The back of the queue is the latest request. With screen 0 active and the queue [1, 0], the
    // answer is 0.
    return FScreensToLoad.empty() ? FActiveScreen : FScreensToLoad.back();
}

unsigned int ScreenLoader::GetActiveScreen() const
{
    std::lock_guard<std::mutex> lock(FRequestMutex);
    return FActiveScreen;
}

ScreenLoaderState::Type ScreenLoader::GetState() const
{
    std::lock_guard<std::mutex> lock(FRequestMutex);
    return FCurrentState;
}

std::vector<unsigned int> ScreenLoader::GetHistory() const
{
    std::lock_guard<std::mutex> lock(FRequestMutex);
    // The stack is copied and the copy popped top first into the vector from its end, so index 0
    // is the bottom. From the stack {2, 1, 0}, top 0 goes to history[2], then 1 to history[1] and
    // 2 to history[0].
    std::stack<unsigned int> copy = FScreenStack;
    std::vector<unsigned int> history(copy.size());
    for (std::size_t i = history.size(); i > 0; --i, copy.pop())
        history[i - 1] = copy.top();
    return history;
}

std::vector<unsigned int> ScreenLoader::GetScreensToLoad() const
{
    std::lock_guard<std::mutex> lock(FRequestMutex);
    return std::vector<unsigned int>(FScreensToLoad.begin(), FScreensToLoad.end());
}

bool ScreenLoader::FinishHalf(ThreadType::Type parThread)
{
    // The caller holds FRequestMutex. Any thread other than Update counts as Render.
    if (parThread == ThreadType::Update)
        FUpdateFinished = true;
    else
        FRenderFinished = true;
    // This is true only for the second half of a step, so exactly one thread, the one finishing
    // last, runs the continuation.
    return FUpdateFinished && FRenderFinished;
}

bool ScreenLoader::IsFinished(ThreadType::Type parThread) const
{
    return parThread == ThreadType::Update ? FUpdateFinished : FRenderFinished;
}

void ScreenLoader::CallQuitListenerIFN(After parAfter)
{
    // Called only after FRequestMutex is released, so the listener may query or make requests
    // without blocking on it.
    if (parAfter != After::CallQuitListener)
        return;
    if (ASSERT_FATAL(FQuitListener != nullptr))
        FQuitListener->Call();
}

void ScreenLoader::TryHalfAgain(ScreenLoaderState::Type parStep, ThreadType::Type parThread)
{
    // Posted from a pass of this thread's own priority queue: the new item
    // runs at the next pass, the next frame or step.
    bool const isUpdate = parThread == ThreadType::Update;
    // A fresh item is posted for the same step and thread. Only the unload and load steps try
    // FLoaderMutex, so any other step asserts and posts nothing.
    if (parStep == ScreenLoaderState::ScreenUnloading)
    {
        if (isUpdate)
            ISynchronisationItem::Post(TRACKED_NEW UnloadScreenSynchronisationItemToUpdate(this));
        else
            ISynchronisationItem::Post(TRACKED_NEW UnloadScreenSynchronisationItemToRender(this));
    }
    else if (ASSERT_ERROR(parStep == ScreenLoaderState::ScreenLoading))
    {
        if (isUpdate)
            ISynchronisationItem::Post(TRACKED_NEW LoadScreenSynchronisationItemToUpdate(this));
        else
            ISynchronisationItem::Post(TRACKED_NEW LoadScreenSynchronisationItemToRender(this));
    }
}

// ---- Requests ----

void ScreenLoader::RequestLoadScreen(unsigned int parTargetScreenID)
{
    // A unique_lock is used so it can be released before the quit listener runs.
    RequestLock lock(FRequestMutex);
    After const after = DoRequestLoadScreen(parTargetScreenID);
    lock.unlock();
    CallQuitListenerIFN(after);
}

ScreenLoader::After ScreenLoader::DoRequestLoadScreen(unsigned int parTargetScreenID)
{
    // An id past the no-screen id would be read out of the screen list.
    if (!ASSERT_ERROR(parTargetScreenID <= FNbScreen, "screen id: ", parTargetScreenID))
        return After::Nothing;
    // Asking again for the last queued id asserts but is still queued.
    ASSERT_ERROR(FScreensToLoad.empty() || FScreensToLoad.back() != parTargetScreenID);
    FScreensToLoad.push_back(parTargetScreenID);
    // The history records each request at once, before the screen is loaded.
    FScreenStack.push(parTargetScreenID);
    // This starts a transition only when the loader is idle. Otherwise the request waits in the
    // queue.
    return OnLoadScreenRequested();
}

void ScreenLoader::RequestGoBack(unsigned int parScreenNb)
{
    RequestLock lock(FRequestMutex);
    // The top entry and parScreenNb more are popped: never more than the
    // history holds.
    ASSERT_ERROR(FScreenStack.size() > parScreenNb + 1);
    // The pops below need the top entry and parScreenNb more.
    if (FScreenStack.size() < static_cast<std::size_t>(parScreenNb) + 1)
        return;
    ASSERT_ERROR(parScreenNb > 0);
    // The top entry is dropped, then parScreenNb more; the last one popped is requested again and
    // pushed back by DoRequestLoadScreen. From {2, 1, 0}, RequestGoBack(1) pops 0 and then 1,
    // leaving {2} and pushing 1 again, giving {2, 1}.
    unsigned int screen = FScreenStack.top();
    FScreenStack.pop();
    for (unsigned int i = 0; i < parScreenNb; ++i)
    {
        screen = FScreenStack.top();
        FScreenStack.pop();
    }
    After const after = DoRequestLoadScreen(screen);
    lock.unlock();
    CallQuitListenerIFN(after);
}

void ScreenLoader::RequestGoBackToScreen(unsigned int parTargetScreenID)
{
    RequestLock lock(FRequestMutex);
    ASSERT_ERROR(!FScreenStack.empty());
    ASSERT_ERROR(FActiveScreen != parTargetScreenID);
    // FNbScreen + 1 is above any id the history can hold (at most FNbScreen), so it can never
    // match the target. The check after the loop catches an empty history.
    unsigned int screen = FNbScreen + 1;
    // The stack is popped down to and including the topmost entry equal to the target, which
    // DoRequestLoadScreen then pushes back on top. If the target is absent, the whole history is
    // emptied and the target is still requested.
    while (!FScreenStack.empty())
    {
        screen = FScreenStack.top();
        FScreenStack.pop();
        if (screen == parTargetScreenID)
            break;
    }
    ASSERT_ERROR(screen == parTargetScreenID);
    After const after = DoRequestLoadScreen(parTargetScreenID);
    lock.unlock();
    CallQuitListenerIFN(after);
}

ScreenLoader::After ScreenLoader::OnLoadScreenRequested()
{
    if (!ASSERT_ERROR(!FScreensToLoad.empty()))
        return After::Nothing;
    // A transition runs: the request waits for its end (OnScreenLoaded).
    if (FCurrentState != ScreenLoaderState::ScreenLoaded)
        return After::Nothing;
    ASSERT_ERROR(FUpdateFinished);
    ASSERT_ERROR(FRenderFinished);
    // This covers the case of no active screen, at start: nothing needs pausing or unloading, so
    // the load step starts directly.
    if (FActiveScreen >= FNbScreen)
        return LoadScreen();
    // The flags are cleared before the items are posted, so the two pause halves' FinishHalf calls
    // count toward this step.
    FUpdateFinished = false;
    FRenderFinished = false;
    FCurrentState = ScreenLoaderState::PauseBeforeUnload;
    ISynchronisationItem::Post(TRACKED_NEW PauseSynchronisationItemToUpdate(this));
    ISynchronisationItem::Post(TRACKED_NEW PauseSynchronisationItemToRender(this));
    return After::Nothing;
}

// ---- Pause step ----

void ScreenLoader::PauseThreadBeforeUnload(ThreadType::Type parThread)
{
    {
        // The checks run under the lock, which is then released. Pause runs without FRequestMutex,
        // which is held for short changes only.
        std::lock_guard<std::mutex> lock(FRequestMutex);
        ASSERT_ERROR(FCurrentState == ScreenLoaderState::PauseBeforeUnload);
        if (parThread == ThreadType::Update)
            ASSERT_ERROR(!FUpdateFinished);
        else
            ASSERT_ERROR(!FRenderFinished);
    }
    // Each loop pauses itself, between two of its frames or steps.
    if (parThread == ThreadType::Update)
    {
        if (ASSERT_FATAL(FUpdater != nullptr))
            FUpdater->Pause();
    }
    else if (ASSERT_FATAL(FRenderer != nullptr))
    {
        FRenderer->Pause();
    }
    std::lock_guard<std::mutex> lock(FRequestMutex);
    // The pause half that finishes last starts the unload step.
    if (FinishHalf(parThread))
        UnloadScreen();
}

void ScreenLoader::UnloadScreen()
{
    ASSERT_ERROR(FCurrentState == ScreenLoaderState::PauseBeforeUnload);
    ASSERT_ERROR(FUpdateFinished);
    ASSERT_ERROR(FRenderFinished);
    ASSERT_ERROR(FActiveScreen != FNbScreen);
    // The caller holds FRequestMutex. The state and the cleared flags are in place before either
    // unload item can run.
    FCurrentState = ScreenLoaderState::ScreenUnloading;
    FUpdateFinished = false;
    FRenderFinished = false;
    ISynchronisationItem::Post(TRACKED_NEW UnloadScreenSynchronisationItemToUpdate(this));
    ISynchronisationItem::Post(TRACKED_NEW UnloadScreenSynchronisationItemToRender(this));
}

// ---- Unload step (both loops paused) ----

void ScreenLoader::UnloadScreen(ThreadType::Type parThread)
{
    After after = After::Nothing;
    {
        // This half only tries FLoaderMutex. If the other thread's half holds it, this half is
        // reposted rather than blocking, since the other half may be waiting on this thread's
        // loop.
        std::unique_lock<std::mutex> loaderLock(FLoaderMutex, std::try_to_lock);
        if (!loaderLock.owns_lock())
        {
            TryHalfAgain(ScreenLoaderState::ScreenUnloading, parThread);
            return;
        }
        Screen* screen = nullptr;
        Screen* nextScreen = nullptr;
        // The default is the no-screen id, so an empty queue means no Export.
        unsigned int nextID = FNbScreen;
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(FRequestMutex);
            ASSERT_ERROR(FCurrentState == ScreenLoaderState::ScreenUnloading);
            ASSERT_ERROR((parThread == ThreadType::Update && !FUpdateFinished) ||
                         (parThread == ThreadType::Render && !FRenderFinished));
            if (ASSERT_FATAL(FActiveScreen != FNbScreen) && FActiveScreen < FNbScreen)
                screen = FScreenList[FActiveScreen].Get();
            ASSERT_FATAL(screen != nullptr);
            if (ASSERT_FATAL(!FScreensToLoad.empty()))
                nextID = FScreensToLoad.front();
            if (nextID < FNbScreen)
                nextScreen = FScreenList[nextID].Get();
            // This is true until one half has passed the drain check and finished. FLoaderMutex
            // serializes the halves, and the flag is set before it is released, so OnScreenUnload
            // runs exactly once.
            first = !FUpdateFinished && !FRenderFinished;
        }
        // The hooks run without the request lock: they may add animated
        // objects and make requests.
        if (screen != nullptr)
        {
            // The work the visit posted runs now, while all it points at
            // still exists (see the header comment). The pass takes its own
            // loop's mutex, not under the update loop's held below.
            RunWaitingItems(parThread);
            if (first && HasWaitingItems())
            {
                // Some is left for a thread: the halves take turns until
                // neither queue holds any, and the screen begins to go then.
                TryHalfAgain(ScreenLoaderState::ScreenUnloading, parThread);
                return;
            }
            // Both loops are paused, so the update loop's mutex is free: it is
            // taken before the screen's, as in the on-load step, for hooks
            // that let updatables go.
            std::unique_lock<std::recursive_mutex> hold = HoldUpdater();
            // Export runs on each thread before that thread's Unload, so the objects it hands over
            // or registers as animated still exist.
            if (first)
                screen->OnScreenUnload();
            // Going to the no-screen id exports nothing.
            if (nextID < FNbScreen)
                screen->Export(nextScreen, parThread);
            ASSERT_ERROR(screen->IsThreadLoaded(parThread));
            screen->Unload(parThread);
        }
        std::lock_guard<std::mutex> lock(FRequestMutex);
        // FinishHalf runs while FLoaderMutex is still held, so the other half's next try sees
        // first as false.
        if (FinishHalf(parThread))
            after = OnScreenUnloaded();
    }
    // The listener is called outside both locks.
    CallQuitListenerIFN(after);
}

ScreenLoader::After ScreenLoader::OnScreenUnloaded()
{
    ASSERT_ERROR(FCurrentState == ScreenLoaderState::ScreenUnloading);
    ASSERT_ERROR(FUpdateFinished);
    ASSERT_ERROR(FRenderFinished);
    // Both loops are unpaused before the animations are polled; the objects animate during the
    // loops' normal frames and steps.
    FCurrentState = ScreenLoaderState::AnimationsPlaying;
    if (ASSERT_FATAL(FUpdater != nullptr))
        FUpdater->Unpause();
    if (ASSERT_FATAL(FRenderer != nullptr))
        FRenderer->Unpause();
    // With nothing exported to animate, the loader goes straight to the load step.
    if (FUpdateAnimatedList.empty() && FRenderAnimatedList.empty())
        return OnAnimationsEnded();
    // Only a thread with objects has its flag cleared and gets a polling item. If only the render
    // list is filled, FUpdateFinished stays true, and the render thread's FinishHalf ends the step
    // once its list empties.
    if (!FUpdateAnimatedList.empty())
        FUpdateFinished = false;
    if (!FRenderAnimatedList.empty())
        FRenderFinished = false;
    ASSERT_ERROR(FUpdateAnimationSynchroItem == nullptr);
    // Post returns the item; the loader keeps it so UpdateAnimatedList can remove it when the list
    // empties.
    if (!FUpdateAnimatedList.empty() && FUpdateAnimationSynchroItem == nullptr)
        FUpdateAnimationSynchroItem = ISynchronisationItem::Post(TRACKED_NEW UpdateAnimationSynchroItem(this));
    ASSERT_ERROR(FRenderAnimationSynchroItem == nullptr);
    if (!FRenderAnimatedList.empty() && FRenderAnimationSynchroItem == nullptr)
        FRenderAnimationSynchroItem = ISynchronisationItem::Post(TRACKED_NEW RenderAnimationSynchroItem(this));
    return After::Nothing;
}

void ScreenLoader::AddAnimated(IAnimated const* parAnimated, ThreadType::Type parThread)
{
    std::lock_guard<std::mutex> lock(FRequestMutex);
    // Objects are accepted only during the unload step, from Export.
    ASSERT_ERROR(FCurrentState == ScreenLoaderState::ScreenUnloading);
    if (!ASSERT_ERROR(parAnimated != nullptr))
        return;
    if (parThread == ThreadType::Update)
    {
        for (std::size_t i = 0; i < FUpdateAnimatedList.size(); ++i)
            ASSERT_ERROR(FUpdateAnimatedList[i].Get() != parAnimated);
        FUpdateAnimatedList.push_back(refptr<IAnimated const>(parAnimated));
    }
    else
    {
        for (std::size_t i = 0; i < FRenderAnimatedList.size(); ++i)
            ASSERT_ERROR(FRenderAnimatedList[i].Get() != parAnimated);
        FRenderAnimatedList.push_back(refptr<IAnimated const>(parAnimated));
    }
}

// ---- Exit-animation step (both loops running) ----

void ScreenLoader::UpdateAnimatedList(ThreadType::Type parThread)
{
    bool const isUpdate = parThread == ThreadType::Update;
    // This is a reference to the thread's own list, so the swaps below change the loader's member.
    std::vector<refptr<IAnimated const>>& list = isUpdate ? FUpdateAnimatedList : FRenderAnimatedList;
    // The objects are asked whether they stopped without the request lock,
    // on a copy of the list: while the animations play only this thread
    // changes its list.
    std::vector<refptr<IAnimated const>> polled;
    {
        std::lock_guard<std::mutex> lock(FRequestMutex);
        ASSERT_ERROR(FCurrentState == ScreenLoaderState::AnimationsPlaying);
        ASSERT_ERROR(!FUpdateFinished || !FRenderFinished);
        if (isUpdate)
        {
            ASSERT_ERROR(!FUpdateAnimatedList.empty());
            ASSERT_ERROR(!FUpdateFinished);
        }
        else
        {
            ASSERT_ERROR(!FRenderAnimatedList.empty());
            ASSERT_ERROR(!FRenderFinished);
        }
        // The copy keeps the objects alive while HasStopped runs without the lock.
        polled = list;
    }
    std::vector<IAnimated const*> stopped;
    for (refptr<IAnimated const> const& animated : polled)
    {
        if (animated->HasStopped())
            stopped.push_back(animated.Get());
    }

    // Entries leave the list under the lock; the objects are released (and
    // may die) after it.
    std::vector<refptr<IAnimated const>> released;
    After after = After::Nothing;
    {
        std::lock_guard<std::mutex> lock(FRequestMutex);
        // The queue's front is the screen being moved to. Any second entry is a newer request, so
        // with the queue [1, 0] all objects are released at once and the step ends on this poll.
        if (FScreensToLoad.size() >= 2)
        {
            // A further request came in: cut the exit animations short.
            std::swap(released, list);
        }
        else
        {
            std::vector<refptr<IAnimated const>> running;
            for (refptr<IAnimated const>& animated : list)
            {
                // Stopped objects are matched by pointer against the snapshot taken above.
                if (std::find(stopped.begin(), stopped.end(), animated.Get()) != stopped.end())
                    released.push_back(animated);
                else
                    running.push_back(animated);
            }
            // The old list's shares go here; `released` still holds the
            // stopped objects, so none dies under the lock.
            std::swap(running, list);
            running.clear();
        }
        // Once the list is empty, the permanent item is asked to go and the handle is cleared. The
        // thread is then finished, and the last thread to finish starts the load step.
        if (list.empty())
        {
            if (isUpdate)
            {
                if (ASSERT_FATAL(FUpdateAnimationSynchroItem != nullptr))
                    FUpdateAnimationSynchroItem->RequestRemove();
                FUpdateAnimationSynchroItem = nullptr;
            }
            else
            {
                if (ASSERT_FATAL(FRenderAnimationSynchroItem != nullptr))
                    FRenderAnimationSynchroItem->RequestRemove();
                FRenderAnimationSynchroItem = nullptr;
            }
            if (FinishHalf(parThread))
                after = OnAnimationsEnded();
        }
    }
    polled.clear();
    // The released shares are dropped after the lock, so an object's destructor never runs under
    // FRequestMutex.
    released.clear();
    CallQuitListenerIFN(after);
}

ScreenLoader::After ScreenLoader::OnAnimationsEnded()
{
    ASSERT_ERROR(FCurrentState == ScreenLoaderState::AnimationsPlaying);
    ASSERT_ERROR(FUpdateFinished);
    ASSERT_ERROR(FRenderFinished);
    ASSERT_ERROR(FUpdateAnimatedList.empty());
    ASSERT_ERROR(FUpdateAnimationSynchroItem == nullptr);
    ASSERT_ERROR(FRenderAnimatedList.empty());
    ASSERT_ERROR(FRenderAnimationSynchroItem == nullptr);
    // The caller holds FRequestMutex.
    return LoadScreen();
}

// ---- Load step (both loops running) ----

ScreenLoader::After ScreenLoader::LoadScreen()
{
    ASSERT_ERROR(FUpdateFinished);
    ASSERT_ERROR(FRenderFinished);
    // There are two ways in: after the exit animations, or from idle when no screen has been
    // loaded yet (see OnLoadScreenRequested).
    ASSERT_ERROR(FCurrentState == ScreenLoaderState::AnimationsPlaying ||
                 (FCurrentState == ScreenLoaderState::ScreenLoaded && FActiveScreen == FNbScreen));
    if (!ASSERT_ERROR(!FScreensToLoad.empty()))
    {
        // With nothing queued, the loader simply goes back to idle.
        FCurrentState = ScreenLoaderState::ScreenLoaded;
        return After::Nothing;
    }
    ASSERT_ERROR(FActiveScreen != FScreensToLoad.front());
    // The front request becomes active before the halves run, so GetActiveScreen already answers
    // the new id during the load step.
    FActiveScreen = FScreensToLoad.front();
    FScreensToLoad.pop_front();
    // The no-screen id ends the program. With FNbScreen 2, a request for 2 leaves FActiveScreen at
    // 2, the state idle and no load items posted.
    if (FActiveScreen >= FNbScreen)
    {
        FCurrentState = ScreenLoaderState::ScreenLoaded;
        // Further requests are not started: the program ends.
        ASSERT_ERROR(FScreensToLoad.empty());
        return After::CallQuitListener;
    }
    // Both flags are cleared before the load items are posted; each half then sets its own flag
    // through FinishHalf.
    FCurrentState = ScreenLoaderState::ScreenLoading;
    FUpdateFinished = false;
    FRenderFinished = false;
    ISynchronisationItem::Post(TRACKED_NEW LoadScreenSynchronisationItemToUpdate(this));
    ISynchronisationItem::Post(TRACKED_NEW LoadScreenSynchronisationItemToRender(this));
    return After::Nothing;
}

void ScreenLoader::LoadScreen(ThreadType::Type parThread)
{
    Screen* screen = nullptr;
    bool last = false;
    {
        // As in the unload half, the lock is only tried, and a busy lock reposts this half.
        std::unique_lock<std::mutex> loaderLock(FLoaderMutex, std::try_to_lock);
        if (!loaderLock.owns_lock())
        {
            TryHalfAgain(ScreenLoaderState::ScreenLoading, parThread);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(FRequestMutex);
            ASSERT_ERROR(FCurrentState == ScreenLoaderState::ScreenLoading);
            if (ASSERT_FATAL(FActiveScreen != FNbScreen) && FActiveScreen < FNbScreen)
                screen = FScreenList[FActiveScreen].Get();
            ASSERT_FATAL(screen != nullptr);
            ASSERT_ERROR((parThread == ThreadType::Update && !FUpdateFinished) ||
                         (parThread == ThreadType::Render && !FRenderFinished));
        }
        if (screen != nullptr)
        {
            // The update loop runs during the load: only its own thread takes
            // its mutex here, before the screen's, for hooks that make
            // updatables.
            std::unique_lock<std::recursive_mutex> hold;
            // The render half takes no update-loop mutex here, since the update loop keeps running
            // during the load.
            if (parThread == ThreadType::Update)
                hold = HoldUpdater();
            ASSERT_ERROR(!screen->IsThreadLoaded(parThread));
            screen->Load(FUpdater, FRenderer, parThread);
        }
        std::lock_guard<std::mutex> lock(FRequestMutex);
        // Only the half that finishes last, after both Load calls have returned, runs the screen's
        // on-load step. It does so outside FLoaderMutex.
        last = FinishHalf(parThread);
    }
    if (!last)
        return;
    if (screen != nullptr)
        RunOnScreenLoad(screen, parThread);
    // OnScreenLoaded may start the next queued request at once.
    RequestLock lock(FRequestMutex);
    After const after = OnScreenLoaded();
    lock.unlock();
    CallQuitListenerIFN(after);
}

void ScreenLoader::RunOnScreenLoad(Screen* parScreen, ThreadType::Type parThread)
{
    // The other loop runs no frame or step meanwhile; it still drains its
    // priority queue, so the step may wait for a priority item of it.
    if (parThread == ThreadType::Render && FUpdater != nullptr)
    {
        std::unique_lock<std::recursive_mutex> hold = FUpdater->HoldOff();
        parScreen->OnScreenLoad();
    }
    else if (parThread == ThreadType::Update && FRenderer != nullptr)
    {
        std::unique_lock<std::mutex> hold = FRenderer->HoldOff();
        // The update loop's own mutex too: the step may make updatables, and
        // that mutex always comes before the screen's.
        std::unique_lock<std::recursive_mutex> own = HoldUpdater();
        parScreen->OnScreenLoad();
    }
    else
    {
        // This branch runs when the other loop's pointer is null, or the thread is neither Update
        // nor Render: the step runs with nothing held off.
        parScreen->OnScreenLoad();
    }
}

void ScreenLoader::RunWaitingItems(ThreadType::Type parThread)
{
    if (parThread == ThreadType::Update)
    {
        // A null updater or renderer skips the pass.
        if (FUpdater != nullptr)
            FUpdater->RunWaitingItems();
    }
    else if (FRenderer != nullptr)
    {
        FRenderer->RunWaitingItems();
    }
}

bool ScreenLoader::HasWaitingItems() const
{
    // Both loops are checked, so the first unload half waits until neither normal queue holds an
    // item.
    return (FUpdater != nullptr && FUpdater->HasWaitingItems()) ||
           (FRenderer != nullptr && FRenderer->HasWaitingItems());
}

std::unique_lock<std::recursive_mutex> ScreenLoader::HoldUpdater()
{
    // With no updater an empty lock is returned, which holds nothing.
    if (FUpdater == nullptr)
        return std::unique_lock<std::recursive_mutex>();
    return FUpdater->HoldOff();
}

ScreenLoader::After ScreenLoader::OnScreenLoaded()
{
    ASSERT_ERROR(FCurrentState == ScreenLoaderState::ScreenLoading);
    ASSERT_ERROR(FUpdateFinished);
    ASSERT_ERROR(FRenderFinished);
    // The loader goes back to idle. A request queued during the transition then starts the next
    // pause step, or the load step if no screen is active.
    FCurrentState = ScreenLoaderState::ScreenLoaded;
    if (!FScreensToLoad.empty())
        return OnLoadScreenRequested();
    return After::Nothing;
}

// ---- Work items ----

#define CLAVINA_SCREEN_LOADER_ITEM_BODY(parName, parCall)                                                              \
    parName::parName(ScreenLoader* parScreenLoader)                                                                    \
        : FScreenLoader(parScreenLoader)                                                                               \
    {                                                                                                                  \
        ASSERT_FATAL(FScreenLoader != nullptr);                                                                        \
    }                                                                                                                  \
    parName::~parName()                                                                                                \
    {                                                                                                                  \
        FScreenLoader = nullptr;                                                                                       \
    }                                                                                                                  \
    void parName::VirtualExecute()                                                                                     \
    {                                                                                                                  \
        if (FScreenLoader != nullptr)                                                                                  \
            FScreenLoader->parCall;                                                                                    \
    }

// Each item runs one half of its step on the thread its base names. Once the loader pointer is
// cleared, running the item does nothing.
CLAVINA_SCREEN_LOADER_ITEM_BODY(PauseSynchronisationItemToUpdate, PauseThreadBeforeUnload(ThreadType::Update))
CLAVINA_SCREEN_LOADER_ITEM_BODY(PauseSynchronisationItemToRender, PauseThreadBeforeUnload(ThreadType::Render))
CLAVINA_SCREEN_LOADER_ITEM_BODY(UnloadScreenSynchronisationItemToUpdate, UnloadScreen(ThreadType::Update))
CLAVINA_SCREEN_LOADER_ITEM_BODY(UnloadScreenSynchronisationItemToRender, UnloadScreen(ThreadType::Render))
CLAVINA_SCREEN_LOADER_ITEM_BODY(LoadScreenSynchronisationItemToUpdate, LoadScreen(ThreadType::Update))
CLAVINA_SCREEN_LOADER_ITEM_BODY(LoadScreenSynchronisationItemToRender, LoadScreen(ThreadType::Render))

#undef CLAVINA_SCREEN_LOADER_ITEM_BODY

// The animation items run at every drain until the loader removes them.
UpdateAnimationSynchroItem::UpdateAnimationSynchroItem(ScreenLoader* parScreenLoader)
    : FScreenLoader(parScreenLoader)
{
    ASSERT_FATAL(FScreenLoader != nullptr);
    // Modify is called here and again after each run, as the permanent base expects.
    Modify();
}

UpdateAnimationSynchroItem::~UpdateAnimationSynchroItem()
{
    FScreenLoader = nullptr;
}

// Each run polls the update thread's animated list. UpdateAnimatedList asks for the item's removal
// once the list is empty.
void UpdateAnimationSynchroItem::VirtualExecute()
{
    if (FScreenLoader != nullptr)
        FScreenLoader->UpdateAnimatedList(ThreadType::Update);
    Modify();
}

RenderAnimationSynchroItem::RenderAnimationSynchroItem(ScreenLoader* parScreenLoader)
    : FScreenLoader(parScreenLoader)
{
    ASSERT_FATAL(FScreenLoader != nullptr);
    Modify();
}

RenderAnimationSynchroItem::~RenderAnimationSynchroItem()
{
    FScreenLoader = nullptr;
}

void RenderAnimationSynchroItem::VirtualExecute()
{
    // This mirrors the update item, for the render thread's list.
    if (FScreenLoader != nullptr)
        FScreenLoader->UpdateAnimatedList(ThreadType::Render);
    Modify();
}
} // namespace Global
