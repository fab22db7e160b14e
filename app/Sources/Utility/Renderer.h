// The application's render loop: shader and font folders, the window titled
// with the version (Version.h), the cursors, the UI space of 2560 x 1440
// units in the layers of UILayers.h, the hint box, and the two keys that live
// as long as the window: Escape (back, or quit on the main menu) and F
// (fullscreen). Render thread only.
#pragma once

#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/UserInterface/UIButton.h"
#include "graphics/Sources/WindowManager.h"
#include "utility/Sources/SmartPointer.h"

namespace Global
{
class BackInputListener;
class FullscreenInputListener;

class Renderer : public ARenderer
{
public:
    static constexpr unsigned int WindowWidth = 1600;
    static constexpr unsigned int WindowHeight = 900;
    static constexpr float UIWidth = 2560.0f;
    static constexpr float UIHeight = 1440.0f;

    Renderer();
    ~Renderer() override;

protected:
    void VirtualInit() override;
    void VirtualStop() override;

private:
    scopedptr<BackInputListener> FBackInputListener;
    scopedptr<FullscreenInputListener> FFullscreenInputListener;
};

// F on press: windowed 1600 x 900 <-> fullscreen at the monitor's mode.
class FullscreenInputListener : public AKeyInputListener
{
public:
    FullscreenInputListener(WindowManager* parWindow, UI::UIManager* parUIManager);
    ~FullscreenInputListener() override;

protected:
    void VirtualRegisterInputs() override;
    void VirtualOnKeyEvent(KeyEvent& parKeyEvent) override;

private:
    safeptr<WindowManager> FWindow;
    safeptr<UI::UIManager> FUIManager;
};

// Escape on press: Manager::Back.
class BackInputListener : public AKeyInputListener
{
public:
    BackInputListener();
    ~BackInputListener() override;

protected:
    void VirtualRegisterInputs() override;
    void VirtualOnKeyEvent(KeyEvent& parKeyEvent) override;
};

// The piano screen's back button: Manager::Back, like Escape.
class BackButtonListener : public UI::UIButtonListener
{
public:
    BackButtonListener();
    ~BackButtonListener() override;

protected:
    void VirtualOnCall(int parCallId) override;
};
} // namespace Global
