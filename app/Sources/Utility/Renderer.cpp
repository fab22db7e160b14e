// The application's render loop and its keys.
#include "app/Sources/Utility/Renderer.h"

#include "app/Sources/Utility/Manager.h"
#include "app/Sources/Utility/UILayers.h"
#include "app/Sources/Utility/Version.h"
#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIHintManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
Renderer::Renderer() {}

Renderer::~Renderer()
{
    // Dropping the listeners runs their destructors, which unregister their keys; after
    // VirtualStop both may already be null.
    FFullscreenInputListener = nullptr;
    FBackInputListener = nullptr;
}

void Renderer::VirtualInit()
{
    // Each manager is checked just before its first use; a failed fatal check returns at once, so
    // the window, UI and listeners below are never set up.
    if (!ASSERT_FATAL(FShaderProgramManager != nullptr))
        return;
    // There are two shader roots under two names: a folder relative to the program, and one under
    // the common resources path.
    FShaderProgramManager->AddShaderPath("clavina", "shaders");
    FShaderProgramManager->AddShaderPath("common", GetPathFromCommon("shaders").c_str());

    if (!ASSERT_FATAL(FFontManager != nullptr))
        return;
    std::string const fonts = GetPathFromCommon("Fonts");
    FFontManager->Init(fonts.c_str());

    // The window opens windowed at 1600 x 900 pixels, while the UI is laid out in 2560 x 1440
    // units that the box below maps onto it.
    WindowProperties properties;
    properties.title = GetVersionTitle();
    properties.width = WindowWidth;
    properties.height = WindowHeight;
    properties.fullscreen = false;

    if (!ASSERT_FATAL(FOpenglManager != nullptr))
        return;
    FOpenglManager->InitWindow(properties);
    WindowManager* const window = FOpenglManager->GetWindow();
    if (!ASSERT_FATAL(window != nullptr))
        return;
    // Both cursors are loaded up front so that switching between arrow and text beam needs no
    // later load; VirtualStop unloads them in reverse order.
    window->LoadCursor(GLFW_ARROW_CURSOR);
    window->LoadCursor(GLFW_IBEAM_CURSOR);
    window->SetCursor(GLFW_ARROW_CURSOR);
    // Cursor positions are reported over this box, which is the same box the UI manager gets, so
    // the pointer and the layout share one space.
    BoundingBox const box(float2(0.0f, 0.0f), float2(UIWidth, UIHeight));
    window->SetBBoxForCursorPos(box);

    if (!ASSERT_FATAL(FUIManager != nullptr))
        return;
    FUIManager->Init(UILayer::BackgroundLayers, UILayer::ForegroundLayers, box);
    FUIManager->InitHintManager(1);
    if (UI::UIHintManager* const hints = FUIManager->GetHintManager())
        hints->InitComponent(UI::HintStyle::Default, UILayer::Hint);

    // Window pixels per UI unit: 900 / 1440 = 0.625. The fullscreen key recomputes it from the new
    // height.
    UI::gPixelRatio = static_cast<float>(WindowHeight) / UIHeight;

    // The listeners are created last, once the window and UI manager exist, because the fullscreen
    // listener keeps pointers to both.
    FBackInputListener = TRACKED_NEW BackInputListener();
    FFullscreenInputListener = TRACKED_NEW FullscreenInputListener(window, FUIManager);
}

void Renderer::VirtualStop()
{
    // The listeners are released first, so that no key handler still points at the window or UI
    // manager while those are torn down.
    FFullscreenInputListener = nullptr;
    FBackInputListener = nullptr;
    if (FUIManager != nullptr)
    {
        // The hint component is cleared before its manager is deleted.
        if (UI::UIHintManager* const hints = FUIManager->GetHintManager())
            hints->ClearComponent(UI::HintStyle::Default);
        if (FUIManager->GetHintManager() != nullptr)
            FUIManager->DeleteHintManager();
    }
    if (FOpenglManager == nullptr)
        return;
    if (WindowManager* const window = FOpenglManager->GetWindow())
    {
        // The active cursor is reset before the cursors it may be using are unloaded.
        window->ResetCursor();
        window->UnloadCursor(GLFW_IBEAM_CURSOR);
        window->UnloadCursor(GLFW_ARROW_CURSOR);
    }
    FOpenglManager->CloseWindow();
}

FullscreenInputListener::FullscreenInputListener(WindowManager* parWindow, UI::UIManager* parUIManager)
    : AKeyInputListener(1)
    , FWindow(parWindow)
    , FUIManager(parUIManager)
{
    ASSERT_FATAL(FWindow != nullptr);
    ASSERT_FATAL(FUIManager != nullptr);
    RegisterInputs();
}

FullscreenInputListener::~FullscreenInputListener()
{
    UnRegisterInputsIFN();
    FUIManager = nullptr;
    FWindow = nullptr;
}

void FullscreenInputListener::VirtualRegisterInputs()
{
    LinkInput(GLFW_KEY_F, GLFW_PRESS);
}

void FullscreenInputListener::VirtualOnKeyEvent(KeyEvent&)
{
    if (FWindow == nullptr || FUIManager == nullptr)
        return;
    WindowProperties const current = FWindow->GetProperties();
    WindowProperties next;
    next.title = current.title;
    // Leaving fullscreen asks for 900 rows; entering it passes 0 for both sizes.
    next.height = current.fullscreen ? Renderer::WindowHeight : 0;
    // The width is 16:9 of the height: 900 * 1.7777778 gives 1600, and 0 stays 0.
    next.width = static_cast<unsigned int>(static_cast<float>(next.height) * 1.7777778f);
    next.fullscreen = !current.fullscreen;
    FWindow->InitWindow(next);
    // The height is read back from the window after InitWindow, because next.height is 0 when
    // entering fullscreen. The UI's main boxes are then rebuilt for the new ratio.
    UI::gPixelRatio = static_cast<float>(FWindow->GetProperties().height) / Renderer::UIHeight;
    FUIManager->InvalidateMainBoxes();
}

BackInputListener::BackInputListener()
    : AKeyInputListener(1)
{
    RegisterInputs();
}

BackInputListener::~BackInputListener()
{
    UnRegisterInputsIFN();
}

void BackInputListener::VirtualRegisterInputs()
{
    LinkInput(GLFW_KEY_ESCAPE, GLFW_PRESS);
}

void BackInputListener::VirtualOnKeyEvent(KeyEvent&)
{
    // Without a Manager instance the fatal check fails and nothing else happens.
    if (ASSERT_FATAL(Manager::HasInstance()))
        Manager::GetInstance()->Back();
}

BackButtonListener::BackButtonListener() {}

BackButtonListener::~BackButtonListener() {}

void BackButtonListener::VirtualOnCall(int)
{
    // This takes the same path as the Escape key's listener; the call id is ignored.
    if (ASSERT_FATAL(Manager::HasInstance()))
        Manager::GetInstance()->Back();
}
} // namespace Global
