// What the render loop (ARenderer) and the update loop (AUpdater) do alike
// with their work queues while paused or once ended. Each loop keeps its own
// members, checks and lock rules (ARenderer.h, AUpdater.h); these only make
// the queue calls, and take the loop mutex where the loop's rules say.
#pragma once

#include "utility/Sources/Thread/SynchronisationManager.h"

#include <initializer_list>
#include <mutex>

namespace Global::LoopQueues
{
// Main thread, once the loop has ended: deletes unrun the one-shot items
// waiting in each queue given, in the order given; a null queue is passed
// over.
inline void DiscardWaitingItems(std::initializer_list<SynchronisationQueue*> parQueues)
{
    for (SynchronisationQueue* queue : parQueues)
    {
        if (queue != nullptr)
            queue->DiscardWaitingItems();
    }
}

// One pass of parQueue, the loop's normal queue, under parLoopMutex, as an
// unpaused frame or step makes it. On the queue's thread, while the loop is
// paused; parLoopMutex must not be held by the caller unless it is
// recursive.
template <typename Mutex>
void RunWaitingItems(Mutex& parLoopMutex, SynchronisationQueue* parQueue)
{
    std::lock_guard<Mutex> lock(parLoopMutex);
    if (parQueue != nullptr)
        parQueue->ExecuteAll();
}

// True when one-shot items wait in parQueue. Either thread, while its loop
// is paused and the caller is ordered after the loop's last pass.
inline bool HasWaitingItems(SynchronisationQueue const* parQueue)
{
    return parQueue != nullptr && !parQueue->IsEmpty();
}
} // namespace Global::LoopQueues
