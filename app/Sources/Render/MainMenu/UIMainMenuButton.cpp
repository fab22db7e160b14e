// The main menu's button: its look, its slide and fade, its enabled call.
#include "app/Sources/Render/MainMenu/UIMainMenuButton.h"

#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/Text/TextProperties.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    UIMainMenuButton::UIMainMenuButton(UIManager* parUIManager, UIFrameProperties const& parFrame,
                                       WindowManager* parWindow, MenuButton::Type parType,
                                       UIButtonListener* parListener, IButtonFeedback<UIRectangle> const* parFeedback,
                                       wchar_t const* parCaption, Animation const& parAnimation)
        : UIGenericButton<UIRectangle>(parFrame, parWindow, 0, parType, parListener, parFeedback)
        , UIController(parUIManager)
        , FAnimation(parAnimation)
    {
        UIFrameProperties fill;
        fill.FRelativePosition = float2(0.0f, 0.0f);
        fill.FRelativeSize = float2(1.0f, 1.0f);
        // The rectangle fills the whole button; parFeedback decides how it looks.
        SetComponent(TRACKED_NEW UIRectangle(fill, ColorRGBAf(0xFFFFFFFFu)));

        UIFrameProperties centred;
        centred.FRelativePosition = float2(0.5f, 0.5f);
        centred.FRelativeOrigin = float2(0.5f, 0.5f);
        TextProperties text;
        // A null caption becomes an empty text, because building a wstring from a null pointer is
        // undefined.
        text.FText = parCaption != nullptr ? parCaption : L"";
        Font* const font =
            FontManager::HasInstance() ? FontManager::GetInstance()->GetFont("Minecrafter_3", 0) : nullptr;
        // The Scaled size of 50 follows the UI scale, not pixels.
        text.FFont = FontProperties(font, 50, FontSize::Scaled);
        text.FColor = ColorRGBAu(0xFFFFFFFFu);
        text.FKerning = true;
        text.FBorder = BorderProperties(1, ColorRGBAu(0x000000FFu));
        ParagraphProperties paragraph;
        paragraph.FMaxWidth = 0;
        paragraph.FParagraphStyle = ParagraphStyle::Center;
        FCaption = TRACKED_NEW UITextComponent(centred, text, paragraph);
        // The caption is added as a child, and FCaption keeps its own pointer until the destructor
        // clears it.
        AddComponent_AssertNotContained(FCaption);
    }

    UIMainMenuButton::~UIMainMenuButton()
    {
        FCaption = nullptr;
    }

    void UIMainMenuButton::StartUnloadAnimation()
    {
        // The same animation runs back, mirrored, so the slide down and the fade out retrace the
        // arrival. The action is disabled at once, so a click during the exit does nothing.
        TurnBack(FAnimation, RewindAnimation::Mirror);
        DisableButtonAction();
    }

    bool UIMainMenuButton::HasStopped() const
    {
        return FAnimation.GetState() == AnimationState::Stopped;
    }

    void UIMainMenuButton::VirtualUpdate()
    {
        // Clicks count only once the button has arrived.
        RunFade(
            FAnimation, FadeStart::Now,
            [this](float parValue) {
                // The transparency follows the animation value. Invalidating the position makes
                // VirtualUpdatePlacement recompute the slide offset on this frame.
                SetTransparency(parValue);
                InvalidatePosition();
            },
            [this] { EnableButtonAction(); }, [this] { DisableButtonAction(); });
    }

    void UIMainMenuButton::VirtualUpdatePlacement()
    {
        UIGenericButton<UIRectangle>::VirtualUpdatePlacement();
        // Outside a running animation, the button stays at its laid-out place with no offset.
        if (FAnimation.GetState() != AnimationState::Running)
            return;
        float2 const placed = GetPosition();
        // A positive offset moves the button below its place. A value of 0 gives 160 units, 0.25
        // gives 120, 0.5 gives 80, and 1 gives 0.
        float const offset = (1.0f - FAnimation.GetValue()) * SlideDistance;
        SetPosition(float2(placed.x(), placed.y() + offset));
    }
} // namespace UI
} // namespace Global
