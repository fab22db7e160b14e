// The tracked allocation and its deletion helpers.
//
// Every object and array of the program is made with
//     TRACKED_NEW T(...)            (the same as new (__FILE__, __LINE__) T(...))
// and deleted, when no smart pointer owns it, with
//     Global::TrackedDelete(pointer) / Global::TrackedDeleteArray(pointer)
// which remove the tracking record, then delete. The block comes from the
// ordinary ::operator new / ::operator new[], so the ordinary delete /
// delete[] hands it back.
#pragma once

#include <cstddef>

#include "utility/Sources/MemoryManager.h"

// Tracked allocation: a size of 0 becomes 1; when memory runs out the
// new-handler is called and the request retried, and without a handler
// std::bad_alloc is thrown.
void* operator new(std::size_t parSize, char const* parFile, int parLine);
void* operator new[](std::size_t parSize, char const* parFile, int parLine);

// Called by the language only when a constructor throws during a tracked new:
// untracks the block and frees it.
void operator delete(void* parPointer, char const* parFile, int parLine) noexcept;
void operator delete[](void* parPointer, char const* parFile, int parLine) noexcept;

#define TRACKED_NEW new (__FILE__, __LINE__)

namespace Global
{
// Untracks and deletes an object made by the tracked allocation; null does
// nothing. The pointer may be a base that does not start the block.
template <typename T>
void TrackedDelete(T* parPointer)
{
    if (parPointer == nullptr)
        return;
    gMemoryManager.RemoveTrack(reinterpret_cast<unsigned long>(parPointer));
    delete parPointer;
}

// Untracks and deletes an array made by the tracked allocation; null does
// nothing.
template <typename T>
void TrackedDeleteArray(T* parPointer)
{
    if (parPointer == nullptr)
        return;
    gMemoryManager.RemoveTrack(reinterpret_cast<unsigned long>(parPointer));
    delete[] parPointer;
}
} // namespace Global
