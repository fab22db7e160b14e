#include "utility/Sources/Thread/ThreadManager.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/MemoryManager.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"

namespace Global
{
ThreadManager::ThreadManager()
{
    for (std::atomic<std::thread::id>& id : FThreadIds)
        id.store(std::thread::id());
}

ThreadManager::~ThreadManager() {}

void ThreadManager::AddThread(ThreadType::Type parType, std::thread::id const& parId)
{
    if (!ASSERT_FATAL(parType < ThreadType::Length, "type: ", parType))
        return;
    FThreadIds[parType].store(parId);
}

void ThreadManager::RemoveThread(ThreadType::Type parType)
{
    if (!ASSERT_FATAL(parType < ThreadType::Length, "type: ", parType))
        return;
    FThreadIds[parType].store(std::thread::id());
}

bool ThreadManager::IsThread(ThreadType::Type parType) const
{
    if (!ASSERT_FATAL(parType < ThreadType::Length, "type: ", parType))
        return false;
    std::thread::id const registered = FThreadIds[parType].load();
    // The empty id is never the id of a running thread, so an empty slot
    // matches nobody.
    return registered != std::thread::id() && registered == std::this_thread::get_id();
}

Thread::Thread(std::thread* parThread)
    : FThread(parThread)
    , FRunning(true)
{
    ASSERT_FATAL(FThread != nullptr);
}

Thread::~Thread()
{
    if (!ASSERT_ERROR(FRunning == false))
        JoinIFN();
    if (FThread != nullptr)
        TrackedDelete(FThread);
}

void Thread::join()
{
    if (!ASSERT_ERROR(FRunning == true))
        return;
    JoinIFN();
    FRunning = false;
}

void Thread::JoinIFN()
{
    if (FThread == nullptr || !FThread->joinable())
        return;
    // The thread may be waiting for work that this thread built and has not
    // handed over yet (its loop ends only once its priority queue is empty).
    ISynchronisationItem::PostPending();
    if (FThread->get_id() == std::this_thread::get_id())
    {
        // A thread cannot wait for itself: let it finish on its own.
        FThread->detach();
        return;
    }
    FThread->join();
}
} // namespace Global
