// One of the main menu's three large buttons: a rectangle seen only on hover
// and press, with a white, black-outlined caption. It slides up 160 UI units
// into place while fading in, slides back down while fading out when the
// menu is left, and calls its listener only while it stands in its place.
// Render thread only.
#pragma once

#include "graphics/Sources/Animation.h"
#include "graphics/Sources/UserInterface/UIButtonFeedback.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "graphics/Sources/UserInterface/UIGenericButton.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"

namespace Global
{
namespace MenuButton
{
    enum Type : int
    {
        Random = 0,
        PatternRepeat = 1,
        PianoOnly = 2
    };
} // namespace MenuButton

namespace UI
{
    class UIManager;

    class UIMainMenuButton : public UIGenericButton<UIRectangle>, public UIController, public IAnimated
    {
    public:
        // How far below its place the button starts and ends, in UI units.
        static constexpr float SlideDistance = 160.0f;

        UIMainMenuButton(UIManager* parUIManager, UIFrameProperties const& parFrame, WindowManager* parWindow,
                         MenuButton::Type parType, UIButtonListener* parListener,
                         IButtonFeedback<UIRectangle> const* parFeedback, wchar_t const* parCaption,
                         Animation const& parAnimation);
        ~UIMainMenuButton() override;

        void StartUnloadAnimation();
        bool HasStopped() const override;

        UITextComponent* GetCaption() const { return FCaption.Get(); }
        Animation const& GetAnimation() const { return FAnimation; }

    protected:
        void VirtualUpdate() override;
        void VirtualUpdatePlacement() override;

    private:
        scopedptr<UITextComponent> FCaption;
        Animation FAnimation;
    };
} // namespace UI
} // namespace Global
