// Vertical and horizontal lists: stacking with spacing, the list's own size,
// the width across, insertion order against drawing order, removal, and the
// reports of bad indices and of a list that does not fit its axis, and an
// item read outside the draw pass.
#include "UIFixture.h"

#include "graphics/Sources/UserInterface/UIGenericList.h"

#include <memory>

namespace UITests
{
namespace
{
    // File name that the list's reports carry; ExpectReports matches it in the bad-index and
    // fit-warning tests.
    char const* const ListFile = "UserInterface/UIGenericList.cpp";

    // Draws nothing; logs its name when drawn.
    class Leaf : public UIComponent
    {
    public:
        // Every leaf starts at the absolute origin with a fixed size, so any position read back
        // later comes from the list's layout. The log is optional: with none, drawing records
        // nothing.
        Leaf(float2 parSize, std::vector<std::string>* parLog = nullptr, std::string parName = "")
            : UIComponent(Absolute(F(0.f, 0.f), parSize))
            , FLog(parLog)
            , FName(std::move(parName))
        {
        }

    protected:
        // Appends the name on each draw, so the insertion test can read the drawing order back
        // from the shared log.
        void VirtualOnDraw(UIRenderContext const&) override
        {
            if (FLog != nullptr)
                FLog->push_back(FName);
        }

    private:
        // Not owned. Each test declares the log before its leaves, so the vector outlives every
        // leaf that writes to it.
        std::vector<std::string>* FLog;
        std::string FName;
    };

    // The list sits at (10, 20). Along its own axis it always fits its content; across the axis it
    // fits only when parFitsAcross is set. For example, vertical with parFitsAcross false gives a
    // vertical fit but no horizontal fit.
    UIFrameProperties ListProperties(bool parVertical, bool parFitsAcross)
    {
        UIFrameProperties properties;
        properties.FAbsolutePosition = F(10.f, 20.f);
        properties.FHorizontalFitToContent = !parVertical || parFitsAcross;
        properties.FVerticalFitToContent = parVertical || parFitsAcross;
        return properties;
    }

    // Precondition: the leaves were inserted at the end in vector order. The item at index 0 is
    // then leaves[size - count]: with 3 leaves the loop removes leaves[0], then leaves[1], then
    // leaves[2], always at index 0.
    template <typename List>
    void RemoveAll(List& parList, std::vector<std::unique_ptr<Leaf>>& parLeaves)
    {
        while (parList.GetItemCount() != 0)
            parList.RemoveComponent(parLeaves[parLeaves.size() - parList.GetItemCount()].get(), 0);
    }
} // namespace

class ListTest : public UITest
{
};

// One row of the stacking table, read along y for the vertical list and along x for the horizontal
// one.
struct StackCase
{
    char const* name;
    unsigned int spacing;
    std::vector<float> lengths; // along the list
    // Each start is the previous start plus the previous length plus the spacing. For ThreeItems:
    // 0, 0 + 10 + 5 = 15, 15 + 20 + 5 = 40.
    std::vector<float> starts;  // each item's offset from the list's start
    // Last start plus last length, with no spacing after the last item. For ThreeItems: 40 + 30 =
    // 70.
    float extent;               // the list's length
};

class StackTest : public ListTest, public testing::WithParamInterface<StackCase>
{
};

// The same table for both orientations: along y for the vertical list, along
// x for the horizontal one; across, every item is 7 wide (or high).
TEST_P(StackTest, ItemsFollowEachOtherWithTheSpacingAndNoneAfterTheLast)
{
    StackCase const& c = GetParam();
    for (bool const vertical : {true, false})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // Fresh leaves for each orientation, each 7 across and the case's length along the axis.
        std::vector<std::unique_ptr<Leaf>> leaves;
        for (float length : c.lengths)
            leaves.push_back(std::make_unique<Leaf>(vertical ? F(7.f, length) : F(length, 7.f)));
        // A generic lambda, because the two list types are distinct and the same checks run on
        // both.
        auto check = [&](auto& list) {
            for (auto& leaf : leaves)
                list.InsertComponent(leaf.get());
            // The list fits both axes here, so any report, including a fit warning, fails the
            // case.
            auto const reports = CaptureReports([&] { Draw(list); });
            EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
            float2 const position = list.GetPosition();
            EXPECT_FLOAT_EQ(position.x(), 10.f);
            EXPECT_FLOAT_EQ(position.y(), 20.f);
            float2 const size = list.GetSize();
            EXPECT_FLOAT_EQ(vertical ? size.y() : size.x(), c.extent);
            // The across size is the common 7 of the items; it is 0 only for an empty list.
            EXPECT_FLOAT_EQ(vertical ? size.x() : size.y(), c.lengths.empty() ? 0.f : 7.f);
            for (size_t i = 0; i < leaves.size(); ++i)
            {
                float2 const at = leaves[i]->GetPosition();
                // Offsets are measured from the list's start: y minus 20 when vertical, x minus 10
                // when horizontal.
                EXPECT_FLOAT_EQ(vertical ? at.y() - 20.f : at.x() - 10.f, c.starts[i]) << "item " << i;
                EXPECT_FLOAT_EQ(vertical ? at.x() : at.y(), vertical ? 10.f : 20.f) << "item " << i;
            }
            // The items leave the list before the list goes out of scope at the end of its branch.
            RemoveAll(list, leaves);
        };
        if (vertical)
        {
            UIVerticalList list(ListProperties(true, true), c.spacing);
            check(list);
        }
        else
        {
            UIHorizontalList list(ListProperties(false, true), c.spacing);
            check(list);
        }
    }
}

// AnEmptyItemKeepsItsSlot: the 0-length item still sits at 15 and adds its spacing, so the third
// starts at 15 + 0 + 5 = 20 and the list is 30 long. NoSpacing: 4, then 4 + 6 = 10.
INSTANTIATE_TEST_SUITE_P(Lists, StackTest,
                         testing::Values(StackCase{"ThreeItems", 5, {10.f, 20.f, 30.f}, {0.f, 15.f, 40.f}, 70.f},
                                         StackCase{
                                             "AnEmptyItemKeepsItsSlot", 5, {10.f, 0.f, 10.f}, {0.f, 15.f, 20.f}, 30.f},
                                         StackCase{"OneItemIsTheList", 5, {12.f}, {0.f}, 12.f},
                                         StackCase{"NoSpacing", 0, {4.f, 6.f}, {0.f, 4.f}, 10.f}),
                         [](testing::TestParamInfo<StackCase> const& parInfo) { return parInfo.param.name; });

TEST_F(ListTest, AnEmptyListIsZeroWhateverItsMinimumSize)
{
    UIFrameProperties properties = ListProperties(true, true);
    // The minimum size does not apply to an empty list: both lists stay 0 by 0.
    properties.FMinSize = F(50.f, 40.f);
    UIVerticalList vertical(properties, 5);
    UIHorizontalList horizontal(properties, 5);
    Draw(vertical);
    Draw(horizontal);
    for (UIComponent const* list : std::vector<UIComponent const*>{&vertical, &horizontal})
    {
        EXPECT_FLOAT_EQ(list->GetSize().x(), 0.f);
        EXPECT_FLOAT_EQ(list->GetSize().y(), 0.f);
    }
}

// Across the list: a list that does not fit across gives every item container
// its own width; one that fits is as wide as its widest item.
TEST_F(ListTest, ItemContainersTakeTheListWidthOrTheWidestItem)
{
    std::vector<std::unique_ptr<Leaf>> leaves;
    leaves.push_back(std::make_unique<Leaf>(F(20.f, 10.f)));
    leaves.push_back(std::make_unique<Leaf>(F(45.f, 10.f)));

    // Fits along y only. Its width is fixed at 300, and the invalid height is left to the content.
    UIFrameProperties fixed = ListProperties(true, false);
    fixed.FAbsoluteSize = F(300.f, InvalidFloat());
    UIVerticalList wide(fixed, 5);
    for (auto& leaf : leaves)
        wide.InsertComponent(leaf.get());
    Draw(wide);
    EXPECT_FLOAT_EQ(wide.GetSize().x(), 300.f);
    // Each item's father is its item container, and every container takes the list's 300.
    for (auto& leaf : leaves)
        EXPECT_FLOAT_EQ(leaf->GetFather()->GetSize().x(), 300.f);
    RemoveAll(wide, leaves);

    // Fits across, so the list and every container are as wide as the widest item, 45.
    UIVerticalList fitted(ListProperties(true, true), 5);
    for (auto& leaf : leaves)
        fitted.InsertComponent(leaf.get());
    Draw(fitted);
    EXPECT_FLOAT_EQ(fitted.GetSize().x(), 45.f);
    for (auto& leaf : leaves)
        EXPECT_FLOAT_EQ(leaf->GetFather()->GetSize().x(), 45.f);
    RemoveAll(fitted, leaves);
}

TEST_F(ListTest, AnInsertAtZeroIsLaidOutFirstAndDrawnAfterEarlierInserts)
{
    std::vector<std::string> log;
    Leaf a(F(5.f, 10.f), &log, "a");
    Leaf b(F(5.f, 10.f), &log, "b");
    Leaf c(F(5.f, 10.f), &log, "c");
    UIVerticalList list(ListProperties(true, true), 5);
    list.InsertComponent(&a);
    // Index 1 equals the item count here, so b goes at the end. The layout order becomes c, a, b,
    // while drawing follows insertion order.
    list.InsertComponent(&b, 1);
    list.InsertComponent(&c, 0);
    Draw(list);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    // 20 for c, then 20 + 10 + 5 = 35 for a, and 35 + 10 + 5 = 50 for b.
    EXPECT_FLOAT_EQ(c.GetPosition().y(), 20.f);
    EXPECT_FLOAT_EQ(a.GetPosition().y(), 35.f);
    EXPECT_FLOAT_EQ(b.GetPosition().y(), 50.f);
    // Each index is the item's place at the time of removal: after c goes, the order is a, b, so b
    // is at 1.
    list.RemoveComponent(&c, 0);
    list.RemoveComponent(&b, 1);
    list.RemoveComponent(&a, 0);
}

TEST_F(ListTest, ARemovedItemSurvivesWithoutFatherAndTheOthersMoveUp)
{
    Leaf a(F(5.f, 10.f));
    Leaf b(F(5.f, 10.f));
    Leaf c(F(5.f, 10.f));
    UIHorizontalList list(ListProperties(false, true), 2);
    list.InsertComponent(&a);
    list.InsertComponent(&b);
    list.InsertComponent(&c);
    Draw(list);
    // Counted before removal, so the later check shows one child less: the removed item's
    // container.
    auto const before = list.GetComponents().size();
    list.RemoveComponent(&b, 1);
    EXPECT_EQ(b.GetFather(), nullptr);
    EXPECT_EQ(list.GetItemCount(), 2u);
    EXPECT_EQ(list.GetComponents().size(), before - 1);
    // The test invalidates the placement so the next draw lays the list out again.
    list.InvalidatePlacement();
    Draw(list);
    // With spacing 2 and width 5: a sits at 10 and c moves to 10 + 5 + 2 = 17. The list is 5 + 2 +
    // 5 = 12 wide.
    EXPECT_FLOAT_EQ(c.GetPosition().x(), 17.f);
    EXPECT_FLOAT_EQ(list.GetSize().x(), 12.f);

    list.InsertComponent(&b); // can be inserted again
    list.InvalidatePlacement();
    Draw(list);
    // b goes back in at the end: 17 + 5 + 2 = 24.
    EXPECT_FLOAT_EQ(b.GetPosition().x(), 24.f);
    list.RemoveComponent(&a, 0);
    list.RemoveComponent(&c, 0);
    list.RemoveComponent(&b, 0);
}

TEST_F(ListTest, BadIndicesAreReportedAndChangeNothing)
{
    Leaf a(F(5.f, 10.f));
    Leaf b(F(5.f, 10.f));
    UIVerticalList list(ListProperties(true, true), 5);
    list.InsertComponent(&a);
    auto const reports = CaptureReports([&] {
        // The list holds one item, so 2 is past the end.
        list.InsertComponent(&b, 2);
        list.RemoveComponent(&a, 1);
        // Index 0 holds a, and b has no father, so the item check fails.
        list.RemoveComponent(&b, 0); // not the item at 0
    });
    ExpectReports(reports,
                  {Expect("Error", ListFile, "parIndex <= FContainerList.size()"),
                   Expect("Error", ListFile, "parIndex < FContainerList.size()"),
                   Expect("Error", ListFile, "component != nullptr && component->GetFather() == itemContainer")});
    // None of the three bad calls changed the list.
    EXPECT_EQ(list.GetItemCount(), 1u);
    EXPECT_EQ(b.GetFather(), nullptr);
    EXPECT_NE(a.GetFather(), nullptr);
    list.RemoveComponent(&a, 0);
}

TEST_F(ListTest, AListThatDoesNotFitItsAxisWarnsOnEveryLayoutAndStillStacks)
{
    Leaf a(F(5.f, 10.f));
    Leaf b(F(5.f, 30.f));
    UIFrameProperties vertical = ListProperties(true, true);
    vertical.FVerticalFitToContent = false;
    UIFrameProperties horizontal = ListProperties(false, true);
    horizontal.FHorizontalFitToContent = false;
    UIVerticalList down(vertical, 5);
    UIHorizontalList across(horizontal, 5);
    down.InsertComponent(&a);
    across.InsertComponent(&b);
    auto const reports = CaptureReports([&] {
        // Each layout of a list that does not fit its own axis warns. Draw, invalidate, draw gives
        // two warnings for down, and across adds one more.
        Draw(down);
        down.InvalidatePlacement();
        Draw(down);
        Draw(across);
    });
    ExpectReports(reports, {Expect("Warning", ListFile, "frameProperties.FVerticalFitToContent"),
                            Expect("Warning", ListFile, "frameProperties.FVerticalFitToContent"),
                            Expect("Warning", ListFile, "frameProperties.FHorizontalFitToContent")});
    // It still takes its single item's length: 10 high down, 5 wide across.
    EXPECT_FLOAT_EQ(down.GetSize().y(), 10.f);
    EXPECT_FLOAT_EQ(across.GetSize().x(), 5.f);
    down.RemoveComponent(&a, 0);
    across.RemoveComponent(&b, 0);
}
// An item read outside the draw pass, after a change of the window's size or
// before any frame: its placement is brought up to date from the root down,
// with no report, and its box is the one the next frame would draw it in.
struct ReadOutsideDrawCase
{
    char const* name;
    bool drawnFirst;
    float2 layerSizeAfter; // unset: the layer keeps its 200 x 100
    std::vector<float2> positions;
};

class ReadOutsideDrawTest : public ListTest, public testing::WithParamInterface<ReadOutsideDrawCase>
{
};

TEST_P(ReadOutsideDrawTest, TheItemGetsItsUpToDateBoxWithoutAReport)
{
    ReadOutsideDrawCase const& c = GetParam();
    // A 200 x 100 root, so the list's box can be worked out from the layer's size.
    UIContainer layer(Absolute(F(0.f, 0.f), F(200.f, 100.f)));
    // Centred at the bottom of the layer, as the piano screen's panels are.
    UIFrameProperties properties;
    // The list's bottom-centre is pinned to the layer's bottom-centre.
    properties.FRelativePosition = F(0.5f, 1.f);
    properties.FRelativeOrigin = F(0.5f, 1.f);
    properties.FHorizontalFitToContent = true;
    properties.FVerticalFitToContent = true;
    UIVerticalList list(properties, 5);
    layer.AddComponent_AssertNotContained(&list);
    std::vector<std::unique_ptr<Leaf>> leaves;
    leaves.push_back(std::make_unique<Leaf>(F(40.f, 10.f)));
    leaves.push_back(std::make_unique<Leaf>(F(60.f, 20.f)));
    for (auto& leaf : leaves)
        list.InsertComponent(leaf.get());
    if (c.drawnFirst)
        Draw(layer);
    // InvalidFloat2 means unset; only x is checked to tell it apart from a real size.
    float2 resized = c.layerSizeAfter;
    if (resized.x() != InvalidFloat())
        layer.SetFrameProperties(Absolute(F(0.f, 0.f), resized));

    for (size_t i = 0; i < leaves.size(); ++i)
    {
        SCOPED_TRACE(i);
        float2 position(0.f, 0.f);
        float2 size(0.f, 0.f);
        auto const reports = CaptureReports([&] {
            // Brings the whole chain up to date from the root before the box is read; the test
            // expects this to make no report.
            leaves[i]->UpdatePlacementFromRootIFN();
            position = leaves[i]->GetBBox().GetPosition();
            size = leaves[i]->GetBBox().GetSize();
        });
        EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
        float2 expected = c.positions[i];
        EXPECT_FLOAT_EQ(position.x(), expected.x());
        EXPECT_FLOAT_EQ(position.y(), expected.y());
        // Sizes are the leaves' own, 40 x 10 and 60 x 20, whatever the layout.
        EXPECT_FLOAT_EQ(size.x(), i == 0 ? 40.f : 60.f);
        EXPECT_FLOAT_EQ(size.y(), i == 0 ? 10.f : 20.f);
    }
    // The items leave the list, and the list leaves the layer, before the locals are destroyed.
    RemoveAll(list, leaves);
    list.RemoveFromFather();
}

// The list is 60 x 35: its left edge is at half the layer's width less 30,
// its top at the layer's height less 35; the second item is 15 lower.
INSTANTIATE_TEST_SUITE_P(
    Lists, ReadOutsideDrawTest,
    testing::Values(
        ReadOutsideDrawCase{"NeverDrawn", false, InvalidFloat2(), {F(70.f, 65.f), F(70.f, 80.f)}},
        ReadOutsideDrawCase{"DrawnAndUnchanged", true, InvalidFloat2(), {F(70.f, 65.f), F(70.f, 80.f)}},
        ReadOutsideDrawCase{"LayerResizedSinceTheDraw", true, F(300.f, 150.f), {F(120.f, 115.f), F(120.f, 130.f)}},
        ReadOutsideDrawCase{"LayerResizedBeforeAnyDraw", false, F(300.f, 150.f), {F(120.f, 115.f), F(120.f, 130.f)}}),
    [](testing::TestParamInfo<ReadOutsideDrawCase> const& parInfo) { return parInfo.param.name; });
} // namespace UITests
