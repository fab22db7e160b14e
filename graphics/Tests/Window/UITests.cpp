// UI components, containers and the UI manager: placement formulas, lazy
// invalidation, fit to content, what containers hand down, layers and
// controllers.
#include "InputFixture.h"
#include "Reports.h"

#include "graphics/Sources/UserInterface/UIContainer.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/NewOverload.h"

#include <memory>

namespace WindowTests
{
using namespace Global::UI;

namespace
{
    // These endings are compared with the end of each report's file path, so only the last part of
    // the path needs to match.
    char const* const ComponentFile = "UserInterface/UIComponent.cpp";
    char const* const ContainerFile = "UserInterface/UIContainer.cpp";
    char const* const ManagerFile = "UserInterface/UIManager.cpp";

    // Shorthand for a float2, so the tables below stay short.
    float2 F(float x, float y)
    {
        return float2(x, y);
    }

    // Draws nothing; logs its name when drawn.
    class Leaf : public UIComponent
    {
    public:
        // With a null log the draw appends nothing. Tests read the draw order from the names
        // pushed into the shared log.
        Leaf(UIFrameProperties const& parProperties, Log* parLog = nullptr, std::string parName = "")
            : UIComponent(parProperties)
            , FLog(parLog)
            , FName(std::move(parName))
        {
        }
        using UIComponent::InvalidateRelative;

    protected:
        void VirtualOnDraw(UIRenderContext const&) override
        {
            if (FLog != nullptr)
                FLog->push_back(FName);
        }

    private:
        Log* FLog;
        std::string FName;
    };

    // Pushes its name on every update, so the log shows the order in which the manager ran its
    // controllers. It keeps a reference, so the log must outlive the controller.
    class Controller : public UIController
    {
    public:
        Controller(UIManager* parManager, Log& parLog, std::string parName)
            : UIController(parManager)
            , FLog(parLog)
            , FName(std::move(parName))
        {
        }

    protected:
        void VirtualUpdate() override { FLog.push_back(FName); }

    private:
        Log& FLog;
        std::string FName;
    };

    // Sets only the absolute position and size. Every other term keeps the default of
    // UIFrameProperties.
    UIFrameProperties Absolute(float2 parPosition, float2 parSize)
    {
        UIFrameProperties properties;
        properties.FAbsolutePosition = parPosition;
        properties.FAbsoluteSize = parSize;
        return properties;
    }

    // Floats are compared with EXPECT_FLOAT_EQ, which allows for rounding after dividing pixel
    // terms by the ratio.
    void ExpectBox(UIComponent const& parComponent, float2 parPosition, float2 parSize)
    {
        BoundingBox const& box = parComponent.GetBBox();
        EXPECT_FLOAT_EQ(box.GetPosition().x(), parPosition.x());
        EXPECT_FLOAT_EQ(box.GetPosition().y(), parPosition.y());
        EXPECT_FLOAT_EQ(box.GetSize().x(), parSize.x());
        EXPECT_FLOAT_EQ(box.GetSize().y(), parSize.y());
    }
} // namespace

// Placement cases assign the global pixel ratio, so TearDown puts it back to 1. Otherwise later
// tests would see their pixel terms scaled.
class UITest : public RenderThreadFixture
{
protected:
    void TearDown() override
    {
        gPixelRatio = 1.0f;
        RenderThreadFixture::TearDown();
    }

    // Places a component (and, for a container, lays out its children).
    static void Place(UIComponent& parComponent)
    {
        // Content is computed before placement, so a fitted container's size takes in its children
        // before its own box is set.
        parComponent.ComputeContentIFN();
        parComponent.UpdatePlacementIFN();
    }
};

// ---- placement of one component --------------------------------------------

struct PlacementCase
{
    // The name also becomes the name of the instantiated test, through the lambda passed to
    // INSTANTIATE_TEST_SUITE_P.
    char const* name;
    float pixelRatio;
    UIFrameProperties father; // placed at the origin with its own terms
    UIFrameProperties child;
    // Expected box of the child, with the father's corner already added in.
    float2 position;
    float2 size;
};

// Takes a lambda so that each table entry sets only the fields it tests, inline.
UIFrameProperties Props(std::function<void(UIFrameProperties&)> parSet)
{
    UIFrameProperties properties;
    parSet(properties);
    return properties;
}

class PlacementTest : public UITest, public testing::WithParamInterface<PlacementCase>
{
};

TEST_P(PlacementTest, RelativeAbsoluteAndPixelTerms)
{
    PlacementCase const& c = GetParam();
    // Set before the components are built and placed, because pixel terms are divided by this
    // ratio during placement.
    gPixelRatio = c.pixelRatio;
    UIContainer father(c.father);
    Leaf child(c.child);
    father.AddComponent_AssertNotContained(&child);
    auto const reports = CaptureReports([&] {
        // The father is placed first because the child's relative and corner terms read the
        // father's box.
        Place(father);
        Place(child);
    });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    ExpectBox(child, c.position, c.size);
    child.RemoveFromFather();
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlacementTest,
    testing::Values(
        PlacementCase{"pixel_size_divided_by_the_ratio", 0.625f, Absolute(F(0, 0), F(1000, 800)), Props([](auto& p) {
                          // Ratio 0.625: a pixel size of 10 becomes 10 / 0.625 = 16 on each axis,
                          // while the absolute position stays (100, 50).
                          p.FAbsolutePosition = F(100, 50);
                          p.FPixelSize = F(10, 10);
                      }),
                      F(100, 50), F(16, 16)},
        PlacementCase{"centred_in_the_father", 1.f, Absolute(F(0, 0), F(1000, 800)), Props([](auto& p) {
                          // The relative position gives 0.5 × (1000, 800) = (500, 400). The
                          // relative origin then subtracts 0.5 × (200, 100) = (100, 50), giving
                          // (400, 350).
                          p.FRelativePosition = F(0.5f, 0.5f);
                          p.FRelativeOrigin = F(0.5f, 0.5f);
                          p.FAbsoluteSize = F(200, 100);
                      }),
                      F(400, 350), F(200, 100)},
        PlacementCase{"relative_width_of_the_father", 1.f, Absolute(F(30, 40), F(400, 100)), Props([](auto& p) {
                          // Width 0.5 × 400 = 200 from the relative term. Height 10 from the
                          // absolute term. Position (30 + 5, 40 + 6) = (35, 46).
                          p.FRelativeSize = F(0.5f, InvalidFloat());
                          p.FAbsoluteSize = F(InvalidFloat(), 10);
                          p.FAbsolutePosition = F(5, 6);
                      }),
                      F(35, 46), F(200, 10)},
        PlacementCase{"minimum_raises_a_small_width", 1.f, Absolute(F(0, 0), F(100, 100)), Props([](auto& p) {
                          // The minimum is applied per axis: width max(20, 30) = 30, height
                          // max(40, 30) = 40.
                          p.FAbsoluteSize = F(20, 40);
                          p.FMinSize = F(30, 30);
                      }),
                      F(0, 0), F(30, 40)},
        PlacementCase{"minimum_alone_is_the_size", 1.f, Absolute(F(0, 0), F(100, 100)),
                      Props([](auto& p) { p.FMinSize = F(12, 7); }), F(0, 0), F(12, 7)},
        PlacementCase{"pixel_origin_on_both_axes", 0.625f, Absolute(F(0, 0), F(100, 100)), Props([](auto& p) {
                          // A pixel origin of 10 / 0.625 = 16 is subtracted from (50, 60), giving
                          // (34, 44).
                          p.FAbsolutePosition = F(50, 60);
                          p.FAbsoluteSize = F(10, 10);
                          p.FPixelOrigin = F(10, 10);
                      }),
                      F(34, 44), F(10, 10)},
        PlacementCase{"absolute_origin_and_pixel_position", 0.5f, Absolute(F(10, 20), F(100, 100)), Props([](auto& p) {
                          // Ratio 0.5: the pixel position (4, 8) becomes (8, 16). Adding the
                          // father's corner (10, 20) gives (18, 36). Subtracting the absolute
                          // origin (1, 2) gives (17, 34).
                          p.FPixelPosition = F(4, 8);
                          p.FAbsoluteOrigin = F(1, 2);
                          p.FAbsoluteSize = F(3, 3);
                      }),
                      F(17, 34), F(3, 3)}),
    [](testing::TestParamInfo<PlacementCase> const& info) { return std::string(info.param.name); });

TEST_F(UITest, RelativeTermsCountAsZeroWithoutAFatherOrWhileItMeasures)
{
    // With no father, both relative terms count as zero. Only the absolute size 10 × 10 remains,
    // at (0, 0).
    Leaf orphan(Props([](auto& p) {
        p.FRelativeSize = F(0.5f, 0.5f);
        p.FAbsoluteSize = F(10, 10);
        p.FRelativePosition = F(0.5f, 0.5f);
    }));
    Place(orphan);
    ExpectBox(orphan, F(0, 0), F(10, 10));

    class Measuring : public UIContainer
    {
    public:
        using UIContainer::InvalidateRelative;
        using UIContainer::UIContainer;
    };
    Measuring father(Absolute(F(0, 0), F(400, 400)));
    Leaf child(Props([](auto& p) { p.FRelativeSize = F(0.5f, InvalidFloat()); }));
    father.AddComponent_AssertNotContained(&child);
    Place(father);
    // After this call the child's relative width comes out as 0 rather than 0.5 × 400 = 200. The
    // check below expects exactly that.
    father.InvalidateRelative();
    Place(child);
    EXPECT_FLOAT_EQ(child.GetSizeX(), 0.f);
    child.RemoveFromFather();
}

// ---- invalidation and the draw pass ------------------------------------------

TEST_F(UITest, SetFramePropertiesInvalidatesOnlyWhatChanged)
{
    UIFrameProperties properties = Absolute(F(10, 10), F(50, 50));
    Leaf leaf(properties);
    Place(leaf);
    leaf.UpdateContentIFN();
    ASSERT_TRUE(leaf.HasValidPlacement() && leaf.HasUpdatedContent());

    // Setting equal properties invalidates nothing.
    leaf.SetFrameProperties(properties);
    EXPECT_TRUE(leaf.HasValidPlacement() && leaf.HasUpdatedContent());

    // Only the height changed, so only size y and the content are invalidated.
    properties.FAbsoluteSize = F(50, 80);
    leaf.SetFrameProperties(properties);
    EXPECT_FALSE(leaf.HasValidSizeY());
    EXPECT_FALSE(leaf.HasUpdatedContent());
    EXPECT_TRUE(leaf.HasValidSizeX() && leaf.HasValidPositionX() && leaf.HasValidPositionY());

    // With a relative origin the top edge depends on the height.
    Place(leaf);
    // The top edge is now y − 0.5 × height, so a later height change must also invalidate position
    // y.
    properties.FRelativeOrigin = F(InvalidFloat(), 0.5f);
    leaf.SetFrameProperties(properties);
    Place(leaf);
    properties.FAbsoluteSize = F(50, 20);
    leaf.SetFrameProperties(properties);
    EXPECT_FALSE(leaf.HasValidSizeY());
    EXPECT_FALSE(leaf.HasValidPositionY());
    EXPECT_TRUE(leaf.HasValidSizeX() && leaf.HasValidPositionX());

    // A new relative origin on x moves the left edge only.
    Place(leaf);
    // The left edge becomes 10 − 1 × 50 = −40. The top edge is 10 − 0.5 × 20 = 0, hence the box
    // (−40, 0, 50, 20) checked below.
    properties.FRelativeOrigin = F(1.f, 0.5f);
    leaf.SetFrameProperties(properties);
    EXPECT_FALSE(leaf.HasValidPositionX());
    EXPECT_TRUE(leaf.HasValidSizeX() && leaf.HasValidSizeY() && leaf.HasValidPositionY());
    Place(leaf);
    ExpectBox(leaf, F(-40, 0), F(50, 20));
}

TEST_F(UITest, HiddenRunsItsStepsAndDeactivatedRunsNothing)
{
    Log log;
    BoundingBox const mainBox(F(0, 0), F(100, 100));
    UIRenderContext const context{&mainBox};
    Leaf leaf(Absolute(F(1, 2), F(3, 4)), &log, "leaf");

    // Reading the position before any placement returns 0 and reports a warning.
    auto reports = CaptureReports([&] { EXPECT_FLOAT_EQ(leaf.GetPosition().x(), 0.f); });
    ExpectReports(reports, {Expect("Warning", ComponentFile, "HasValidPosition()")});

    // A hidden component still updates its placement and content in OnDraw, but its own draw does
    // not run.
    leaf.HideFromUI();
    leaf.OnDraw(context);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(leaf.HasValidPlacement() && leaf.HasUpdatedContent());
    leaf.ShowInUI();
    leaf.OnDraw(context);
    EXPECT_EQ(log, Log{"leaf"});

    // A deactivated component does nothing in OnDraw, so the placement invalidated here stays
    // invalid until it is activated again.
    leaf.Deactivate();
    leaf.InvalidatePlacement();
    leaf.OnDraw(context);
    EXPECT_EQ(log, Log{"leaf"});
    EXPECT_FALSE(leaf.HasValidPlacement());
    leaf.Activate();
    leaf.OnDraw(context);
    EXPECT_EQ(log, (Log{"leaf", "leaf"}));
    ExpectBox(leaf, F(1, 2), F(3, 4));
}

TEST_F(UITest, RelativeBoundsUnderAFittedFather)
{
    // Only the width fits the content. The loop shows that relative x positions of 1 and −1 pass
    // without a report, and y = 5 is not checked.
    UIFrameProperties fitted;
    fitted.FHorizontalFitToContent = true;
    UIContainer father(fitted);
    Leaf child(Absolute(F(0, 0), F(10, 10)));
    father.AddComponent_AssertNotContained(&child);
    for (float inside : {1.f, -1.f})
    {
        UIFrameProperties properties = child.GetFrameProperties();
        properties.FRelativePosition = F(inside, 5.f); // y is not fitted
        ExpectReports(CaptureReports([&] { child.SetFrameProperties(properties); }), {});
    }
    UIFrameProperties properties = child.GetFrameProperties();
    // A relative x of 1.5 is reported, yet the value is still stored, as the check below shows.
    properties.FRelativePosition = F(1.5f, 0.f);
    ExpectReports(CaptureReports([&] { child.SetFrameProperties(properties); }),
                  {Expect("Error", ComponentFile, "HasValidProperties()")});
    EXPECT_FLOAT_EQ(child.GetFrameProperties().FRelativePosition.x(), 1.5f);
    child.RemoveFromFather();
}

// ---- containers -----------------------------------------------------------------

struct FitCase
{
    char const* name;
    UIFrameProperties container;
    std::vector<UIFrameProperties> children;
    float2 size;
    std::vector<Report> reports;
};

// Makes gtest print a case by its name instead of dumping its bytes.
void PrintTo(FitCase const& parCase, std::ostream* parStream)
{
    *parStream << parCase.name;
}
void PrintTo(PlacementCase const& parCase, std::ostream* parStream)
{
    *parStream << parCase.name;
}

class FitTest : public UITest, public testing::WithParamInterface<FitCase>
{
};

TEST_P(FitTest, FitToContent)
{
    FitCase const& c = GetParam();
    UIFrameProperties properties = c.container;
    // Every container sits at (100, 200), so the expected box and the children's offsets are
    // measured from that corner.
    properties.FAbsolutePosition = F(100, 200);
    UIContainer container(properties);
    std::vector<std::unique_ptr<Leaf>> children;
    for (UIFrameProperties const& child : c.children)
    {
        children.push_back(std::make_unique<Leaf>(child));
        container.AddComponent_AssertNotContained(children.back().get());
    }
    auto const reports = CaptureReports([&] { Place(container); });
    ExpectReports(reports, c.reports);
    ExpectBox(container, F(100, 200), c.size);
    // The children keep their offsets from the container's corner.
    for (auto& child : children)
    {
        Place(*child);
        UIFrameProperties const& own = child->GetFrameProperties();
        // Only children with an absolute x are checked. An invalid x would give no fixed offset to
        // compare.
        if (own.FAbsolutePosition.x() != InvalidFloat())
        {
            EXPECT_FLOAT_EQ(child->GetPositionX(), 100 + own.FAbsolutePosition.x());
        }
        child->RemoveFromFather();
    }
}

// Sets the fit flags for each axis. The optional lambda adjusts the rest.
UIFrameProperties Fits(bool parX, bool parY, std::function<void(UIFrameProperties&)> parSet = nullptr)
{
    UIFrameProperties properties;
    properties.FHorizontalFitToContent = parX;
    properties.FVerticalFitToContent = parY;
    if (parSet)
        parSet(properties);
    return properties;
}

// Builds one expected warning for each layout pass numbered parFrom to parTo, inclusive.
std::vector<Report> Passes(int parFrom, int parTo)
{
    std::vector<Report> reports;
    for (int pass = parFrom; pass <= parTo; ++pass)
        reports.push_back(Expect("Warning", ContainerFile, "++i <= 3"));
    return reports;
}

// Height is 20 plus half the father's height. A height-fitted father therefore solves h = 20 + h /
// 2, so h = 40. It gets there over many passes, hence Passes(4, 24).
UIFrameProperties HalfHeightChild()
{
    UIFrameProperties child;
    child.FAbsolutePosition = F(0, 0);
    child.FAbsoluteSize = F(10, 20);
    child.FRelativeSize = F(InvalidFloat(), 0.5f);
    return child;
}

// Height is 20 plus the whole father's height. h = 20 + h has no solution, so each pass adds 20
// until the pass limit: 20 × 64 = 1280.
UIFrameProperties GrowingChild()
{
    UIFrameProperties child = HalfHeightChild();
    child.FRelativeSize = F(InvalidFloat(), 1.f);
    return child;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FitTest,
    testing::Values(
        FitCase{"both_axes_one_pass",
                Fits(true, true),
                {Absolute(F(10, 5), F(100, 20)), Absolute(F(10, 30), F(50, 20))},
                F(110, 50),
                {}},
        FitCase{"minimum_width_adds_to_the_extent",
                Fits(true, true, [](auto& p) { p.FMinSize = F(200, InvalidFloat()); }),
                {Absolute(F(10, 5), F(100, 20)), Absolute(F(10, 30), F(50, 20))},
                F(310, 50),
                {}},
        FitCase{"empty_is_its_own_size", Fits(true, true), {}, F(0, 0), {}},
        FitCase{"empty_with_a_minimum", Fits(true, true, [](auto& p) { p.FMinSize = F(7, 9); }), {}, F(7, 9), {}},
        FitCase{"height_only_keeps_its_width",
                Fits(false, true, [](auto& p) { p.FAbsoluteSize = F(300, InvalidFloat()); }),
                {Absolute(F(10, 5), F(100, 20)), Absolute(F(10, 30), F(50, 20))},
                F(300, 50),
                {}},
        FitCase{"child_left_of_the_corner",
                Fits(true, false, [](auto& p) { p.FAbsoluteSize = F(InvalidFloat(), 10); }),
                {Absolute(F(-10, 0), F(50, 10))},
                F(50, 10),
                {Expect("Error", ContainerFile,
                        "!frameProperties.FHorizontalFitToContent || lastMin.x() == GetPosition().x()")}},
        FitCase{"relative_child_converges_with_warnings",
                Fits(false, true, [](auto& p) { p.FAbsoluteSize = F(10, InvalidFloat()); }),
                {HalfHeightChild()},
                F(10, 40),
                Passes(4, 24)},
        FitCase{"growing_child_stops_at_the_bound",
                Fits(false, true, [](auto& p) { p.FAbsoluteSize = F(10, InvalidFloat()); }),
                {GrowingChild()},
                F(10, 20 * 64),
                [] {
                    // Passes 4 to 64 warn. The final check then finds the bottom edge still short
                    // of the fitted height and reports an error.
                    auto reports = Passes(4, 64);
                    reports.push_back(Expect("Error", ContainerFile,
                                             "!frameProperties.FVerticalFitToContent || lastMax.y() == "
                                             "(GetPosition().y() + GetSize().y())"));
                    return reports;
                }()}),
    [](testing::TestParamInfo<FitCase> const& info) { return std::string(info.param.name); });

TEST_F(UITest, DeactivatedChildIsMeasuredWithItsStaleBox)
{
    // The child is deactivated and never placed, so it adds only its stale zero box. The container
    // ends at size (0, 0).
    UIContainer container(Fits(true, true, [](auto& p) { p.FAbsolutePosition = F(0, 0); }));
    Leaf child(Absolute(F(10, 5), F(100, 20)));
    container.AddComponent_AssertNotContained(&child);
    child.Deactivate();
    // Never placed: its box is still (0, 0, 0, 0), read in the first
    // measurement, the one pass and the check: corner, then position.
    std::vector<Report> expected;
    // Three readings of the stale box, each giving three warnings, make nine reports in this exact
    // order.
    for (int reading = 0; reading < 3; ++reading)
        for (char const* condition : {"HasValidPosition()", "HasValidSize()", "HasValidPosition()"})
            expected.push_back(Expect("Warning", ComponentFile, condition));
    ExpectReports(CaptureReports([&] { Place(container); }), expected);
    ExpectBox(container, F(0, 0), F(0, 0));
    child.RemoveFromFather();
}

TEST_F(UITest, ContainerHandsDownTransparencyVisibilityAndInvalidation)
{
    Log log;
    BoundingBox const mainBox(F(0, 0), F(100, 100));
    UIRenderContext const context{&mainBox};
    UIContainer outer(Absolute(F(0, 0), F(100, 100)));
    UIContainer inner(Absolute(F(0, 0), F(50, 50)));
    Leaf deep(Absolute(F(1, 1), F(2, 2)), &log, "deep");
    Leaf relative(Props([](auto& p) {
                      p.FRelativePosition = F(InvalidFloat(), 0.5f);
                      p.FAbsoluteSize = F(1, 1);
                  }),
                  &log, "relative");
    outer.AddComponent_AssertNotContained(&inner);
    inner.AddComponent_AssertNotContained(&deep);
    inner.AddComponent_AssertNotContained(&relative);

    // The outer container's transparency and visibility, set afterwards, overwrite the values
    // given to the deep leaf. The checks below show 0.5 and not hidden.
    deep.SetTransparency(0.2f);
    deep.HideFromUI();
    outer.SetTransparency(0.5f);
    outer.ShowInUI();
    EXPECT_FLOAT_EQ(deep.GetTransparency(), 0.5f);
    EXPECT_FALSE(deep.IsHidden());
    outer.OnDraw(context);
    EXPECT_EQ(log, (Log{"deep", "relative"}));

    // A relative position on one axis follows either size change only
    // through InvalidateSize.
    inner.InvalidateSizeX();
    EXPECT_TRUE(relative.HasValidPositionX() && relative.HasValidPositionY());
    outer.OnDraw(context);
    inner.InvalidateSize();
    EXPECT_FALSE(relative.HasValidPositionX() || relative.HasValidPositionY());

    log.clear();
    // A deactivated container draws none of its children, and neither does a hidden one. Both
    // cases leave the log empty.
    inner.Deactivate();
    outer.OnDraw(context);
    EXPECT_TRUE(log.empty());
    inner.Activate();
    outer.HideFromUI();
    outer.OnDraw(context);
    EXPECT_TRUE(log.empty());

    relative.RemoveFromFather();
    deep.RemoveFromFather();
    inner.RemoveFromFather();
}

TEST_F(UITest, ContainerDyingWithChildrenLetsThemGo)
{
    // Allocated on the heap so the test can delete the container while the child is still inside
    // it.
    auto* container = new UIContainer(Absolute(F(0, 0), F(10, 10)));
    Leaf child(Absolute(F(0, 0), F(1, 1)));
    container->AddComponent_AssertNotContained(&child);
    ExpectReports(CaptureReports([&] { delete container; }),
                  {Expect("Error", ContainerFile, "FComponentList.empty()")});
    // The child's father pointer was cleared, so the child's own destruction does not touch the
    // freed container.
    EXPECT_EQ(child.GetFather(), nullptr);
    // The child's own end no longer reaches the dead container.
}

TEST_F(UITest, AddingAndRemovingChildrenReports)
{
    UIContainer first(Absolute(F(0, 0), F(10, 10)));
    UIContainer second(Absolute(F(0, 0), F(10, 10)));
    Leaf child(Absolute(F(0, 0), F(1, 1)));
    first.AddComponent_AssertNotContained(&child);
    // A second add to the same container is reported, and the list keeps one entry.
    ExpectReports(CaptureReports([&] { first.AddComponent_AssertNotContained(&child); }),
                  {Expect("Error", ContainerFile, "Find(FComponentList, parComponent) == FComponentList.end()")});
    EXPECT_EQ(first.GetComponents().size(), 1u);
    // Moving it without leaving first: reported, and first lets it go.
    ExpectReports(CaptureReports([&] { second.AddComponent_AssertNotContained(&child); }),
                  {Expect("Error", ComponentFile, "FFather == nullptr")});
    // An add to another container while still inside the first is reported. The first container
    // drops the child, and the second becomes its father.
    EXPECT_TRUE(first.GetComponents().empty());
    EXPECT_EQ(child.GetFather(), &second);
    // The child has already left the first container, so removing it there is reported.
    ExpectReports(CaptureReports([&] { first.RemoveComponent_AssertContained(&child); }),
                  {Expect("Error", ContainerFile, "it != FComponentList.end()")});
    child.RemoveFromFather();
}

// ---- the UI manager -------------------------------------------------------------

TEST_F(UITest, LayersDrawInOrder)
{
    Log log;
    UIManager manager;
    // Two background and five foreground layers make seven. Layers 0 and 1 are background, 2 to 6
    // foreground, and each layer draws in order of addition.
    manager.Init(2, 5, BoundingBox(F(0, 0), F(2560, 1440)));
    EXPECT_EQ(manager.GetNbLayers(), 7u);
    Leaf a(Absolute(F(0, 0), F(1, 1)), &log, "layer3-first");
    Leaf b(Absolute(F(0, 0), F(1, 1)), &log, "layer3-second");
    Leaf c(Absolute(F(0, 0), F(1, 1)), &log, "layer2");
    Leaf d(Absolute(F(0, 0), F(1, 1)), &log, "layer0");
    Leaf e(Absolute(F(0, 0), F(1, 1)), &log, "layer1");
    manager.AddComponent(3, &a);
    manager.AddComponent(3, &b);
    manager.AddComponent(2, &c);
    manager.AddComponent(1, &e);
    manager.AddComponent(0, &d);
    manager.DrawBackground();
    EXPECT_EQ(log, (Log{"layer0", "layer1"}));
    log.clear();
    manager.DrawForeground();
    EXPECT_EQ(log, (Log{"layer2", "layer3-first", "layer3-second"}));

    Leaf outside(Absolute(F(0, 0), F(1, 1)));
    // Layer 7 is one past the last valid index (0 to 6). It is reported and the component gets no
    // father.
    ExpectReports(CaptureReports([&] { manager.AddComponent(7, &outside); }),
                  {Expect("Error", ManagerFile, "parLayer < FBgLayers + FFgLayers")});
    EXPECT_EQ(outside.GetFather(), nullptr);

    // A new pixel ratio reaches every component through the layers.
    manager.InvalidateMainBoxes();
    EXPECT_FALSE(a.HasValidPlacement());
    for (Leaf* leaf : {&a, &b, &c, &d, &e})
        leaf->RemoveFromFather();
}

TEST_F(UITest, ForegroundOnlyAndNoLayers)
{
    Log log;
    UIManager foreground;
    // With no background layers, layer 0 is the first foreground layer, so only DrawForeground
    // draws it.
    foreground.Init(0, 3, BoundingBox(F(0, 0), F(10, 10)));
    Leaf leaf(Absolute(F(0, 0), F(1, 1)), &log, "layer0");
    foreground.AddComponent(0, &leaf);
    foreground.DrawBackground();
    EXPECT_TRUE(log.empty());
    foreground.DrawForeground();
    EXPECT_EQ(log, Log{"layer0"});
    leaf.RemoveFromFather();

    UIManager none;
    // Invalidating, initialising with zero layers (which is reported) and drawing are all still
    // called on a manager with no layers.
    none.InvalidateMainBoxes();
    ExpectReports(CaptureReports([&] { none.Init(0, 0, BoundingBox()); }),
                  {Expect("Error", ManagerFile, "parBgLayers != 0 || parFgLayers != 0")});
    none.DrawBackground();
    none.DrawForeground();
}

TEST_F(UITest, ControllersRunInRegistrationOrder)
{
    Log log;
    UIManager manager;
    Controller a(&manager, log, "A");
    auto b = std::make_unique<Controller>(&manager, log, "B");
    Controller c(&manager, log, "C");
    manager.UpdateControllers();
    EXPECT_EQ(log, (Log{"A", "B", "C"}));

    log.clear();
    // Destroying a controller takes it out of the manager's list. C then runs alone until D is
    // added after it.
    b.reset();
    Controller d(&manager, log, "D");
    // A deactivated controller is skipped but keeps its place: on activation it runs first again.
    a.Deactivate();
    manager.UpdateControllers();
    EXPECT_EQ(log, (Log{"C", "D"}));
    log.clear();
    a.Activate();
    manager.UpdateControllers();
    EXPECT_EQ(log, (Log{"A", "C", "D"}));

    ExpectReports(CaptureReports([&] {
                      // Each call repeated on the same controller is reported once, hence two
                      // reports. The re-added controller then runs last: C, D, A.
                      manager.RemoveController_AssertContained(&a);
                      manager.RemoveController_AssertContained(&a);
                      manager.AddController_AssertNotContained(&a);
                      manager.AddController_AssertNotContained(&a);
                  }),
                  {Expect("Error", ManagerFile, "false"), Expect("Error", ManagerFile, "false")});
    log.clear();
    manager.UpdateControllers();
    EXPECT_EQ(log, (Log{"C", "D", "A"}));
}

TEST_F(UITest, DeletingTheManagerWithControllersAndAHintManager)
{
    Log log;
    auto* manager = new UIManager();
    manager->Init(2, 5, BoundingBox(F(0, 0), F(2560, 1440)));
    // A hint manager whose box was never built.
    manager->InitHintManager(1);
    Controller left(manager, log, "left");
    // Deleting the manager reports the hint manager first and then the controller still
    // registered. The controller left on the stack outlives the manager.
    auto const reports = CaptureReports([&] { delete manager; });
    // The hint manager went first and left the controller list; the
    // controller still registered is reported.
    ExpectReports(reports, {Expect("Error", ManagerFile, "FHintManager == nullptr"),
                            Expect("Error", ManagerFile, "FControllerList.empty()")});
    // `left` outlives its manager and leaves nothing behind when it dies.
}
} // namespace WindowTests
