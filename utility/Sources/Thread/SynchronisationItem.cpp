// The work-item bases: hand-over in the constructors, the thread checks of
// Execute(), Modify() and the removal of permanent items.
#include "utility/Sources/Thread/SynchronisationItem.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"

namespace Global
{
// FVisible starts false and FQueue null. The derived base constructor then hands the item to its
// queue, which sets both under its lock. If that queue does not exist, FQueue stays null, and
// Publish falls through to setting FVisible directly.
ISynchronisationItem::ISynchronisationItem()
    : FVisible(false)
    , FQueue(nullptr)
{
}

ISynchronisationItem::~ISynchronisationItem() {}

// Hands a one-shot item over for good. The caller must not touch parItem after this returns,
// because the queue's thread may already have run and deleted it.
void ISynchronisationItem::Post(ISynchronisationItem* parItem)
{
    Publish(parItem);
}

void ISynchronisationItem::PostPending()
{
    // Shows every hidden item that this thread handed to any live queue, not just one queue. It
    // returns at once when the thread-local flag says nothing is hidden.
    SynchronisationQueue::ShowItemsPostedByThisThread();
}

// Makes one item visible to its queue's thread. For a one-shot item, it also makes visible the
// older hidden items of the same poster and queue.
void ISynchronisationItem::Publish(ISynchronisationItem* parItem)
{
    // A null item is reported and otherwise ignored.
    if (!ASSERT_FATAL(parItem != nullptr))
        return;
    // Built on its queue's thread: visible already, and not run before this
    // thread's next pass.
    if (parItem->FVisible.load(std::memory_order_relaxed))
        return;
    // A one-shot item shows the older hidden items of this thread in its
    // queue along with it; once visible, it may be run and deleted at once.
    SynchronisationQueue* const queue = parItem->FQueue;
    // Walks the queue's new one-shot list oldest first, showing each item of this thread until
    // parItem is reached. Example: this thread handed over A, B and C, none of them posted;
    // Post(B) shows A and B, while C stays hidden. A permanent item is not in that list, so the
    // call returns false and the store below shows the item alone.
    if (queue != nullptr && queue->ShowOneShotItemsUpTo(parItem))
        return;
    // Release: the queue's thread sees the finished object once it sees this.
    parItem->FVisible.store(true, std::memory_order_release);
}

// Runs while the object is still whole, so LeaveQueue dispatches to the most derived override.
void ISynchronisationItem::operator delete(ISynchronisationItem* parItem, std::destroying_delete_t)
{
    // For a permanent item this takes the queue's execute lock, which waits for a pass running on
    // another thread. For a one-shot item it does nothing.
    parItem->LeaveQueue();
    // Gives the start of the complete object. The virtual SmartPointer base can put this subobject
    // at an offset, and the block must be freed at the address that operator new returned.
    void* const block = dynamic_cast<void*>(parItem);
    // The virtual destructor destroys the complete object, from the most derived class down.
    parItem->~ISynchronisationItem();
    ::operator delete(block);
}

// Forwards the size, file and line to the global tracked allocation. Being the only class operator
// new, it hides the plain form, so an item made without TRACKED_NEW does not compile.
void* ISynchronisationItem::operator new(std::size_t parSize, char const* parFile, int parLine)
{
    return ::operator new(parSize, parFile, parLine);
}

// The matching placement deallocation. It frees the block without calling LeaveQueue, so a
// permanent item whose derived constructor throws is still in its queue's new list.
void ISynchronisationItem::operator delete(void* parBlock, char const* parFile, int parLine) noexcept
{
    ::operator delete(parBlock, parFile, parLine);
}

// One-shot items are popped from their queue's lists before the queue deletes them, so they have
// nothing to undo here.
void ISynchronisationItem::LeaveQueue() {}

// Not yet asked to be removed; the queue checks this flag right after each Execute() in its pass.
APermanentSynchronisationItem::APermanentSynchronisationItem()
    : FRemoveRequested(false)
{
}

APermanentSynchronisationItem::~APermanentSynchronisationItem() {}

void APermanentSynchronisationItem::RequestRemove()
{
    // Sequentially consistent, and never cleared again. If the request comes after the item's
    // Execute() in a pass, it is seen in the next pass.
    FRemoveRequested.store(true);
}

bool APermanentSynchronisationItem::RemoveRequested() const
{
    return FRemoveRequested.load();
}

// Each base is defined on one line, so that all reports of one base name the
// same line.
#define CLAVINA_CHECK_ITEM_THREAD(parThread)                                                                           \
    if (ASSERT_FATAL(ThreadManager::HasInstance()))                                                                    \
        ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::parThread));

// The constructor appends the item to the queue's new list before any derived constructor runs,
// which fixes its place in the hand-over order. Execute() reports a call on the wrong thread as an
// error but still runs the work.
#define CLAVINA_ONE_SHOT_ITEM_DEFINITION(parName, parQueue, parThread)                                                 \
    parName::parName()                                                                                                 \
    {                                                                                                                  \
        if (ASSERT_FATAL(parQueue::HasInstance()))                                                                     \
            parQueue::GetInstance()->AddSynchronisationItem(this);                                                     \
    }                                                                                                                  \
    parName::~parName() {}                                                                                             \
    void parName::Execute()                                                                                            \
    {                                                                                                                  \
        CLAVINA_CHECK_ITEM_THREAD(parThread)                                                                           \
        VirtualExecute();                                                                                              \
    }

// FRegistered stops LeaveQueue from unregistering twice, once from the destroying delete and once
// from the destructor. It stays false if the queue was missing at construction. Execute() clears
// FModified with exchange, so any number of Modify() calls before a pass give one
// VirtualExecute(). A Modify() made during VirtualExecute() sets the flag again for the next pass.
// The acquire half of the exchange pairs with the release in Modify(), so data written before
// Modify() is visible to VirtualExecute().
#define CLAVINA_PERMANENT_ITEM_DEFINITION(parName, parQueue, parThread)                                                \
    parName::parName()                                                                                                 \
        : FModified(false)                                                                                             \
        , FRegistered(false)                                                                                           \
    {                                                                                                                  \
        if (!ASSERT_FATAL(parQueue::HasInstance()))                                                                    \
            return;                                                                                                    \
        parQueue::GetInstance()->AddPermanentSynchronisationItem(this);                                                \
        FRegistered = true;                                                                                            \
    }                                                                                                                  \
    /* Normally done by LeaveQueue() before any destructor ran; this covers an                                         \
       item destroyed without delete. */                                                                               \
    parName::~parName()                                                                                                \
    {                                                                                                                  \
        LeaveQueue();                                                                                                  \
    }                                                                                                                  \
    void parName::LeaveQueue()                                                                                         \
    {                                                                                                                  \
        if (!FRegistered)                                                                                              \
            return;                                                                                                    \
        FRegistered = false;                                                                                           \
        if (ASSERT_FATAL(parQueue::HasInstance()))                                                                     \
            parQueue::GetInstance()->RemovePermanentSynchronisationItem(this);                                         \
    }                                                                                                                  \
    void parName::Execute()                                                                                            \
    {                                                                                                                  \
        CLAVINA_CHECK_ITEM_THREAD(parThread)                                                                           \
        if (FModified.exchange(false, std::memory_order_acq_rel))                                                      \
            VirtualExecute();                                                                                          \
    }                                                                                                                  \
    void parName::Modify()                                                                                             \
    {                                                                                                                  \
        FModified.store(true, std::memory_order_release);                                                              \
    }

CLAVINA_ONE_SHOT_ITEM_DEFINITION(ISynchronisationItemToUpdate, SynchronisationManagerToUpdate, Update)
CLAVINA_PERMANENT_ITEM_DEFINITION(APermanentSynchronisationItemToUpdate, SynchronisationManagerToUpdate, Update)
CLAVINA_ONE_SHOT_ITEM_DEFINITION(IPrioritySynchronisationItemToUpdate, PrioritySynchronisationManagerToUpdate, Update)
CLAVINA_PERMANENT_ITEM_DEFINITION(APriorityPermanentSynchronisationItemToUpdate, PrioritySynchronisationManagerToUpdate,
                                  Update)

CLAVINA_ONE_SHOT_ITEM_DEFINITION(ISynchronisationItemToRender, SynchronisationManagerToRender, Render)
CLAVINA_PERMANENT_ITEM_DEFINITION(APermanentSynchronisationItemToRender, SynchronisationManagerToRender, Render)
CLAVINA_ONE_SHOT_ITEM_DEFINITION(IPrioritySynchronisationItemToRender, PrioritySynchronisationManagerToRender, Render)
CLAVINA_PERMANENT_ITEM_DEFINITION(APriorityPermanentSynchronisationItemToRender, PrioritySynchronisationManagerToRender,
                                  Render)
} // namespace Global
