// The allocation tracker, the tracked allocation and the leak report.
#include "utility/Sources/MemoryManager.h"

#include <cstdio>
#include <new>
#include <sstream>

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
// Built first and destroyed last of all static objects, so that it exists
// before the first tracked allocation and outlives the last tracked deletion
// (singletons released at exit, for instance).
MemoryManager gMemoryManager __attribute__((init_priority(101)));

AllocInfos::AllocInfos()
    : file()
{
}

AllocInfos::AllocInfos(unsigned long parSize, char const* parFile, int parLine)
    : size(parSize)
    , file(parFile)
    , line(parLine)
{
}

AllocInfos::AllocInfos(AllocInfos const& parOther) = default;

AllocInfos::~AllocInfos() = default;

namespace
{
    // Each line end flushes: the report must survive a crash that follows.
    void WriteLine(std::string const& parText)
    {
        std::fwrite(parText.data(), 1, parText.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    // "0x<address> (<size> bytes): <file> (<line>)". Caller holds FMutex.
    std::string PrintInfos(unsigned long parAddress, AllocInfos const& parInfos)
    {
        std::ostringstream line;
        line << "0x" << std::hex << parAddress << std::dec << " (" << parInfos.size << " bytes): " << parInfos.file
             << " (" << parInfos.line << ")";
        return line.str();
    }

    // "Map: " and one line per record, in ascending address order. Caller
    // holds FMutex.
    std::string PrintMap(std::map<unsigned long, AllocInfos> const& parList)
    {
        std::string text = "Map: \n";
        for (auto const& [address, infos] : parList)
        {
            text += PrintInfos(address, infos);
            text += '\n';
        }
        return text;
    }
} // namespace

MemoryManager::MemoryManager() = default;

MemoryManager::~MemoryManager()
{
    CheckLeaks();
    std::lock_guard<std::mutex> const lock(FMutex);
    FAllocList.clear();
}

void MemoryManager::AddTrack(unsigned long parAddress, unsigned long parSize, char const* parFile, int parLine)
{
    AllocInfos infos(parSize, parFile, parLine);

    std::lock_guard<std::mutex> const lock(FMutex);
    ASSERT_ERROR(FAllocList.find(parAddress) == FAllocList.end(), PrintMap(FAllocList));
    // On a duplicate the earlier record stays.
    FAllocList.emplace(parAddress, infos);
}

void MemoryManager::RemoveTrack(unsigned long parAddress)
{
    std::lock_guard<std::mutex> const lock(FMutex);
    auto it = FAllocList.find(parAddress);
    if (it == FAllocList.end())
    {
        // An object deleted through a base that does not begin its block:
        // find the block that contains the address. Blocks start at or below
        // the address, so the walk stops there.
        auto const end = FAllocList.upper_bound(parAddress);
        it = FAllocList.begin();
        while (it != end && !(parAddress - it->first < it->second.size))
            ++it;
        if (it == end)
            it = FAllocList.end();
    }
    if (!ASSERT_ERROR(it != FAllocList.end(), "Adress unknown, 'new' used ?"))
        return;
    FAllocList.erase(it);
}

void MemoryManager::CheckLeaks()
{
    std::lock_guard<std::mutex> const lock(FMutex);
    if (FAllocList.empty())
    {
        WriteLine("No leaks detected.");
        return;
    }
    WriteLine("Leaks: " + std::to_string(FAllocList.size()));
    WriteLine(PrintMap(FAllocList));
    ASSERT_ERROR(false);
}
} // namespace Global

namespace
{
void* AllocateObject(std::size_t parSize)
{
    return ::operator new(parSize);
}

void* AllocateArray(std::size_t parSize)
{
    return ::operator new[](parSize);
}

void FreeObject(void* parBlock)
{
    ::operator delete(parBlock);
}

void FreeArray(void* parBlock)
{
    ::operator delete[](parBlock);
}

template <void* (*Allocate)(std::size_t), void (*Free)(void*)>
void* TrackedAllocation(std::size_t parSize, char const* parFile, int parLine)
{
    if (parSize == 0)
        parSize = 1;
    // The standard allocation runs the new-handler loop and throws
    // std::bad_alloc when no handler is installed.
    void* const block = Allocate(parSize);
    try
    {
        Global::gMemoryManager.AddTrack(reinterpret_cast<unsigned long>(block), parSize, parFile, parLine);
    }
    catch (...)
    {
        // The record could not be made (out of memory): nothing was recorded.
        Free(block);
        throw;
    }
    return block;
}
} // namespace

void* operator new(std::size_t parSize, char const* parFile, int parLine)
{
    return TrackedAllocation<&AllocateObject, &FreeObject>(parSize, parFile, parLine);
}

void* operator new[](std::size_t parSize, char const* parFile, int parLine)
{
    return TrackedAllocation<&AllocateArray, &FreeArray>(parSize, parFile, parLine);
}

void operator delete(void* parPointer, char const*, int) noexcept
{
    Global::gMemoryManager.RemoveTrack(reinterpret_cast<unsigned long>(parPointer));
    ::operator delete(parPointer);
}

void operator delete[](void* parPointer, char const*, int) noexcept
{
    Global::gMemoryManager.RemoveTrack(reinterpret_cast<unsigned long>(parPointer));
    ::operator delete[](parPointer);
}
