// One explicitly created instance per manager class.
//
// A singleton class derives from Singleton<itself> and declares its own
// CreateInstance, which checks and fills FInstance:
//
//     static void CreateInstance()
//     {
//         ASSERT_ERROR(FInstance == nullptr);
//         FInstance = TRACKED_NEW InputManager();
//     }
//
// Instances are never made on first use: their owner creates and deletes them
// on the main thread while no other thread runs. While both threads run,
// FInstance does not change and both read it without a lock.
#pragma once

#include "utility/Sources/Assert.h"
#include "utility/Sources/SmartPointer.h"

namespace Global
{
template <typename T>
class Singleton : public virtual SmartPointer
{
public:
    // The instance, or null when there is none.
    static T* GetInstance() { return FInstance.Get(); }

    static bool HasInstance() { return FInstance != nullptr; }

    // Untracks and deletes the instance; without one, reports and does nothing.
    static void DeleteInstance()
    {
        ASSERT_FATAL(FInstance != nullptr);
        FInstance = nullptr;
    }

protected:
    Singleton() = default;

    virtual ~Singleton() {}

    // Null until CreateInstance, owner of the instance until DeleteInstance.
    // Constant-initialised: it is null before any static initialiser runs.
    static scopedptr<T> FInstance;
};

template <typename T>
scopedptr<T> Singleton<T>::FInstance;
} // namespace Global
