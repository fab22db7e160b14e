// Work items: units of work handed to the work queue of one thread and run
// there, once (one-shot items) or after each change (permanent items).
//
// Posting happens in two phases. The base constructor hands the item to its
// queue, which fixes its place in the hand-over order; the item becomes
// visible to the queue's thread only once it is fully built, so a pass never
// runs an item whose derived constructor is still running:
//
//     ISynchronisationItem::Post(TRACKED_NEW NoteOnItem(key, volume));
//     FTimerItem = ISynchronisationItem::Post(TRACKED_NEW TimerItem());
//
// An item built on its queue's own thread is visible at once (that thread is
// busy building it, so no pass can see it early). An item built elsewhere
// and never given to Post becomes visible when its poster starts or ends a
// pass of one of its own queues, or calls PostPending(); Post makes it
// visible right away, together with the one-shot items that the same thread
// built earlier for the same queue and did not post (they run before it, so
// it would otherwise wait for them). Hence an item's constructor never posts
// a one-shot item of its own item's queue with Post.
//
// Deleting a permanent item takes it out of its queue before any destructor
// runs (see operator delete below), so a pass never runs a half-destroyed item.
#pragma once

#include "utility/Sources/SmartPointer.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <new> // for std::destroying_delete_t
#include <thread>

namespace Global
{
class APermanentSynchronisationItem;
class SynchronisationQueue;

class ISynchronisationItem : public virtual SmartPointer
{
public:
    ~ISynchronisationItem() override;

    // Called by the queue during its pass, on the queue's thread.
    virtual void Execute() = 0;
    // The work itself, written by each concrete item.
    virtual void VirtualExecute() = 0;

    // Second phase of posting: give it the pointer that the new-expression
    // just returned. From then on a one-shot item belongs to its queue, which
    // may run and delete it at any moment: the caller keeps no pointer to it.
    static void Post(ISynchronisationItem* parItem);
    // Permanent items: returns the item, for its owner to keep.
    template <class T>
    requires std::derived_from<T, APermanentSynchronisationItem>
    static T* Post(T* parItem)
    {
        Publish(parItem);
        return parItem;
    }

    // Makes visible every item that the calling thread built and did not
    // post yet. The update loop calls it after stepping its updatables,
    // outside any constructor.
    static void PostPending();

    // Every deletion of an item comes here before any destructor runs: a
    // permanent item leaves its queue first (waiting for a running pass of
    // that queue to end), then the whole object is destroyed and freed.
    void operator delete(ISynchronisationItem* parItem, std::destroying_delete_t);
    // Items are made by the tracked allocation only (TRACKED_NEW), paired
    // with the deletion above.
    static void* operator new(std::size_t parSize, char const* parFile, int parLine);
    // Used by the language only when a constructor throws.
    static void operator delete(void* parBlock, char const* parFile, int parLine) noexcept;

protected:
    ISynchronisationItem();

private:
    friend class SynchronisationQueue;

    static void Publish(ISynchronisationItem* parItem);
    // Permanent bases unregister here; one-shot items have nothing to do.
    virtual void LeaveQueue();

    // Set once the item is fully built; the queue adopts only visible items.
    std::atomic<bool> FVisible;
    // The thread that handed the item over, and the queue it went to;
    // written under the queue's lock.
    std::thread::id FPoster;
    SynchronisationQueue* FQueue;
};

// Runs once in the next pass of its queue, then is deleted by the queue.
#define CLAVINA_ONE_SHOT_SYNCHRONISATION_ITEM(parName)                                                                 \
    class parName : public ISynchronisationItem                                                                        \
    {                                                                                                                  \
    public:                                                                                                            \
        ~parName() override;                                                                                           \
        void Execute() final;                                                                                          \
                                                                                                                       \
    protected:                                                                                                         \
        parName();                                                                                                     \
    };

// Base of the items that stay registered and run once after each change.
class APermanentSynchronisationItem : public ISynchronisationItem
{
public:
    ~APermanentSynchronisationItem() override;

    // Any thread. The queue deletes the item at the end of the pass that sees
    // the request; nobody may own the item then.
    void RequestRemove();
    bool RemoveRequested() const;

protected:
    APermanentSynchronisationItem();

private:
    std::atomic<bool> FRemoveRequested;
};

// Stays registered from construction to deletion; its pass runs
// VirtualExecute() once after any number of Modify() calls.
#define CLAVINA_PERMANENT_SYNCHRONISATION_ITEM(parName)                                                                \
    class parName : public APermanentSynchronisationItem                                                               \
    {                                                                                                                  \
    public:                                                                                                            \
        ~parName() override;                                                                                           \
        void Execute() final;                                                                                          \
        /* Any thread; publishes the data written before it. */                                                        \
        void Modify();                                                                                                 \
                                                                                                                       \
    protected:                                                                                                         \
        parName();                                                                                                     \
                                                                                                                       \
    private:                                                                                                           \
        void LeaveQueue() final;                                                                                       \
        std::atomic<bool> FModified;                                                                                   \
        bool FRegistered;                                                                                              \
    };

// The eight bases: queue, thread and one-shot or permanent.
CLAVINA_ONE_SHOT_SYNCHRONISATION_ITEM(ISynchronisationItemToUpdate)
CLAVINA_PERMANENT_SYNCHRONISATION_ITEM(APermanentSynchronisationItemToUpdate)
CLAVINA_ONE_SHOT_SYNCHRONISATION_ITEM(IPrioritySynchronisationItemToUpdate)
CLAVINA_PERMANENT_SYNCHRONISATION_ITEM(APriorityPermanentSynchronisationItemToUpdate)

CLAVINA_ONE_SHOT_SYNCHRONISATION_ITEM(ISynchronisationItemToRender)
CLAVINA_PERMANENT_SYNCHRONISATION_ITEM(APermanentSynchronisationItemToRender)
CLAVINA_ONE_SHOT_SYNCHRONISATION_ITEM(IPrioritySynchronisationItemToRender)
CLAVINA_PERMANENT_SYNCHRONISATION_ITEM(APriorityPermanentSynchronisationItemToRender)

#undef CLAVINA_ONE_SHOT_SYNCHRONISATION_ITEM
#undef CLAVINA_PERMANENT_SYNCHRONISATION_ITEM
} // namespace Global
