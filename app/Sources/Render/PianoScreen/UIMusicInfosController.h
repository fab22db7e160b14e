// The "Music Infos" button of the music panel and the box it opens with the
// description of the piece (algorithm, seeds, key, mode, tempo, metre,
// structure, chords). The button, or the key I, opens and closes the box;
// the button fades with the panel's other controls, the box opens and
// closes at once. Render thread only.
#pragma once

#include "graphics/Sources/Animation.h"
#include "graphics/Sources/UserInterface/UIButtonFeedback.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "graphics/Sources/UserInterface/UIGenericButton.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"

#include <string>

namespace Global
{
class WindowManager;

namespace UI
{
    class UIManager;

    class UIMusicInfosController : public UIController, public UIButtonListener
    {
    public:
        // Adds the button and the box to parContainer (the music panel).
        UIMusicInfosController(UIManager* parManager, UIContainer* parContainer, WindowManager* parWindow);
        ~UIMusicInfosController() override;

        void SetMusicInfos(std::wstring const& parInfos);
        void Enable();
        void Disable();
        // For good: clicks and the key I no longer toggle the box.
        void DisableButton();
        // Over the button, or over the open box (edges included).
        bool IsPositionInBox(float2 const& parPosition) const;

        bool IsBoxOpen() const { return FRectangle != nullptr && !FRectangle->IsHidden(); }
        UIGenericButton<UIRectangle>* GetButton() const { return FInfosButton.Get(); }
        UITextComponent* GetText() const { return FText.Get(); }
        UIRectangle* GetBox() const { return FRectangle.Get(); }

    protected:
        void VirtualUpdate() override;
        // 0 toggles the box; any other id closes it.
        void VirtualOnCall(int parId) override;

    private:
        Animation FButtonAnimation;
        scopedptr<ColorButtonFeedback<UIRectangle>> FButtonFeedback;
        scopedptr<UIGenericButton<UIRectangle>> FInfosButton;
        scopedptr<UITextComponent> FButtonText;
        scopedptr<UIRectangle> FRectangle;
        scopedptr<UITextComponent> FText;
    };
} // namespace UI
} // namespace Global
