// The thread registry (which thread is the update thread, which the render
// thread) and Thread, the owner of the one extra thread the program starts.
#pragma once

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Singleton.h"
#include "utility/Sources/SmartPointer.h"

#include <atomic>
#include <thread>

namespace Global
{
namespace ThreadType
{
    // Slot 0 has no name and is never registered.
    enum Type : unsigned int
    {
        Update = 1,
        Render = 2,
        Length = 3
    };
} // namespace ThreadType

// Answers, on any thread, whether the calling thread is the thread of a type.
// Slots are written at the start and the end of a thread's life only, and each
// is read and written as one atomic value, so the registry needs no lock.
class ThreadManager : public Singleton<ThreadManager>
{
public:
    ThreadManager();
    ~ThreadManager() override;

    // Main thread only, while no other thread of the program runs. A second
    // creation is reported and replaces the registry with an empty one.
    static void CreateInstance()
    {
        ASSERT_ERROR(FInstance == nullptr);
        FInstance = TRACKED_NEW ThreadManager();
    }

    // Stores the id in slot parType, replacing what was there.
    void AddThread(ThreadType::Type parType, std::thread::id const& parId);
    // Empties slot parType: no thread is of that type any more.
    void RemoveThread(ThreadType::Type parType);
    // True when the calling thread is the one registered as parType; an empty
    // slot (and type 0) matches no thread. Any thread.
    bool IsThread(ThreadType::Type parType) const;

private:
    std::atomic<std::thread::id> FThreadIds[ThreadType::Length];
};

// Owns a started thread and its tracked std::thread object.
// join() and the destructor are called by the thread that started it.
class Thread : public virtual SmartPointer
{
public:
    // parThread: allocated with the tracked allocation and already started.
    explicit Thread(std::thread* parThread);
    // Joins a thread that its owner forgot to join (after the report), so
    // that destroying a running thread never terminates the program.
    ~Thread() override;

    // Hands over the work items this thread built and did not post yet, then
    // waits until the thread has ended. A second call reports and does nothing.
    void join();

private:
    void JoinIFN();

    std::thread* FThread;
    bool FRunning;
};
} // namespace Global
