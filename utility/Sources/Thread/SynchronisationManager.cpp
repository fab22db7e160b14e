// Work queues: hand-over, adoption, the pass and the removal of permanent items.
#include "utility/Sources/Thread/SynchronisationManager.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <algorithm> // for std::find

namespace Global
{
namespace
{
    // Every live queue, so that a thread starting a pass can show the items
    // it handed to any of them. Changed on the main thread while no loop runs.
    std::mutex sQueueRegistryMutex;
    std::vector<SynchronisationQueue*> sQueueRegistry;

    // Set when this thread handed an item to a queue of another thread
    // without making it visible yet.
    thread_local bool tHasHiddenItems = false;

    bool IsQueueThread(ThreadType::Type parThread)
    {
        return ThreadManager::HasInstance() && ThreadManager::GetInstance()->IsThread(parThread);
    }
} // namespace

SynchronisationQueue::SynchronisationQueue(ThreadType::Type parThread)
    : FThread(parThread)
    , FHasEmptySlots(false)
    , FExecutingThread(std::thread::id())
{
    std::lock_guard<std::mutex> lock(sQueueRegistryMutex);
    sQueueRegistry.push_back(this);
}

SynchronisationQueue::~SynchronisationQueue()
{
    {
        std::lock_guard<std::mutex> lock(sQueueRegistryMutex);
        sQueueRegistry.erase(std::find(sQueueRegistry.begin(), sQueueRegistry.end(), this));
    }

    std::lock_guard<std::mutex> execute(FExecuteMutex);
    ASSERT_WARNING(FItemList.empty());
    ASSERT_WARNING(FNewItemList.empty());
    // Waiting one-shot items belong to the queue: delete them without running.
    DeleteWaitingItems();
    // Permanent items belong to their owners, who delete them before the queue.
    ASSERT_WARNING(FPermanentItems.empty());
    ASSERT_WARNING(FNewPermanentItems.empty());
}

void SynchronisationQueue::DiscardWaitingItems()
{
    std::lock_guard<std::mutex> execute(FExecuteMutex);
    DeleteWaitingItems();
}

void SynchronisationQueue::DeleteWaitingItems()
{
    // Adopted ones first, then the newer ones, oldest first. The caller holds
    // FExecuteMutex; FNewItemMutex is not held while an item is deleted.
    while (!FItemList.empty())
    {
        ISynchronisationItem* item = FItemList.front().Get();
        FItemList.pop_front();
        TrackedDelete(item);
    }
    while (true)
    {
        ISynchronisationItem* item = nullptr;
        {
            std::lock_guard<std::mutex> lock(FNewItemMutex);
            if (FNewItemList.empty())
                break;
            item = FNewItemList.front().Get();
            FNewItemList.pop_front();
        }
        TrackedDelete(item);
    }
}

void SynchronisationQueue::AddSynchronisationItem(ISynchronisationItem* parItem)
{
    if (!ASSERT_FATAL(parItem != nullptr))
        return;
    bool const visible = IsQueueThread(FThread);
    std::lock_guard<std::mutex> lock(FNewItemMutex);
    parItem->FPoster = std::this_thread::get_id();
    parItem->FQueue = this;
    parItem->FVisible.store(visible, std::memory_order_relaxed);
    FNewItemList.push_back(safeptr<ISynchronisationItem>(parItem));
    if (!visible)
        tHasHiddenItems = true;
}

void SynchronisationQueue::AddPermanentSynchronisationItem(APermanentSynchronisationItem* parItem)
{
    bool const visible = IsQueueThread(FThread);
    std::lock_guard<std::mutex> lock(FNewPermanentItemMutex);
    if (!ASSERT_FATAL(parItem != nullptr))
        return;
    parItem->FPoster = std::this_thread::get_id();
    parItem->FQueue = this;
    parItem->FVisible.store(visible, std::memory_order_relaxed);
    FNewPermanentItems.push_back(safeptr<APermanentSynchronisationItem>(parItem));
    if (!visible)
        tHasHiddenItems = true;
}

namespace
{
    template <class List, class Item>
    bool EraseFirst(List& parList, Item const* parItem)
    {
        for (auto it = parList.begin(); it != parList.end(); ++it)
        {
            if (it->Get() == parItem)
            {
                parList.erase(it);
                return true;
            }
        }
        return false;
    }
} // namespace

void SynchronisationQueue::RemovePermanentSynchronisationItem(APermanentSynchronisationItem const* parItem)
{
    // Waiting for FExecuteMutex during our own pass would wait for ourselves.
    if (!ASSERT_ERROR(!IsInOwnPass(), "a permanent item cannot be deleted during a pass of its own queue;"
                                      " use RequestRemove()"))
    {
        ForgetPermanentItemDuringPass(parItem);
        return;
    }

    bool found;
    {
        std::lock_guard<std::mutex> execute(FExecuteMutex);
        std::lock_guard<std::mutex> lock(FNewPermanentItemMutex);
        found = EraseFirst(FPermanentItems, parItem) || EraseFirst(FNewPermanentItems, parItem);
    }
    // Reported once both locks are free.
    if (!found)
        ASSERT_ERROR(false);
}

void SynchronisationQueue::ForgetPermanentItemDuringPass(APermanentSynchronisationItem const* parItem)
{
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(FNewPermanentItemMutex);
        // The pass is walking FPermanentItems: empty the slot, the pass drops
        // it at its end.
        for (safeptr<APermanentSynchronisationItem>& slot : FPermanentItems)
        {
            if (slot.Get() == parItem)
            {
                slot = nullptr;
                FHasEmptySlots = true;
                found = true;
                break;
            }
        }
        if (!found)
            found = EraseFirst(FNewPermanentItems, parItem);
    }
    // Whoever deletes it now, the pass must not delete it again.
    std::erase(FRemovedItems, parItem);
    if (!found)
        ASSERT_ERROR(false);
}

bool SynchronisationQueue::IsInOwnPass() const
{
    return FExecutingThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void SynchronisationQueue::CheckThread() const
{
    if (!ASSERT_FATAL(ThreadManager::HasInstance()))
        return;
    if (FThread == ThreadType::Update)
        ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Update));
    else
        ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Render));
}

void SynchronisationQueue::ExecuteAll()
{
    CheckThread();
    ShowItemsPostedByThisThread();
    AdoptNewItems();
    {
        std::lock_guard<std::mutex> execute(FExecuteMutex);
        FExecutingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        RunPermanentItems();
        RunOneShotItems();
        // Permanent items deleted by this pass's items, one-shot ones included.
        DropEmptySlots();
        FExecutingThread.store(std::thread::id(), std::memory_order_relaxed);
    }
    DeleteRemovedItems();
    // Items built by this pass's items are complete now.
    ShowItemsPostedByThisThread();
}

void SynchronisationQueue::AdoptNewItems()
{
    {
        // Newest first, behind every older permanent item. An item still being
        // built stops the adoption: it and the older ones wait for a later pass.
        std::lock_guard<std::mutex> lock(FNewPermanentItemMutex);
        while (!FNewPermanentItems.empty() && FNewPermanentItems.back()->FVisible.load(std::memory_order_acquire))
        {
            FPermanentItems.push_back(FNewPermanentItems.back());
            FNewPermanentItems.pop_back();
        }
    }
    {
        // Oldest first; an item still being built keeps its place, and the
        // items behind it wait with it so that hand-over order holds.
        std::lock_guard<std::mutex> lock(FNewItemMutex);
        while (!FNewItemList.empty() && FNewItemList.front()->FVisible.load(std::memory_order_acquire))
        {
            FItemList.push_back(FNewItemList.front());
            FNewItemList.pop_front();
        }
    }
}

void SynchronisationQueue::RunPermanentItems()
{
    // Slots may be emptied while we walk (an item deleted during this pass),
    // never inserted or erased.
    for (safeptr<APermanentSynchronisationItem>& slot : FPermanentItems)
    {
        if (slot == nullptr)
            continue;
        slot->Execute();
        if (slot != nullptr && slot->RemoveRequested())
            FRemovedItems.push_back(slot.Get());
    }
}

void SynchronisationQueue::DropEmptySlots()
{
    if (!FHasEmptySlots)
        return;
    FHasEmptySlots = false;
    std::lock_guard<std::mutex> lock(FNewPermanentItemMutex);
    FPermanentItems.remove_if([](safeptr<APermanentSynchronisationItem> const& parSlot) { return parSlot == nullptr; });
}

void SynchronisationQueue::RunOneShotItems()
{
    while (!FItemList.empty())
    {
        ISynchronisationItem* item = FItemList.front().Get();
        FItemList.pop_front();
        item->Execute();
        TrackedDelete(item);
    }
}

void SynchronisationQueue::DeleteRemovedItems()
{
    // Last pushed first. Each deletion unregisters the item, which takes the
    // locks that are free again now.
    while (!FRemovedItems.empty())
    {
        APermanentSynchronisationItem* item = FRemovedItems.back();
        FRemovedItems.pop_back();
        TrackedDelete(item);
    }
}

bool SynchronisationQueue::IsEmpty() const
{
    if (!FItemList.empty())
        return false;
    std::lock_guard<std::mutex> lock(FNewItemMutex);
    return FNewItemList.empty();
}

void SynchronisationQueue::ShowItemsPostedBy(std::thread::id parPoster)
{
    {
        std::lock_guard<std::mutex> lock(FNewItemMutex);
        for (safeptr<ISynchronisationItem> const& item : FNewItemList)
            if (item->FPoster == parPoster)
                item.Get()->FVisible.store(true, std::memory_order_release);
    }
    std::lock_guard<std::mutex> lock(FNewPermanentItemMutex);
    for (safeptr<APermanentSynchronisationItem> const& item : FNewPermanentItems)
        if (item->FPoster == parPoster)
            item.Get()->FVisible.store(true, std::memory_order_release);
}

bool SynchronisationQueue::ShowOneShotItemsUpTo(ISynchronisationItem const* parItem)
{
    std::thread::id const self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(FNewItemMutex);
    for (safeptr<ISynchronisationItem> const& item : FNewItemList)
    {
        if (item->FPoster == self)
            item.Get()->FVisible.store(true, std::memory_order_release);
        if (item == parItem)
            return true;
    }
    return false;
}

void SynchronisationQueue::ShowItemsPostedByThisThread()
{
    if (!tHasHiddenItems)
        return;
    tHasHiddenItems = false;
    std::thread::id const self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(sQueueRegistryMutex);
    for (SynchronisationQueue* queue : sQueueRegistry)
        queue->ShowItemsPostedBy(self);
}
} // namespace Global
