// Hints on the tests' clock: the rest before a hint shows, the fades in and
// out, leaving during the fade-in, the first registered hint winning, a
// handler removed while its hint shows, cursor moves before a component is
// placed again, the UI manager's hint operations and the reports of bad styles.
#include "UIFixture.h"

#include "graphics/Sources/UserInterface/UIHintManager.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"

namespace UITests
{
namespace
{
    char const* const HintFile = "UserInterface/UIHintManager.cpp";
    char const* const ManagerFile = "UserInterface/UIManager.cpp";

    // Draws nothing.
    class Spot : public UIComponent
    {
    public:
        explicit Spot(UIFrameProperties const& parProperties)
            : UIComponent(parProperties)
        {
        }

    protected:
        void VirtualOnDraw(UIRenderContext const&) override {}
    };

    HintProperties Hint(std::wstring parText, float2 parAnchor = F(0.f, 1.f))
    {
        HintProperties properties;
        properties.text = std::move(parText);
        properties.anchor = parAnchor;
        properties.style = HintStyle::Default;
        return properties;
    }

    float2 const InA = F(15.f, 15.f);
    float2 const InBoth = F(25.f, 15.f);
    float2 const Away = F(100.f, 80.f);
} // namespace

class HintTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        FUIManager->InitHintManager(1);
        Hints().InitComponent(HintStyle::Default, 4);
        FA = TRACKED_NEW Spot(Absolute(F(10.f, 10.f), F(20.f, 10.f)));
        FB = TRACKED_NEW Spot(Absolute(F(20.f, 10.f), F(20.f, 10.f)));
        FUIManager->AddComponent(2, FA.Get());
        FUIManager->AddComponent(2, FB.Get());
        FHintA = TRACKED_NEW UIHintHandler(&Hints(), FA.Get(), Hint(L"Play (Space)"));
        FHintB = TRACKED_NEW UIHintHandler(&Hints(), FB.Get(), Hint(L"Stop (S)"));
        Frame();
    }

    void TearDown() override
    {
        FHintA = nullptr;
        FHintB = nullptr;
        FA = nullptr;
        FB = nullptr;
        if (FUIManager->GetHintManager() != nullptr)
        {
            Hints().ClearComponent(HintStyle::Default);
            FUIManager->DeleteHintManager();
        }
        UITest::TearDown();
    }

    UIHintManager& Hints() { return *FUIManager->GetHintManager(); }
    UIComponent& Box() { return *Hints().GetHintComponent(HintStyle::Default); }
    std::wstring const& Text() { return Hints().GetTextComponent(HintStyle::Default)->GetText(); }

    // Frames after parSeconds on the clock.
    void Wait(double parSeconds)
    {
        Advance(parSeconds);
        Frame();
    }

    bool Showing() { return Box().IsActivated(); }

    scopedptr<Spot> FA;
    scopedptr<Spot> FB;
    scopedptr<UIHintHandler> FHintA;
    scopedptr<UIHintHandler> FHintB;
};

TEST_F(HintTest, AHintShowsAfterAQuarterSecondOfRestAndFadesInOverATenth)
{
    EXPECT_FALSE(Showing());
    CursorTo(InA);
    for (int i = 0; i < 5; ++i) // moving keeps it away
    {
        Wait(0.2);
        CursorTo(F(12.f + i, 15.f));
    }
    Wait(0.24);
    EXPECT_FALSE(Showing());
    Wait(0.01);
    ASSERT_TRUE(Showing());
    EXPECT_TRUE(Hints().IsHintShown());
    EXPECT_EQ(Text(), L"Play (Space)");
    EXPECT_FLOAT_EQ(Box().GetTransparency(), 0.f);
    // The anchor (left, bottom) sits at the cursor.
    EXPECT_FLOAT_EQ(Box().GetPosition().x(), 16.f);
    EXPECT_FLOAT_EQ(Box().GetPosition().y() + Box().GetSize().y(), 15.f);
    EXPECT_GT(Box().GetSize().x(), 10.f);
    Wait(0.05);
    EXPECT_NEAR(Box().GetTransparency(), 0.5f, 1e-4f);
    Wait(0.06);
    EXPECT_FLOAT_EQ(Box().GetTransparency(), 1.f);
    Wait(1.0);
    EXPECT_TRUE(Showing());
    EXPECT_FLOAT_EQ(Box().GetTransparency(), 1.f);
}

TEST_F(HintTest, MovingInsideKeepsTheBoxLeavingFadesItOutThenDeactivatesIt)
{
    CursorTo(InA);
    Wait(0.25);
    Wait(0.2);
    float2 const position = Box().GetPosition();
    CursorTo(F(11.f, 11.f));
    Wait(0.01);
    EXPECT_FLOAT_EQ(Box().GetPosition().x(), position.x());
    EXPECT_TRUE(Hints().IsHintShown());

    CursorTo(Away);
    EXPECT_FALSE(Hints().IsHintShown());
    Frame();
    EXPECT_TRUE(Showing());
    EXPECT_FLOAT_EQ(Box().GetTransparency(), 1.f);
    Wait(0.04);
    EXPECT_NEAR(Box().GetTransparency(), 0.6f, 1e-4f);
    Wait(0.07);
    Frame();
    EXPECT_FALSE(Showing());
    // The last hint stays requested, but the cursor is in none.
    EXPECT_EQ(Hints().GetRequestedHint(), FHintA.Get());
    Wait(1.0);
    EXPECT_FALSE(Showing());
}

// Cursor moves that come before a moved component is placed again (a frame's
// input runs before its UI update, and a screen change pauses the update):
// no report, the hint shown stays, and no hint starts on the old box.
TEST_F(HintTest, CursorMovesBeforeAMovedComponentIsPlacedAgainAreQuiet)
{
    CursorTo(InA);
    Wait(0.25);
    ASSERT_TRUE(Hints().IsHintShown());
    UIFrameProperties const moved = Absolute(F(60.f, 40.f), F(20.f, 10.f));
    FA->SetFrameProperties(moved);
    auto reports = CaptureReports([&] { CursorTo(F(65.f, 45.f)); });
    ExpectReports(reports, {});
    EXPECT_TRUE(Hints().IsHintShown());
    Frame();
    CursorTo(Away);
    EXPECT_FALSE(Hints().IsHintShown());

    FA->SetFrameProperties(Absolute(F(10.f, 10.f), F(20.f, 10.f)));
    reports = CaptureReports([&] { CursorTo(F(65.f, 45.f)); });
    ExpectReports(reports, {});
    Wait(0.3);
    EXPECT_FALSE(Hints().IsHintShown());
}

// Leaving while the hint still fades in turns the fade around from where it
// is: the box never jumps back to full opacity.
TEST_F(HintTest, LeavingDuringTheFadeInFadesOutFromWhereItIs)
{
    CursorTo(InA);
    Wait(0.25);
    Wait(0.03);
    EXPECT_NEAR(Box().GetTransparency(), 0.3f, 1e-4f);
    CursorTo(Away);
    Frame();
    EXPECT_NEAR(Box().GetTransparency(), 0.3f, 1e-4f);
    Wait(0.02);
    EXPECT_NEAR(Box().GetTransparency(), 0.1f, 1e-4f);
    Wait(0.02);
    Frame();
    EXPECT_FALSE(Showing());
    EXPECT_FALSE(Hints().IsHintShown());
}

TEST_F(HintTest, ComingBackDuringTheFadeOutShowsTheHintAgainAfterANewRest)
{
    CursorTo(InA);
    Wait(0.3);
    Wait(0.2);
    CursorTo(Away);
    Wait(0.05);
    CursorTo(F(35.f, 12.f)); // over B only
    Wait(0.1);
    EXPECT_FALSE(Hints().IsHintShown());
    Wait(0.15);
    EXPECT_TRUE(Showing());
    EXPECT_EQ(Text(), L"Stop (S)");
    EXPECT_FLOAT_EQ(Box().GetPosition().x(), 35.f);
}

TEST_F(HintTest, TheFirstRegisteredHintWinsWhereTwoOverlap)
{
    CursorTo(InBoth);
    Wait(0.25);
    EXPECT_EQ(Text(), L"Play (Space)");
}

TEST_F(HintTest, ARemovedHandlerTakesItsHintAwayAtOnce)
{
    CursorTo(InA);
    Wait(0.25);
    Wait(0.2);
    ASSERT_TRUE(Showing());
    FHintA = nullptr;
    EXPECT_FALSE(Showing());
    EXPECT_FALSE(Hints().IsHintShown());
    EXPECT_EQ(Hints().GetRequestedHint(), nullptr);
    Wait(1.0); // resting over a component without hint shows nothing
    EXPECT_FALSE(Showing());
}

TEST_F(HintTest, ALongTextWrapsAtTheParagraphWidth)
{
    FHintA = nullptr;
    FHintA = TRACKED_NEW UIHintHandler(&Hints(), FA.Get(),
                                       Hint(L"Plays the piece from where it stopped, or pauses it while it plays; "
                                            L"the space bar does the same"));
    CursorTo(InA);
    Wait(0.25);
    UITextComponent const& text = *Hints().GetTextComponent(HintStyle::Default);
    // Wrapped near the paragraph's 200 pixels (the unwrapped line is several
    // times wider), on several lines.
    EXPECT_LE(text.GetTextMetrics().FSize.x(), 205u);
    EXPECT_GT(text.GetTextMetrics().FSize.x(), 150u);
    EXPECT_GT(text.GetTextMetrics().FSize.y(), 40u);
    EXPECT_GE(Box().GetSize().y(), text.GetSize().y());
}

TEST_F(HintTest, BadStylesAndNullArgumentsAreReported)
{
    auto const reports = CaptureReports([&] {
        Hints().InitComponent(HintStyle::Length, 4);
        Hints().ClearComponent(HintStyle::Length);
        UIHintHandler noManager(nullptr, FA.Get(), Hint(L"x"));
        UIHintHandler noComponent(&Hints(), nullptr, Hint(L"y"));
    });
    ExpectReports(reports, {Expect("Error", HintFile, "parType < HintStyle::Length"),
                            Expect("Fatal", HintFile, "parType < HintStyle::Length"),
                            Expect("Fatal", HintFile, "FHintManager != nullptr"),
                            Expect("Fatal", HintFile, "FComponent != nullptr")});
    EXPECT_NE(Hints().GetHintComponent(HintStyle::Default), nullptr);
}

// A box built for a layer that does not exist stays out of every layer, and
// can still be cleared.
TEST_F(HintTest, ABadLayerLeavesTheBoxOutOfTheLayers)
{
    Hints().ClearComponent(HintStyle::Default);
    auto const reports = CaptureReports([&] { Hints().InitComponent(HintStyle::Default, 99); });
    ExpectReports(reports, {Expect("Error", ManagerFile, "parLayer < FBgLayers + FFgLayers")});
    ASSERT_NE(Hints().GetHintComponent(HintStyle::Default), nullptr);
    EXPECT_EQ(Hints().GetHintComponent(HintStyle::Default)->GetFather(), nullptr);
    EXPECT_FALSE(Hints().GetHintComponent(HintStyle::Default)->IsActivated());
}

TEST_F(HintTest, TheUIManagerCreatesReplacesAndDeletesTheHintManager)
{
    FHintA = nullptr;
    FHintB = nullptr;
    Hints().ClearComponent(HintStyle::Default);
    UIHintManager const* const first = FUIManager->GetHintManager();
    auto reports = CaptureReports([&] { FUIManager->InitHintManager(1); });
    ExpectReports(reports, {Expect("Error", ManagerFile, "FHintManager == nullptr")});
    EXPECT_NE(FUIManager->GetHintManager(), nullptr);
    EXPECT_NE(FUIManager->GetHintManager(), first);
    Frame(); // the old one is no longer a controller
    FUIManager->DeleteHintManager();
    EXPECT_EQ(FUIManager->GetHintManager(), nullptr);
    reports = CaptureReports([&] { FUIManager->DeleteHintManager(); });
    ExpectReports(reports, {Expect("Error", ManagerFile, "FHintManager != nullptr")});
}

// The UI manager deleted with its hint manager and the box still there: the
// hint manager goes first, so its box leaves a layer that still exists.
TEST_F(HintTest, DeletingTheUIManagerWithTheHintBoxStillBuilt)
{
    FHintA = nullptr;
    FHintB = nullptr;
    FA = nullptr;
    FB = nullptr;
    auto const reports = CaptureReports([&] { FUIManager = nullptr; });
    ExpectReports(reports, {Expect("Error", ManagerFile, "FHintManager == nullptr"),
                            Expect("Error", HintFile, "FHintComponentList[i] == nullptr"),
                            Expect("Error", HintFile, "FTextComponentList[i] == nullptr")});
    FUIManager = TRACKED_NEW UIManager();
}
} // namespace UITests
