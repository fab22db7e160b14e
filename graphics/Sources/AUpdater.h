// The update loop (AUpdater) and the objects it steps (AUpdatable).
//
// The loop runs on the update thread: every 10000 microseconds divided by the
// speed factor it drains the update thread's two work queues and calls each
// registered updatable in registration order. It polls the clock without
// sleeping. Steps keep to a fixed grid (LoopPacer), so that the music keeps
// real time: a late step is made up by the following ones, up to CatchUpUsec;
// after a longer stall or a step of the clock the grid restarts from then.
// The application derives its updater from AUpdater and supplies VirtualInit
// and VirtualStop.
#pragma once

#include "utility/Sources/IListener.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/SynchronisationManager.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Global
{
class AUpdatable;

class AUpdater : public virtual SmartPointer
{
public:
    // Lateness that the following steps make up. Preemption and a slow step
    // on a loaded machine stay far below it, so the music stays on time; a
    // longer stall (a debugger, a suspended process, a clock change) is
    // dropped rather than replayed as a burst of steps, which would be heard.
    static constexpr unsigned long long CatchUpUsec = 100000;

    AUpdater();
    // Reports updatables that are still registered; owns none of them.
    ~AUpdater() override;

    // Main thread, before the update thread starts: the derived set-up, then
    // the two update queues; keeps the quit listener.
    void Init(IListener* parQuitListener);
    // The loop, on the update thread; returns once Quit() was called and the
    // priority update queue holds no one-shot item.
    void Run();
    // One step; true when an updatable asked to quit. Called by Run only.
    bool Update();
    // Main thread, after the update thread has been joined: deletes the two
    // update queues, then the derived tear-down.
    void Stop();
    // Main thread, once the loop has ended: deletes unrun the one-shot items
    // left in both update queues, before what they point at goes.
    void DiscardWaitingItems();

    // While the loop is paused, from a priority item on the update thread:
    // one pass of the normal update queue, as an unpaused step makes it.
    void RunWaitingItems();
    // True when one-shot items wait in the normal update queue. Either
    // thread, while the loop is paused and ordered after its last pass.
    bool HasWaitingItems() const;

    // Takes the loop mutex: never call it from under that mutex (an ordinary
    // update item or an updatable); post a priority item instead.
    void Pause();
    // Any thread.
    void Unpause();
    bool IsPaused() const;
    // Any thread.
    void Quit();
    // Another thread: no updatable is stepped and no normal update item runs
    // while the returned lock is held; the priority queue still drains, so
    // the holder may wait for a priority update item. The holder may register
    // and unregister updatables. The update thread itself may take it inside
    // a priority item, to keep this mutex before others it takes.
    std::unique_lock<std::recursive_mutex> HoldOff() { return std::unique_lock<std::recursive_mutex>(FMutex); }

    // Called by AUpdatable's constructor and destructor only. They take the
    // loop mutex: updatables are made and destroyed while the loop does not
    // run, or on the update thread inside priority items.
    void AddUpdatable(AUpdatable* parUpdatable);
    void RemoveUpdatable(AUpdatable* parUpdatable);

    // The step period for a speed factor: trunc(10000 / factor) microseconds.
    // A factor that is not positive, or so small that the period does not fit
    // the count, is reported and bounded to the largest count (no step until
    // the factor changes).
    static unsigned long long StepPeriod(float parSpeed);

protected:
    // Runs first in Init, before the update queues exist: post no update item.
    virtual void VirtualInit() = 0;
    // Runs in Stop once both update queues are gone: post no update item.
    virtual void VirtualStop() = 0;

    // Speed factor, read and written on the update thread only (the speed
    // keys reach it through ordinary update items).
    float FSpeed;

private:
    bool IsPriorityQueueEmpty() const;
    // Steps every updatable under FMutex until one asks to quit.
    bool UpdateAll();

    safeptr<SynchronisationManagerToUpdate> FSynchronisationManager;
    safeptr<PrioritySynchronisationManagerToUpdate> FPrioritySynchronisationManager;
    // Registration order; observers only. Guarded by FMutex.
    std::vector<safeptr<AUpdatable>> FUpdateList;
    // Written by any thread, read by the loop without the mutex.
    std::atomic<bool> FIsPaused;
    refptr<IListener> FQuitListener;
    // Written by any thread, read by the loop without the mutex.
    std::atomic<bool> FQuit;
    // Held while the normal update queue drains, while the updatables are
    // stepped, and by Pause, AddUpdatable, RemoveUpdatable and HoldOff. The
    // loop only tries it: held by another thread, the step skips those parts.
    // Recursive, so that a holder may add and remove updatables.
    std::recursive_mutex FMutex;
};

// An object stepped once per unpaused step of its updater, which must
// outlive it. Registers in its constructor and unregisters in its destructor.
class AUpdatable : public virtual SmartPointer
{
public:
    explicit AUpdatable(AUpdater* parUpdater);
    ~AUpdatable() override;

    // One step, on the update thread; true asks the program to quit.
    virtual bool Update() = 0;

private:
    safeptr<AUpdater> FUpdater;
};
} // namespace Global
