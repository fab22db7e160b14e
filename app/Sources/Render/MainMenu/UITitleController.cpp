// The title: its two lines, its glide and its scaling.
#include "app/Sources/Render/MainMenu/UITitleController.h"

#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/Text/TextProperties.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    namespace
    {
        // The line is anchored by its top centre to the top centre of its slot in the list. Its
        // size is Scaled, so it follows the UI scale.
        UITextComponent* MakeLine(wchar_t const* parText, unsigned int parSize, unsigned int parColor, long parBorder,
                                  unsigned int parBorderColor)
        {
            UIFrameProperties frame;
            frame.FRelativePosition = float2(0.5f, 0.0f);
            frame.FRelativeOrigin = float2(0.5f, 0.0f);
            TextProperties text;
            text.FText = parText;
            Font* const font =
                FontManager::HasInstance() ? FontManager::GetInstance()->GetFont("Minecrafter_3", 0) : nullptr;
            text.FFont = FontProperties(font, parSize, FontSize::Scaled);
            text.FColor = ColorRGBAu(parColor);
            text.FKerning = true;
            text.FBorder = BorderProperties(parBorder, ColorRGBAu(parBorderColor));
            ParagraphProperties paragraph;
            paragraph.FMaxWidth = 0;
            paragraph.FParagraphStyle = ParagraphStyle::Center;
            return TRACKED_NEW UITextComponent(frame, text, paragraph);
        }
    } // namespace

    // FStartPosition stays invalid until the first glide. The constructor's animation is used only
    // until StartAnimation replaces it.
    UITitleController::UITitleController(UIManager* parUIManager, UIFrameProperties const& parFrame, float parScale)
        : UIVerticalList(parFrame, 5)
        , UIController(parUIManager)
        , FAnimation(AnimationType::Bezier, 500000, 0, 0)
        , FStartPosition(InvalidFloat2())
        , FStartScale(parScale)
        , FTargetScale(parScale)
        , FFirstLineBaseSize(90)
        , FSecondLineBaseSize(32)
    {
        // Casting truncates the sizes. A scale of 0.75 gives 67 (from 67.5) and 24.
        FFirstLineSize = static_cast<unsigned int>(FFirstLineBaseSize * parScale);
        FSecondLineSize = static_cast<unsigned int>(FSecondLineBaseSize * parScale);
        FFirstLine = MakeLine(L"Music Generator", FFirstLineSize, 0xFFFFFFFFu, 2, 0x000000FFu);
        FSecondLine = MakeLine(L"Clavina", FSecondLineSize, 0x000000FFu, 1, 0xFFFFFFFFu);
        // The insertion order gives the lines indices 0 and 1, which the destructor relies on when
        // it removes them.
        InsertComponent(FFirstLine);
        InsertComponent(FSecondLine);
    }

    UITitleController::~UITitleController()
    {
        // The second line is removed first, so the first line is still at index 0 when it is
        // removed.
        RemoveComponent(FSecondLine, 1);
        FSecondLine = nullptr;
        RemoveComponent(FFirstLine, 0);
        FFirstLine = nullptr;
    }

    void UITitleController::StartAnimation(UIFrameProperties const& parFrame, float parScale,
                                           Animation const& parAnimation)
    {
        // Where the title is now. The layout may be out of date (a window
        // change in the frame that began a screen change, which draws nothing
        // until it ends): it is brought up to date first, so the glide starts
        // where the next frame would draw the title. One that is not shown
        // starts from the box it was last drawn in.
        UpdatePlacementFromRootIFN();
        float2 const start = HasValidPosition() ? GetPosition() : FBoundingBox.GetPosition();
        // A call made during a running glide reverses it in place and ignores parAnimation. The
        // scale reached so far becomes the new start.
        if (FAnimation.GetState() == AnimationState::Running)
        {
            FStartScale = FTargetScale;
            FAnimation.Reverse(false, RewindAnimation::Mirror);
        }
        else
        {
            FAnimation = parAnimation;
            FAnimation.Start();
        }
        // In both branches, the glide starts from the position computed above.
        FStartPosition = start;
        FTargetScale = parScale;
        // The new frame is the target place. VirtualUpdatePlacement lays the title out there, then
        // pulls it back towards FStartPosition by the animation value.
        SetFrameProperties(parFrame);
    }

    bool UITitleController::HasStopped() const
    {
        return FAnimation.GetState() == AnimationState::Stopped;
    }

    void UITitleController::VirtualUpdate()
    {
        // A move runs only once StartAnimation has started it.
        RunFade(
            FAnimation, FadeStart::Wait,
            [this](float) {
                InvalidateContent();
                InvalidatePosition();
            },
            [this] { FStartScale = FTargetScale; });
    }

    void UITitleController::VirtualComputeContent()
    {
        if (FAnimation.GetState() == AnimationState::Running)
        {
            // With a start of 1, a target of 0.5 and a value of 0.5, the scale is 0.75, which
            // gives font sizes 67 and 24.
            float const scale = FStartScale + (FTargetScale - FStartScale) * FAnimation.GetValue();
            FFirstLineSize = static_cast<unsigned int>(FFirstLineBaseSize * scale);
            FSecondLineSize = static_cast<unsigned int>(FSecondLineBaseSize * scale);
            // The font sizes change only while the glide runs; at other times they keep their last
            // values.
            FFirstLine->SetFontSize(FFirstLineSize);
            FSecondLine->SetFontSize(FSecondLineSize);
        }
        // The base layout runs after the sizes are set, so it measures the lines at their new
        // sizes.
        UIVerticalList::VirtualComputeContent();
    }

    void UITitleController::VirtualUpdatePlacement()
    {
        UIVerticalList::VirtualUpdatePlacement();
        if (FAnimation.GetState() != AnimationState::Running)
            return;
        float2 const computed = GetPosition();
        // Only y is interpolated, while x takes the computed position at once. With a start y of
        // 100, a computed y of 300 and a value of 0.25, the title is drawn at y = 150.
        float const y = FStartPosition.y() + (computed.y() - FStartPosition.y()) * FAnimation.GetValue();
        SetPosition(float2(computed.x(), y));
    }
} // namespace UI
} // namespace Global
