// The world the widgets expect on the render thread: a hidden GL 4.1 context,
// the thread registry, the render queues, an input manager (two layers unless
// a fixture asks for more), the vertex-array, shader-program and font
// managers with the source tree's common folder, a window manager without a
// window (its cursor position is the cursor box's corner, which the tests
// move), a UI manager over a 160 x 96 space (100 x 60 pixels at the ratio
// 0.625), and a clock that the tests advance by hand.
#pragma once

#include "graphics/Sources/Inputs/InputManager.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "graphics/Sources/WindowManager.h"
#include "graphics/Tests/Drawing/DrawingFixture.h"
#include "graphics/Tests/Window/Reports.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Timer.h"

#include <GLFW/glfw3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace UITests
{
using namespace Global;
using namespace Global::UI;
using WindowTests::CaptureReports;
using WindowTests::Expect;
using WindowTests::ExpectReports;
using WindowTests::Report;

// Microseconds since the epoch of the tests' clock; advanced by the tests.
inline unsigned long long gNow = 1'000'000'000ull;

inline timeval FakeNow()
{
    timeval now;
    now.tv_sec = static_cast<time_t>(gNow / 1000000ull);
    now.tv_usec = static_cast<suseconds_t>(gNow % 1000000ull);
    return now;
}

inline void Advance(double parSeconds)
{
    gNow += static_cast<unsigned long long>(parSeconds * 1e6 + 0.5);
}

inline float2 F(float x, float y)
{
    return float2(x, y);
}

inline UIFrameProperties Absolute(float2 parPosition, float2 parSize)
{
    UIFrameProperties properties;
    properties.FAbsolutePosition = parPosition;
    properties.FAbsoluteSize = parSize;
    return properties;
}

class UITest : public DrawingTests::DrawingTest
{
protected:
    static constexpr float Width = 160.f;
    static constexpr float Height = 96.f;

    void SetUp() override
    {
        DrawingTest::SetUp();
        Timer::SetClock(&FakeNow);
        SynchronisationManagerToRender::CreateInstance();
        PrioritySynchronisationManagerToRender::CreateInstance();
        InputManager::CreateInstance();
        InputManager::GetInstance()->SetLayerNb(FInputLayers);
        FontManager::CreateInstance();
        FontManager::GetInstance()->Init("common/Fonts");
        FWindow = TRACKED_NEW WindowManager();
        FWindow->LoadCursor(GLFW_ARROW_CURSOR);
        FWindow->LoadCursor(GLFW_IBEAM_CURSOR);
        MoveCursor(F(-100.f, -100.f));
        FUIManager = TRACKED_NEW UIManager();
        FUIManager->Init(2, 5, BoundingBox(F(0.f, 0.f), F(Width, Height)));
    }

    void TearDown() override
    {
        FUIManager = nullptr;
        if (FWindow != nullptr)
        {
            FWindow->UnloadCursor(GLFW_ARROW_CURSOR);
            FWindow->UnloadCursor(GLFW_IBEAM_CURSOR);
        }
        FWindow = nullptr;
        gPixelRatio = 1.0f;
        Singleton<FontManager>::DeleteInstance();
        Singleton<InputManager>::DeleteInstance();
        Singleton<PrioritySynchronisationManagerToRender>::DeleteInstance();
        Singleton<SynchronisationManagerToRender>::DeleteInstance();
        Timer::SetClock(nullptr);
        DrawingTest::TearDown();
    }

    // Where the window manager reports the cursor (it has no window).
    void MoveCursor(float2 parPosition) { FWindow->SetBBoxForCursorPos(BoundingBox(parPosition, F(1.f, 1.f))); }

    // A cursor move delivered by the input layer, as the frame start does.
    void CursorTo(float2 parPosition)
    {
        float2 const previous = FWindow->GetCursorPosition();
        MoveCursor(parPosition);
        InputManager::GetInstance()->CursorMoveEvent(previous, parPosition);
    }

    static void Click(float2 parPosition, int parButton = 0)
    {
        InputManager::GetInstance()->MouseButtonEvent(parPosition, parButton, 1);
        InputManager::GetInstance()->MouseButtonEvent(parPosition, parButton, 0);
    }

    // One frame of the render loop: controllers, then every layer.
    void Frame()
    {
        FUIManager->UpdateControllers();
        FUIManager->DrawBackground();
        FUIManager->DrawForeground();
    }

    // Places and draws one component alone, as a layer would.
    void Draw(UIComponent& parComponent)
    {
        UIRenderContext const context{&FUIManager->GetMainBox()};
        parComponent.OnDraw(context);
    }

    static void Place(UIComponent& parComponent)
    {
        parComponent.ComputeContentIFN();
        parComponent.UpdatePlacementIFN();
    }

public:
    struct Picture;

protected:
    // Draws the components (or the UI manager's layers when none is given)
    // into a target of the UI space's size in pixels, blended as the window
    // blends, and reads it back.
    Picture DrawPicture(std::vector<UIComponent*> const& parComponents = {});

    unsigned int FInputLayers = 2; // set in a fixture's constructor to change it
    scopedptr<WindowManager> FWindow;
    scopedptr<UIManager> FUIManager;
};

// A picture read back top-down.
struct UITest::Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    unsigned char const* At(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
    std::string Pixel(int x, int y) const { return DrawingTests::Pixel(pixels, width, x, y); }
    // The colour alone: over an opaque background the blended alpha says nothing.
    std::string Rgb(int x, int y) const
    {
        unsigned char const* p = At(x, y);
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    }
};

// Writes a picture as a binary PPM (RGB) under the build folder, for a look
// at the last run.
inline UITest::Picture UITest::DrawPicture(std::vector<UIComponent*> const& parComponents)
{
    Picture picture;
    picture.width = static_cast<int>(Width * gPixelRatio + 0.5f);
    picture.height = static_cast<int>(Height * gPixelRatio + 0.5f);
    DrawingTests::Target target(picture.width, picture.height);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (parComponents.empty())
    {
        FUIManager->DrawBackground();
        FUIManager->DrawForeground();
    }
    for (UIComponent* component : parComponents)
        Draw(*component);
    glFinish();
    picture.pixels = target.ReadTopDown();
    glDisable(GL_BLEND);
    return picture;
}

inline void SaveArtefact(UITest::Picture const& parPicture, std::string const& parName)
{
    std::filesystem::path const folder = std::filesystem::path(CLAVINA_BINARY_DIR) / "test-artifacts";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream file(folder / (parName + ".ppm"), std::ios::binary);
    file << "P6\n" << parPicture.width << " " << parPicture.height << "\n255\n";
    for (int y = 0; y < parPicture.height; ++y)
        for (int x = 0; x < parPicture.width; ++x)
            file.write(reinterpret_cast<char const*>(parPicture.At(x, y)), 3);
}
} // namespace UITests
