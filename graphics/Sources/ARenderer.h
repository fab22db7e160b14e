// The render loop: runs a frame every 16666 microseconds on the render
// (main) thread by polling the clock, without sleeping. Frames keep to a
// fixed grid (LoopPacer), so the rate averages 60 a second: a frame up to
// one period late is made up by the next coming sooner; later than that, the
// grid restarts from then, since a burst of frames would show nothing more.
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
    // Lateness that the following frames make up.
    static constexpr unsigned long long CatchUpUsec = FramePeriodUsec;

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
    // Any thread.
    void Quit() { FQuit = true; }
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
};
} // namespace Global
