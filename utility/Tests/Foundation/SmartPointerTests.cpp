// Counted objects and the owning, shared and observing pointers: the counts
// along an object's life, the reports of broken ownership, and deletion.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "FoundationTestSupport.h"
#include "utility/Sources/SmartPointer.h"

using FoundationTest::Counted;
using FoundationTest::ReportsDuring;
using FoundationTest::Summaries;
using Global::refptr;
using Global::safeptr;
using Global::scopedptr;

namespace
{
using Lines = std::vector<std::string>;

// The three counts of one object; the defaulted == and the operator<< below let EXPECT_EQ compare
// and print them.
struct Counts
{
    unsigned int ref;
    unsigned int scoped;
    unsigned int safe;

    bool operator==(Counts const&) const = default;
};

Counts CountsOf(Counted const* parObject)
{
    return {parObject->RefNb(), parObject->ScopedNb(), parObject->SafeNb()};
}

std::ostream& operator<<(std::ostream& parStream, Counts const& parCounts)
{
    return parStream << "{" << parCounts.ref << ", " << parCounts.scoped << ", " << parCounts.safe << "}";
}

TEST(SmartPointer, CountsAlongTheLifeOfAnOwnedSharedObservedObject)
{
    int destroyed = 0;
    auto const reports = ReportsDuring([&] {
        Counted* const object = TRACKED_NEW Counted(&destroyed);
        EXPECT_EQ(CountsOf(object), (Counts{0, 0, 0}));

        // An owning pointer raises both the shared count and the owner count: {1, 1, 0}.
        scopedptr<Counted> owner = object;
        EXPECT_EQ(CountsOf(object), (Counts{1, 1, 0}));
        {
            refptr<Counted> shared1 = object;
            refptr<Counted const> shared2 = object;
            safeptr<Counted> observer1 = object;
            safeptr<Counted const> observer2 = object;
            safeptr<Counted> observer3 = observer1;
            // Three shared holders (the owner and two refptr) and three observers. Pointers to
            // const count the same way, and copying an observer adds one more.
            EXPECT_EQ(CountsOf(object), (Counts{3, 1, 3}));
        }
        EXPECT_EQ(CountsOf(object), (Counts{1, 1, 0}));
        EXPECT_EQ(destroyed, 0);

        // Assigning null to the only owner deletes the object.
        owner = nullptr;
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(owner == nullptr);
    });
    EXPECT_TRUE(reports.empty());
}

// Each scenario breaks one ownership rule through the counting operations
// that the pointers use, and the counted base reports it.
TEST(SmartPointer, ReportsOfBrokenOwnership)
{
    // Each scenario runs alone; its reports are compared in the order they were made.
    struct Scenario
    {
        char const* name;
        std::function<void()> action;
        Lines expected;
    };
    Scenario const scenarios[] = {
        {"dies with all three counts at 1",
         [] {
             Counted* const object = TRACKED_NEW Counted();
             object->AddRef();
             object->AddScopedRef();
             object->AddSafeRef();
             // Deleting directly while each count is 1 makes one report per count that is not 0.
             Global::TrackedDelete(object);
         },
         {"Error|FRefNb == 0", "Error|FScopedNb == 0", "Error|FSafeNb == 0"}},
        {"owner releases while a shared holder remains",
         [] {
             scopedptr<Counted> owner = TRACKED_NEW Counted();
             // The extra shared count is still there when the owner releases at the end of scope,
             // which is reported.
             owner->AddRef();
         },
         {"Error|FRefNb == 0"}},
        {"owner releases while an observer remains",
         [] {
             scopedptr<Counted> owner = TRACKED_NEW Counted();
             owner->AddSafeRef();
         },
         {"Error|FSafeNb == 0"}},
        {"second owner attached",
         [] {
             // Adding an owner checks that the count was 0, and removing one checks that it was 1.
             // Hence: add at 1 reports "== 0", remove at 2 reports "== 1", and the same pair
             // again. The owner's release at the end, from 1, is quiet.
             scopedptr<Counted> owner = TRACKED_NEW Counted();
             owner->AddScopedRef();
             EXPECT_EQ(owner->ScopedNb(), 2u);
             owner->RemoveScopedRef(); // reported too: there are two
             owner->AddScopedRef();    // and again, back to two
             owner->RemoveScopedRef();
         },
         {"Error|FScopedNb == 0", "Error|FScopedNb == 1", "Error|FScopedNb == 0", "Error|FScopedNb == 1"}},
    };
    for (Scenario const& scenario : scenarios)
        EXPECT_EQ(Summaries(ReportsDuring(scenario.action)), scenario.expected) << scenario.name;
}

TEST(SmartPointer, CountsBelowTheirFloorAreReportedAndWrap)
{
    // On the stack and never tracked; only its counts are changed here.
    Counted object;
    auto const reports = ReportsDuring([&] {
        object.RemoveRef();
        object.RemoveScopedRef();
        object.RemoveSafeRef();
    });
    EXPECT_EQ(Summaries(reports), (Lines{"Error|FRefNb > 0", "Error|FScopedNb == 1", "Error|FSafeNb > 0"}));
    // Counts below 0 wrap: the shared and observer counts show UINT_MAX, the owner count shows
    // 255.
    EXPECT_EQ(CountsOf(&object), (Counts{UINT_MAX, 255, UINT_MAX}));
    for (auto const& report : reports)
        EXPECT_EQ(report.file, "Sources/SmartPointer.cpp");
    // Back to 0 before the object dies; from 255 the owner count reports a
    // second owner on its way.
    auto const restoring = ReportsDuring([&] {
        // One add per count brings each back to 0 by wrapping. The owner add starts from 255, not
        // 0, so it is reported.
        object.AddRef();
        object.AddScopedRef();
        object.AddSafeRef();
    });
    EXPECT_EQ(Summaries(restoring), Lines{"Error|FScopedNb == 0"});
}

// Records the counts of another object when it dies.
class Witness : public Counted
{
public:
    explicit Witness(Counted const* parOther)
        : FOther(parOther)
    {
    }

    // Reads the other object's counts while this one is being destroyed.
    ~Witness() override { FSeen = CountsOf(FOther); }

    // Static, so the counts can still be read after the witness is gone.
    static inline Counts FSeen{};

private:
    Counted const* FOther;
};

TEST(OwningPointer, AssignmentReleasesTheOldObjectBeforeAttachingTheNew)
{
    int destroyed = 0;
    auto const reports = ReportsDuring([&] {
        Counted* const second = TRACKED_NEW Counted(&destroyed);
        scopedptr<Counted> owner = TRACKED_NEW Witness(second);
        Counted* const first = owner.Get();

        // Assigning the object already held changes no count and deletes nothing.
        owner = first; // the object already held: nothing happens
        EXPECT_EQ(CountsOf(first), (Counts{1, 1, 0}));

        owner = second;
        // The witness saw the second object with no counts, so the old object was deleted before
        // the new one was attached.
        EXPECT_EQ(Witness::FSeen, (Counts{0, 0, 0}));
        EXPECT_EQ(CountsOf(second), (Counts{1, 1, 0}));
        EXPECT_TRUE(owner == second);

        owner = nullptr;
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(owner.Get() == nullptr);

        // Assigning null to an empty owner does nothing.
        owner = nullptr; // empty: nothing, and no call to the tracker
    });
    EXPECT_TRUE(reports.empty());
}

TEST(OwningPointer, EmptyPointerAnswersNull)
{
    scopedptr<Counted> const fromNull(nullptr);
    scopedptr<Counted> defaulted;
    EXPECT_TRUE(fromNull == nullptr);
    EXPECT_FALSE(fromNull != nullptr);
    EXPECT_EQ(fromNull.Get(), nullptr);
    EXPECT_EQ(static_cast<Counted*>(fromNull), nullptr);
    EXPECT_EQ(defaulted.operator->(), nullptr);
}

TEST(OwningPointer, CopyOfAHoldingPointerIsReportedAndStaysEmpty)
{
    int destroyed = 0;
    {
        scopedptr<Counted> owner = TRACKED_NEW Counted(&destroyed);
        std::vector<scopedptr<Counted>> copies;
        // Copying an owner that holds an object is reported, and the copy stays empty; the
        // original keeps {1, 1, 0}.
        auto const reports = ReportsDuring([&] { copies.push_back(owner); });
        EXPECT_EQ(Summaries(reports), Lines{"Error|FScopedNb == 0"});
        EXPECT_TRUE(copies[0] == nullptr);
        EXPECT_EQ(CountsOf(owner.Get()), (Counts{1, 1, 0}));

        // Sizing a container while its owning pointers are empty is quiet.
        auto const quiet = ReportsDuring([&] { copies.resize(8); });
        EXPECT_TRUE(quiet.empty());
    }
    // The object is deleted once, when the block ends and its one owner goes.
    EXPECT_EQ(destroyed, 1); // deleted once, by its one owner
}

// An interface that does not begin the object: its pointers hold an address
// inside the tracked block.
class Padding
{
public:
    virtual ~Padding() = default;
    // Puts Padding first in Square, so the IShape part starts at an offset inside the object.
    long FPadding = 0;
};

class IShape : public virtual Global::SmartPointer
{
public:
    virtual int Sides() const = 0;
};

class Square : public Padding, public IShape, public Counted
{
public:
    explicit Square(int* parDestroyed)
        : Counted(parDestroyed)
    {
    }

    int Sides() const override { return 4; }
};

TEST(OwningPointer, InterfaceInsideTheObjectIsUntrackedByContainment)
{
    int destroyed = 0;
    auto const reports = ReportsDuring([&] {
        Square* const square = TRACKED_NEW Square(&destroyed);
        IShape* const shape = square;
        EXPECT_NE(static_cast<void*>(shape), static_cast<void*>(square));
        // The owner holds an address inside the tracked block; deletion finds the block by
        // containment and makes no report.
        scopedptr<IShape> owner = shape;
        EXPECT_EQ(owner->Sides(), 4);
        owner = nullptr;
        EXPECT_EQ(destroyed, 1);

        // A shared pointer to a const interface deletes the same way when its last holder lets go.
        refptr<IShape const> shared = static_cast<IShape*>(TRACKED_NEW Square(&destroyed));
        shared = nullptr;
        EXPECT_EQ(destroyed, 2);
    });
    EXPECT_TRUE(reports.empty());
}

TEST(SharedPointer, LastReleaseDeletesAndOwnerKeepsTheObjectAlive)
{
    int destroyed = 0;
    auto const reports = ReportsDuring([&] {
        // Two holders made separately from one plain pointer share one count.
        Counted* const object = TRACKED_NEW Counted(&destroyed);
        // Two holders built from the same raw pointer share the one count kept in the object:
        // after the first lets go, the count is {1, 0, 0}.
        refptr<Counted> first = object;
        refptr<Counted> second = object;
        first = nullptr;
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(CountsOf(object), (Counts{1, 0, 0}));
        second = nullptr;
        EXPECT_EQ(destroyed, 1);

        // Shared holders never delete an owned object.
        scopedptr<Counted> owner = TRACKED_NEW Counted(&destroyed);
        refptr<Counted> a = owner.Get();
        refptr<Counted> b = a;
        // Three: the owner and the two shared holders.
        EXPECT_EQ(owner->RefNb(), 3u);
        a = nullptr;
        b = nullptr;
        EXPECT_EQ(CountsOf(owner.Get()), (Counts{1, 1, 0}));
        EXPECT_EQ(destroyed, 1);
    });
    EXPECT_TRUE(reports.empty());
    // The owned object dies when its owner leaves the lambda: the second destruction.
    EXPECT_EQ(destroyed, 2);
}

TEST(SharedPointer, MoveCopiesAndReassigningTheHeldObjectChangesNothing)
{
    int destroyed = 0;
    auto const reports = ReportsDuring([&] {
        refptr<Counted> source = TRACKED_NEW Counted(&destroyed);
        Counted* const object = source.Get();
        // Moving works like a copy: the source keeps its object and the count becomes 2.
        refptr<Counted> moved(std::move(source));
        EXPECT_TRUE(source == object); // the source keeps its object
        EXPECT_EQ(object->RefNb(), 2u);

        refptr<Counted> const& itself = moved;
        // Reassigning the held object (directly, from itself, or from the source) leaves the count
        // at 2.
        moved = object;
        moved = itself;
        moved = source;
        EXPECT_EQ(object->RefNb(), 2u);

        safeptr<Counted> observer = object;
        // Observers work the same way: moving one copies it, so the observer count reaches 2 and
        // then falls one per null assignment.
        safeptr<Counted> observerMoved(std::move(observer));
        observerMoved = object;
        EXPECT_EQ(object->SafeNb(), 2u);
        observer = nullptr;
        EXPECT_EQ(CountsOf(object), (Counts{2, 0, 1}));
        observerMoved = nullptr;
        EXPECT_EQ(destroyed, 0);
    });
    EXPECT_TRUE(reports.empty());
    // Deleted when the last shared holder, source or moved, leaves the lambda.
    EXPECT_EQ(destroyed, 1);
}

TEST(SharedPointer, GrowingContainersKeepCountsAndObjects)
{
    int destroyed = 0;
    auto const reports = ReportsDuring([&] {
        Counted* const object = TRACKED_NEW Counted(&destroyed);
        std::vector<refptr<Counted>> holders;
        std::vector<safeptr<Counted>> observers;
        // Forty pushes make each vector grow several times; the counts equal i after each push, so
        // moving elements during growth does not change them.
        for (unsigned int i = 1; i <= 40; ++i)
        {
            holders.push_back(object);
            observers.push_back(object);
            EXPECT_EQ(CountsOf(object), (Counts{i, 0, i}));
        }
        // Observers are removed by overwriting one with another.
        observers.erase(observers.begin());
        // Erasing the first element shifts the rest down and destroys the last slot, which drops
        // the observer count by exactly one.
        EXPECT_EQ(object->SafeNb(), 39u);
        observers.clear();
        EXPECT_EQ(destroyed, 0);
        // Clearing the last shared holders deletes the object, as the check after the lambda
        // shows.
        holders.clear();
    });
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(destroyed, 1);
}
} // namespace
