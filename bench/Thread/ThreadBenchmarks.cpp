// Cost of a work-queue pass (empty, with 1 and with 1000 one-shot items) and
// the time from posting an item on one thread to its run on the other.
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

using namespace Global;

namespace
{
// The calling thread is the render thread, with both render queues; the
// update queues exist too.
class Registry
{
public:
    Registry()
    {
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
        SynchronisationManagerToRender::CreateInstance();
        PrioritySynchronisationManagerToRender::CreateInstance();
        SynchronisationManagerToUpdate::CreateInstance();
        PrioritySynchronisationManagerToUpdate::CreateInstance();
    }
    ~Registry()
    {
        PrioritySynchronisationManagerToUpdate::DeleteInstance();
        SynchronisationManagerToUpdate::DeleteInstance();
        PrioritySynchronisationManagerToRender::DeleteInstance();
        SynchronisationManagerToRender::DeleteInstance();
        ThreadManager::DeleteInstance();
    }
};

class CountItem : public ISynchronisationItemToRender
{
public:
    explicit CountItem(int* parCount)
        : FCount(parCount)
    {
    }
    void VirtualExecute() override { ++*FCount; }

private:
    int* FCount;
};

void BM_EmptyPass(benchmark::State& parState)
{
    Registry registry;
    SynchronisationManagerToRender* queue = SynchronisationManagerToRender::GetInstance();
    for (auto _ : parState)
        queue->ExecuteAll();
}
BENCHMARK(BM_EmptyPass);

// Posting parState.range(0) one-shot items, then one pass that runs them.
void BM_PassOfOneShotItems(benchmark::State& parState)
{
    Registry registry;
    SynchronisationManagerToRender* queue = SynchronisationManagerToRender::GetInstance();
    int const items = static_cast<int>(parState.range(0));
    int count = 0;
    for (auto _ : parState)
    {
        for (int i = 0; i < items; ++i)
            ISynchronisationItem::Post(TRACKED_NEW CountItem(&count));
        queue->ExecuteAll();
    }
    benchmark::DoNotOptimize(count);
    parState.SetItemsProcessed(parState.iterations() * items);
}
BENCHMARK(BM_PassOfOneShotItems)->Arg(1)->Arg(1000);

// Ping-pong between the render thread (this one) and an update thread that
// runs passes in a tight loop, as the loops do: each iteration is two
// hand-overs, one each way.
class PingItem : public ISynchronisationItemToUpdate
{
public:
    explicit PingItem(std::atomic<int>* parReplies)
        : FReplies(parReplies)
    {
    }
    void VirtualExecute() override;

private:
    std::atomic<int>* FReplies;
};

class PongItem : public ISynchronisationItemToRender
{
public:
    explicit PongItem(std::atomic<int>* parReplies)
        : FReplies(parReplies)
    {
    }
    void VirtualExecute() override { FReplies->fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<int>* FReplies;
};

void PingItem::VirtualExecute()
{
    ISynchronisationItem::Post(TRACKED_NEW PongItem(FReplies));
}

void BM_PostToRunRoundTrip(benchmark::State& parState)
{
    Registry registry;
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::thread update([&] {
        ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
        ready = true;
        SynchronisationManagerToUpdate* queue = SynchronisationManagerToUpdate::GetInstance();
        while (!stop.load(std::memory_order_relaxed))
            queue->ExecuteAll();
        ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
    });
    while (!ready)
        std::this_thread::yield();

    SynchronisationManagerToRender* queue = SynchronisationManagerToRender::GetInstance();
    std::atomic<int> replies{0};
    int expected = 0;
    for (auto _ : parState)
    {
        ISynchronisationItem::Post(TRACKED_NEW PingItem(&replies));
        ++expected;
        while (replies.load(std::memory_order_relaxed) < expected)
            queue->ExecuteAll();
    }
    stop = true;
    update.join();
    parState.counters["one_way"] = benchmark::Counter(static_cast<double>(parState.iterations()) * 2.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PostToRunRoundTrip)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
