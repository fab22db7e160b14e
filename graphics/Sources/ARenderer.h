// The render loop: runs a frame every 16666 microseconds on the render
// (main) thread. Between frames it sleeps until shortly before the next is
// due and polls the clock for the rest, so that frames start on time without
// the thread holding a core; Quit() wakes it. Frames keep to a grid of due
// times (LoopPacer) while they are on time; a late frame is not made up, the
// grid restarts from it: two frames drawn back to back would show nothing
// new, so frames never start less than one period apart.
// A frame drains the render queues, updates the UI controllers, clears, draws
// the UI layers and swaps the window's buffers while polling its events.
//
// The application derives its renderer and supplies VirtualInit (open the
// window, build what it draws) and VirtualStop (release it).
//
// FMutex is held while the normal render queue drains and from the close
// check to the event poll; it is never held while the priority queue drains.
// Pause() takes it, so it must not be called from anything that runs under
// it (an ordinary render item, a controller, drawing, an input callback):
// the screen loader pauses through a priority item.
//
// Another thread holds the loop off with HoldOff(): while it holds FMutex the
// loop skips its normal queue and its drawing but keeps draining its priority
// queue, so the holder may wait for a priority render item without a
// deadlock.
#pragma once

#include "graphics/Sources/LoopPacer.h"
#include "graphics/Sources/OpenglManager.h"
#include "utility/Sources/IListener.h"
#include "utility/Sources/SmartPointer.h"

#include <atomic>
#include <mutex>

namespace Global
{
class ShaderProgramManager;
class FontManager;
class SynchronisationManagerToRender;
class PrioritySynchronisationManagerToRender;
namespace UI
{
    class UIManager;
}

class ARenderer : public virtual SmartPointer
{
public:
    static constexpr unsigned long long FramePeriodUsec = 16666;
    // Lateness that the following frames make up: none.
    static constexpr unsigned long long CatchUpUsec = 0;
    // The last stretch before a frame is due, polled rather than slept: a
    // sleep may end a little late, and the lateness would delay every frame
    // after it.
    static constexpr unsigned long long PollUsec = 200;

    ARenderer();
    virtual ~ARenderer();

    // Main thread, once, before Run. Takes ownership of the OpenGL manager.
    void Init(OpenglManager* parOpenglManager, IListener* parQuitListener, unsigned int parInputLayerNb);
    // Render thread; returns once quitting and the priority queue is empty.
    void Run();
    // Main thread, once, after Run has returned and the update thread joined.
    void Stop();
    // Main thread, once the loop has ended: deletes unrun the one-shot items
    // left in both render queues, before what they point at goes.
    void DiscardWaitingItems();

    // While the loop is paused, from a priority item on the render thread:
    // one pass of the normal render queue, as an unpaused frame makes it.
    void RunWaitingItems();
    // True when one-shot items wait in the normal render queue. Either
    // thread, while the loop is paused and ordered after its last pass.
    bool HasWaitingItems() const;

    void Pause();
    void Unpause();
    bool IsPaused() const { return FIsPaused; }
    // Any thread; wakes the loop if it waits for its next frame.
    void Quit()
    {
        FQuit = true;
        FSleeper.Wake();
    }
    // Another thread (never the render thread): no frame is drawn and no
    // normal render item runs while the returned lock is held.
    std::unique_lock<std::mutex> HoldOff() { return std::unique_lock<std::mutex>(FMutex); }

    UI::UIManager* GetUIManager();
    OpenglManager* GetOpenglManager() const { return FOpenglManager.Get(); }

protected:
    virtual void VirtualInit() = 0;
    virtual void VirtualStop() = 0;

    // One frame; true when the window asks to close (the frame is then cut
    // short). Called by Run only.
    bool Render();

    scopedptr<OpenglManager> FOpenglManager;
    safeptr<ShaderProgramManager> FShaderProgramManager;
    safeptr<FontManager> FFontManager;
    scopedptr<UI::UIManager> FUIManager;

private:
    safeptr<SynchronisationManagerToRender> FSynchronisationManager;
    safeptr<PrioritySynchronisationManagerToRender> FPrioritySynchronisationManager;
    std::atomic<bool> FIsPaused;
    refptr<IListener> FQuitListener;
    std::atomic<bool> FQuit;
    std::mutex FMutex; // the frame: normal queue drain, and close check to event poll
    // Where the loop waits between frames.
    LoopSleeper FSleeper;
};
} // namespace Global
