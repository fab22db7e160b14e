// The "Music Infos" button and box.
#include "app/Sources/Render/PianoScreen/UIMusicInfosController.h"

#include "graphics/Sources/Text/FontManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace UI
{
    namespace
    {
        // The button's transparency at the end of its fade. RunFade scales it, so a fade value of
        // 0.5 gives 0.4.
        constexpr float ShownTransparency = 0.8f;

        // Returns null when no font manager exists.
        Font* GetFont(char const* parName, int parStyle)
        {
            if (!ASSERT_FATAL(FontManager::HasInstance()))
                return nullptr;
            return FontManager::GetInstance()->GetFont(parName, parStyle);
        }

        ParagraphProperties Paragraph(ParagraphStyle::Type parStyle, MyVector<std::uint32_t, 4> parMargin)
        {
            ParagraphProperties paragraph;
            paragraph.FMaxWidth = 0;
            paragraph.FParagraphStyle = parStyle;
            paragraph.FPixelMargin = parMargin;
            return paragraph;
        }
    } // namespace

    UIMusicInfosController::UIMusicInfosController(UIManager* parManager, UIContainer* parContainer,
                                                   WindowManager* parWindow)
        : UIController(parManager)
        , FButtonAnimation(AnimationType::Bezier, 250000, 0, 0)
    {
        // The button feedback uses white at alpha 0.3, 0.5 and 1.0.
        FButtonFeedback = TRACKED_NEW ColorButtonFeedback<UIRectangle>(ColorRGBAf(ColorRGBf(0xFFFFFFu), 0.3f),
                                                                       ColorRGBAf(ColorRGBf(0xFFFFFFu), 0.5f),
                                                                       ColorRGBAf(ColorRGBf(0xFFFFFFu), 1.0f));

        UIFrameProperties button;
        button.FAbsolutePosition = float2(0.0f, 0.0f);
        button.FRelativeOrigin = float2(0.0f, 1.0f);
        button.FHorizontalFitToContent = true;
        button.FVerticalFitToContent = true;
        FInfosButton = TRACKED_NEW UIGenericButton<UIRectangle>(button, parWindow, 1, 0, this, FButtonFeedback.Get());

        UIFrameProperties fill;
        fill.FAbsolutePosition = float2(0.0f, 0.0f);
        fill.FRelativeSize = float2(1.0f, 1.0f);
        FInfosButton->SetComponent(TRACKED_NEW UIRectangle(fill, ColorRGBAf(0xFFFFFFFFu)));
        FInfosButton->SetKeyInput(GLFW_KEY_I, GLFW_PRESS);

        TextProperties caption;
        caption.FText = L"Music Infos";
        // Unlike the Arial labels, this caption's size is Scaled rather than Pixels.
        caption.FFont = FontProperties(GetFont("Minecrafter_3", 0), 24, FontSize::Scaled);
        caption.FColor = ColorRGBAu(0xFFFFFFFFu);
        caption.FKerning = true;
        caption.FBorder = BorderProperties(1, ColorRGBAu(0x000000FFu));
        UIFrameProperties centred;
        centred.FRelativePosition = float2(0.5f, 0.5f);
        centred.FAbsoluteOrigin = float2(0.0f, 0.0f);
        centred.FRelativeOrigin = float2(0.5f, 0.5f);
        FButtonText = TRACKED_NEW UITextComponent(
            centred, caption, Paragraph(ParagraphStyle::Center, MyVector<std::uint32_t, 4>(10u, 5u, 10u, 5u)));
        FInfosButton->AddComponent_AssertNotContained(FButtonText.Get());

        // The box fits its text, so its size follows the infos text set later.
        UIFrameProperties box;
        box.FAbsolutePosition = float2(0.0f, 0.0f);
        box.FHorizontalFitToContent = true;
        box.FVerticalFitToContent = true;
        FRectangle = TRACKED_NEW UIRectangle(box, ColorRGBAf(0x0088FF55u));
        FRectangle->SetBorder(1, ColorRGBAf(0x000000FFu));

        TextProperties infos;
        infos.FFont = FontProperties(GetFont("Arial", FontManager::Bold), 12, FontSize::Pixels);
        infos.FColor = ColorRGBAu(0xFFFFFFFFu);
        infos.FKerning = true;
        infos.FBorder = BorderProperties(1, ColorRGBAu(0x000000FFu));
        UIFrameProperties corner;
        corner.FAbsolutePosition = float2(0.0f, 0.0f);
        corner.FAbsoluteOrigin = float2(0.0f, 0.0f);
        FText = TRACKED_NEW UITextComponent(
            corner, infos, Paragraph(ParagraphStyle::Left, MyVector<std::uint32_t, 4>(5u, 5u, 5u, 5u)));
        FRectangle->AddComponent_AssertNotContained(FText.Get());
        // The box starts hidden; only VirtualOnCall with id 0 opens it.
        FRectangle->HideFromUI();

        // The button and box become children of the given container, not of this controller, so
        // that container places and draws them.
        if (ASSERT_FATAL(parContainer != nullptr))
        {
            parContainer->AddComponent_AssertNotContained(FInfosButton.Get());
            parContainer->AddComponent_AssertNotContained(FRectangle.Get());
        }
    }

    // The texts are released before the parts that hold them. The feedback goes last, since the
    // button was built with it.
    UIMusicInfosController::~UIMusicInfosController()
    {
        FText = nullptr;
        FRectangle = nullptr;
        FButtonText = nullptr;
        FInfosButton = nullptr;
        FButtonFeedback = nullptr;
    }

    void UIMusicInfosController::SetMusicInfos(std::wstring const& parInfos)
    {
        if (!ASSERT_FATAL(FText != nullptr))
            return;
        FText->SetText(parInfos);
        // The box fits its content, so it must be measured again for the new text.
        FRectangle->InvalidateSize();
    }

    void UIMusicInfosController::Enable()
    {
        // Enable runs the button's fade forward. Disable turns the same animation back, so a hide
        // that starts mid fade-in reverses from there.
        FButtonAnimation.Start();
    }

    void UIMusicInfosController::Disable()
    {
        TurnBack(FButtonAnimation, RewindAnimation::Backward);
    }

    void UIMusicInfosController::DisableButton()
    {
        FInfosButton->DisableButtonAction();
    }

    bool UIMusicInfosController::IsPositionInBox(float2 const& parPosition) const
    {
        // A part waiting to be placed again is under no cursor yet.
        if (FInfosButton->HasValidPlacement() && FInfosButton->GetBBox().IsPositionInBox(parPosition))
            return true;
        // The box counts only while it is open and placed, so a closed box under the cursor does
        // not keep the controls shown.
        return IsBoxOpen() && FRectangle->HasValidPlacement() && FRectangle->GetBBox().IsPositionInBox(parPosition);
    }

    void UIMusicInfosController::VirtualOnCall(int parId)
    {
        if (!ASSERT_FATAL(FRectangle != nullptr))
            return;
        // Id 0 opens a hidden box and closes an open one. Any other id only closes: for example,
        // OnCall(1) leaves a hidden box hidden.
        if (FRectangle->IsHidden() && parId == 0)
            FRectangle->ShowInUI();
        else if (!FRectangle->IsHidden())
            FRectangle->HideFromUI();
    }

    void UIMusicInfosController::VirtualUpdate()
    {
        // Runs every update, even after DisableButton, so the button still fades out at exit.
        RunFade(FButtonAnimation, FadeStart::Now,
                [this](float parValue) { FInfosButton->SetTransparency(ShownTransparency * parValue); });
    }
} // namespace UI
} // namespace Global
