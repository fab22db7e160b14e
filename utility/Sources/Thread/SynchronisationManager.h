// The four work queues: for each of the two threads a normal queue (run by
// its loop while not paused, under the loop's mutex) and a priority queue
// (run at every frame or step, paused or not).
//
// Items hand themselves over from any thread; the queue's thread runs one pass
// per frame or step with ExecuteAll(): permanent items first, in their run
// order, then the one-shot items in hand-over order.
//
// Locks, always taken in this order: FExecuteMutex, then
// FNewPermanentItemMutex. FNewItemMutex and FNewPermanentItemMutex are held
// for a short list change only, with no other lock taken meanwhile.
#pragma once

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Singleton.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace Global
{
// The machinery shared by the four queues.
class SynchronisationQueue
{
public:
    SynchronisationQueue(SynchronisationQueue const&) = delete;
    SynchronisationQueue& operator=(SynchronisationQueue const&) = delete;

    // Any thread, also from inside a pass. Called by the one-shot bases'
    // constructors only.
    void AddSynchronisationItem(ISynchronisationItem* parItem);
    // Any thread, also from inside a pass. Called by the permanent bases'
    // constructors only.
    void AddPermanentSynchronisationItem(APermanentSynchronisationItem* parItem);
    // Any thread; waits for a running pass of this queue to end. From inside
    // a pass of this queue it reports an Error and removes the item without
    // waiting. Called when a permanent item is deleted.
    void RemovePermanentSynchronisationItem(APermanentSynchronisationItem const* parItem);

    // One pass; on the queue's thread only.
    void ExecuteAll();
    // True when no one-shot item waits (permanent items do not count).
    // On the queue's thread, or on another while no pass of this queue can
    // run (its loop paused, and the caller ordered after its last pass).
    bool IsEmpty() const;
    // Deletes, without running them, the one-shot items still waiting, and
    // reports nothing: the caller knows they are there. Main thread, once
    // the queue's loop has ended.
    void DiscardWaitingItems();

protected:
    explicit SynchronisationQueue(ThreadType::Type parThread);
    // Main thread, once the queue's loop has ended: deletes the one-shot items
    // still waiting without running them.
    ~SynchronisationQueue();

private:
    friend class ISynchronisationItem;

    using ItemList = std::deque<safeptr<ISynchronisationItem>>;
    using PermanentItemList = std::list<safeptr<APermanentSynchronisationItem>>;

    void CheckThread() const;
    void AdoptNewItems();
    void RunPermanentItems();
    void RunOneShotItems();
    void DropEmptySlots();
    // Under FExecuteMutex: deletes every waiting one-shot item unrun.
    void DeleteWaitingItems();
    void DeleteRemovedItems();
    void ForgetPermanentItemDuringPass(APermanentSynchronisationItem const* parItem);
    bool IsInOwnPass() const;
    void ShowItemsPostedBy(std::thread::id parPoster);
    // Makes visible parItem, a one-shot item that the calling thread handed
    // over, and the calling thread's one-shot items before it. False when
    // parItem is not waiting in FNewItemList.
    bool ShowOneShotItemsUpTo(ISynchronisationItem const* parItem);

    // Makes visible every item that the calling thread handed to any queue
    // and did not post yet: called when that thread starts a pass, so those
    // items are certainly fully built.
    static void ShowItemsPostedByThisThread();

    ThreadType::Type const FThread;

    // One-shot items adopted by the current pass. Queue's thread only.
    ItemList FItemList;
    // One-shot items handed over since the last adoption, oldest first.
    // Guarded by FNewItemMutex.
    ItemList FNewItemList;
    // Adopted permanent items in run order. Changed under
    // FNewPermanentItemMutex (and FExecuteMutex for removals); run under
    // FExecuteMutex. A removal during a pass leaves an empty slot, dropped
    // at the end of the pass.
    PermanentItemList FPermanentItems;
    // Permanent items registered since the last pass, in registration order.
    // Guarded by FNewPermanentItemMutex.
    PermanentItemList FNewPermanentItems;
    // Permanent items that asked for their removal during the current pass.
    // Queue's thread only.
    std::vector<APermanentSynchronisationItem*> FRemovedItems;
    // Set when a slot of FPermanentItems was emptied during the pass.
    // Queue's thread only.
    bool FHasEmptySlots;

    // Held while items execute, and by removals and the destructor.
    std::mutex FExecuteMutex;
    // Guards FNewItemList.
    mutable std::mutex FNewItemMutex;
    // Guards FNewPermanentItems and every change of FPermanentItems.
    std::mutex FNewPermanentItemMutex;
    // The thread running a pass (the holder of FExecuteMutex in ExecuteAll),
    // empty between passes.
    std::atomic<std::thread::id> FExecutingThread;
};

// Each queue is a singleton of its own: created by its loop's Init and
// deleted by its loop's Stop, on the main thread while no loop runs. A
// second creation is reported and replaces the first queue; the report and
// the allocation record name the queue's line here.
#define CLAVINA_SYNCHRONISATION_MANAGER(parName, parThread)                                                            \
    class parName : public Singleton<parName>, public SynchronisationQueue                                             \
    {                                                                                                                  \
    public:                                                                                                            \
        parName()                                                                                                      \
            : SynchronisationQueue(parThread)                                                                          \
        {                                                                                                              \
        }                                                                                                              \
        ~parName() override {}                                                                                         \
        static void CreateInstance()                                                                                   \
        {                                                                                                              \
            ASSERT_ERROR(FInstance == nullptr);                                                                        \
            FInstance = TRACKED_NEW parName();                                                                         \
        }                                                                                                              \
    };

CLAVINA_SYNCHRONISATION_MANAGER(SynchronisationManagerToUpdate, ThreadType::Update)
CLAVINA_SYNCHRONISATION_MANAGER(PrioritySynchronisationManagerToUpdate, ThreadType::Update)

CLAVINA_SYNCHRONISATION_MANAGER(SynchronisationManagerToRender, ThreadType::Render)
CLAVINA_SYNCHRONISATION_MANAGER(PrioritySynchronisationManagerToRender, ThreadType::Render)

#undef CLAVINA_SYNCHRONISATION_MANAGER
} // namespace Global
