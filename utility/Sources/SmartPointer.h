// Counted objects and the three pointers that hold them.
//
//   SmartPointer   the counted base (derive from it virtually): plain, owner and
//                  observer counts, checked when the object dies
//   scopedptr<T>   the one owner: deletes its object whenever it lets it go
//   refptr<T>      a shared owner: the last plain reference released deletes
//   safeptr<T>     an observer: never deletes; must be cleared before its
//                  object dies
//
// Objects are made by the tracked allocation (TRACKED_NEW); the pointers untrack
// them before deleting. The counts are atomic, so pointers to one object may be
// attached and released from both program threads; the pointers themselves
// are plain values, each used by one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>

#include "utility/Sources/NewOverload.h"

namespace Global
{
template <typename T>
class scopedptr;
template <typename T>
class refptr;
template <typename T>
class safeptr;

class SmartPointer
{
public:
    SmartPointer();
    // A copy is a new object: nothing refers to it yet.
    SmartPointer(SmartPointer const& parOther);
    // Reports every pointer still attached: "FRefNb == 0", "FScopedNb == 0",
    // "FSafeNb == 0", in this order; the object dies all the same.
    virtual ~SmartPointer();

    // Assigning an object's contents leaves who refers to it unchanged.
    SmartPointer& operator=(SmartPointer const& parOther);

    void AddRef() const;
    // Reports a second owner ("FScopedNb == 0").
    void AddScopedRef() const;
    void AddSafeRef() const;
    // Each reports a count that is already at its floor, then decrements all
    // the same (the count wraps).
    void RemoveRef() const;
    void RemoveScopedRef() const;
    void RemoveSafeRef() const;

    bool HasRef() const;
    bool HasScopedRef() const;

protected:
    mutable std::atomic<unsigned int> FRefNb;     // the owner's and every refptr's plain reference
    mutable std::atomic<unsigned char> FScopedNb; // owners: 0 or 1
    mutable std::atomic<unsigned int> FSafeNb;    // observers

private:
    template <typename T>
    friend class scopedptr;
    template <typename T>
    friend class refptr;

    // RemoveRef that answers the count it found, in one atomic step: the
    // refptr that took the count from 1 to 0 is the only one that deletes.
    unsigned int DecrementRef() const;
    // The report of a copy of an owning pointer that holds an object.
    void ReportSecondOwner() const;
};

namespace Detail
{
    template <typename T>
    SmartPointer const* Counted(T* parPointer)
    {
        return parPointer;
    }

    // Untracks, then deletes through the virtual destructor of T. The address
    // may lie inside the block when T does not begin the object.
    template <typename T>
    void DeleteCounted(T* parPointer)
    {
        gMemoryManager.RemoveTrack(reinterpret_cast<unsigned long>(parPointer));
        delete parPointer;
    }

    // What the three pointers share: reading the held object and comparing it.
    // The pointer classes attach and release; this part never counts.
    template <typename T>
    class PointerAccess
    {
    public:
        T* Get() const { return FPointer; }

        T* operator->() { return FPointer; }

        T const* operator->() const { return FPointer; }

        operator T*() const { return FPointer; }

        bool operator==(T const* parPointer) const { return FPointer == parPointer; }

        bool operator!=(T const* parPointer) const { return FPointer != parPointer; }

        // An exact match for a plain T*, so that the comparison does not compete
        // with the built-in one through the conversion to T*.
        bool operator==(std::remove_const_t<T>* parPointer) const requires(!std::is_const_v<T>)
        {
            return FPointer == parPointer;
        }

        bool operator!=(std::remove_const_t<T>* parPointer) const requires(!std::is_const_v<T>)
        {
            return FPointer != parPointer;
        }

        bool operator==(std::nullptr_t) const { return FPointer == nullptr; }

        bool operator!=(std::nullptr_t) const { return FPointer != nullptr; }

    protected:
        constexpr explicit PointerAccess(T* parPointer) noexcept
            : FPointer(parPointer)
        {
        }

        T* FPointer;
    };
} // namespace Detail

// The owning pointer. Releasing it (assigning null or another object, or
// destroying it) deletes its object at once, whatever refptr or safeptr are
// left (the counted base reports those). There is one owner per object: a copy
// of a holding owning pointer is reported and stays empty.
template <typename T>
class scopedptr : public Detail::PointerAccess<T>
{
    using Detail::PointerAccess<T>::FPointer;

public:
    constexpr scopedptr() noexcept
        : Detail::PointerAccess<T>(nullptr)
    {
    }

    scopedptr(T* parPointer)
        : Detail::PointerAccess<T>(parPointer)
    {
        if (FPointer != nullptr)
            Attach();
    }

    // Needed to size a container of owning pointers while they are empty.
    scopedptr(scopedptr const& parOther)
        : Detail::PointerAccess<T>(nullptr)
    {
        if (parOther.Get() != nullptr)
            Detail::Counted(parOther.Get())->ReportSecondOwner();
    }

    ~scopedptr()
    {
        if (FPointer != nullptr)
            Release();
    }

    scopedptr& operator=(scopedptr const&) = delete;

    // Assigning the held object does nothing; otherwise the old object is
    // deleted before the new one is attached.
    scopedptr& operator=(T* parPointer)
    {
        if (parPointer == FPointer)
            return *this;
        if (FPointer != nullptr)
            Release();
        FPointer = parPointer;
        if (FPointer != nullptr)
            Attach();
        return *this;
    }

private:
    void Attach()
    {
        SmartPointer const* const counted = Detail::Counted(FPointer);
        counted->AddScopedRef();
        counted->AddRef();
    }

    // The pointer keeps the address while the destructors run.
    void Release()
    {
        SmartPointer const* const counted = Detail::Counted(FPointer);
        counted->RemoveRef();
        counted->RemoveScopedRef();
        Detail::DeleteCounted(FPointer);
        FPointer = nullptr;
    }
};

// The shared owner. The release that leaves the object without any plain
// reference untracks and deletes it; that never happens while a scopedptr owns
// the object. T may be const, or an interface of the object; it needs a virtual
// destructor.
template <typename T>
class refptr : public Detail::PointerAccess<T>
{
    using Detail::PointerAccess<T>::FPointer;

public:
    constexpr refptr() noexcept
        : Detail::PointerAccess<T>(nullptr)
    {
    }

    refptr(T* parPointer)
        : Detail::PointerAccess<T>(parPointer)
    {
        if (FPointer != nullptr)
            Detail::Counted(FPointer)->AddRef();
    }

    refptr(refptr const& parOther)
        : refptr(parOther.Get())
    {
    }

    // Like the copy: the source keeps its object.
    refptr(refptr&& parOther)
        : refptr(parOther.Get())
    {
    }

    ~refptr()
    {
        if (FPointer != nullptr)
            Release();
    }

    refptr& operator=(T* parPointer)
    {
        if (parPointer == FPointer)
            return *this;
        if (FPointer != nullptr)
            Release();
        FPointer = parPointer;
        if (FPointer != nullptr)
            Detail::Counted(FPointer)->AddRef();
        return *this;
    }

    refptr& operator=(refptr const& parOther) { return *this = parOther.Get(); }

private:
    void Release()
    {
        if (Detail::Counted(FPointer)->DecrementRef() == 1)
            Detail::DeleteCounted(FPointer);
        FPointer = nullptr;
    }
};

// The observer: counts itself on the object and never deletes it. Set it to
// null before the object dies.
template <typename T>
class safeptr : public Detail::PointerAccess<T>
{
    using Detail::PointerAccess<T>::FPointer;

public:
    constexpr safeptr() noexcept
        : Detail::PointerAccess<T>(nullptr)
    {
    }

    safeptr(T* parPointer)
        : Detail::PointerAccess<T>(parPointer)
    {
        if (FPointer != nullptr)
            Detail::Counted(FPointer)->AddSafeRef();
    }

    safeptr(safeptr const& parOther)
        : safeptr(parOther.Get())
    {
    }

    // Like the copy: the source keeps its object.
    safeptr(safeptr&& parOther)
        : safeptr(parOther.Get())
    {
    }

    ~safeptr()
    {
        if (FPointer != nullptr)
            Release();
    }

    safeptr& operator=(T* parPointer)
    {
        if (parPointer == FPointer)
            return *this;
        if (FPointer != nullptr)
            Release();
        FPointer = parPointer;
        if (FPointer != nullptr)
            Detail::Counted(FPointer)->AddSafeRef();
        return *this;
    }

    // Counts like operator=(T*), so that containers of observers may move
    // their elements around.
    safeptr& operator=(safeptr const& parOther) { return *this = parOther.Get(); }

private:
    void Release()
    {
        Detail::Counted(FPointer)->RemoveSafeRef();
        FPointer = nullptr;
    }
};
} // namespace Global
