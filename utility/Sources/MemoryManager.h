// The allocation tracker: one record per live block made by the tracked
// allocation (NewOverload.h), and the leak report printed when it is destroyed
// at exit.
//
// Thread-safe: both program threads allocate and delete. The tracker's own
// storage comes from the standard allocator, never from the tracked one, and
// nothing done under FMutex may allocate through the tracked allocation.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace Global
{
struct AllocInfos
{
    AllocInfos();
    AllocInfos(unsigned long parSize, char const* parFile, int parLine);
    AllocInfos(AllocInfos const& parOther);
    ~AllocInfos();

    unsigned long size; // bytes asked for, 1 when 0 was asked
    std::string file;   // our own copy of the allocation site's source path
    int line;
};

class MemoryManager
{
public:
    MemoryManager();
    // Prints the leak report, then forgets the records (blocks are not freed).
    ~MemoryManager();

    MemoryManager(MemoryManager const&) = delete;
    MemoryManager& operator=(MemoryManager const&) = delete;

    // Records a block. An address already present is reported with the whole
    // listing, and the earlier record is kept.
    void AddTrack(unsigned long parAddress, unsigned long parSize, char const* parFile, int parLine);
    // Removes the record of the block that starts at, or contains, the address.
    // An address inside no block is reported and nothing is removed.
    void RemoveTrack(unsigned long parAddress);
    // Prints "No leaks detected." or the list of live records on the standard
    // output; records are left in place.
    void CheckLeaks();

private:
    // Guards FAllocList. Not recursive: see the note at the top of this file.
    std::mutex FMutex;
    // Live blocks by the address of their first byte, ascending.
    std::map<unsigned long, AllocInfos> FAllocList;
};

// The one tracker of the program: built before any other static object and
// destroyed after all of them.
extern MemoryManager gMemoryManager;
} // namespace Global
