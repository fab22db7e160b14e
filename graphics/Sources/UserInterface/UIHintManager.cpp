// Hints: handlers, the hint boxes, resting, fading and hiding.
#include "graphics/Sources/UserInterface/UIHintManager.h"

#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    // ---- handler ----------------------------------------------------------------

    UIHintHandler::UIHintHandler(UIHintManager* parHintManager, UIComponent* parComponent,
                                 HintProperties const& parProperties)
        : FHintManager(parHintManager)
        , FComponent(parComponent)
        , FProperties(parProperties)
    {
        // The handler registers itself with the manager before its component is checked. A null
        // component is reported, but the handler stays registered.
        if (ASSERT_FATAL(FHintManager != nullptr))
            FHintManager->RegisterHint(this);
        ASSERT_FATAL(FComponent != nullptr);
    }

    UIHintHandler::~UIHintHandler()
    {
        // The component is dropped before unregistering, so any IsPlaced or GetBBox call made
        // during unregistering finds no component.
        FComponent = nullptr;
        if (FHintManager != nullptr)
            FHintManager->UnRegisterHint(this);
        FHintManager = nullptr;
    }

    BoundingBox const& UIHintHandler::GetBBox() const
    {
        // A handler without a component returns this shared empty box, which is built on first
        // use.
        static BoundingBox const none;
        return FComponent != nullptr ? FComponent->GetBBox() : none;
    }

    bool UIHintHandler::IsPlaced() const
    {
        // While the component's placement is invalid, the handler counts as under no cursor.
        return FComponent != nullptr && FComponent->HasValidPlacement();
    }

    // ---- manager ------------------------------------------------------------------

    UIHintManager::UIHintManager(UIManager* parUIManager, unsigned int parLayer)
        : UIController(parUIManager)
        , ACursorMoveListener(parLayer)
        , FLastCursorPosition(InvalidFloat2())
        , FHintShown(false)
        , FCursorInHint(false)
        , FFadeAnimation(AnimationType::Linear, FadeDuration, 0, 0)
    {
    }

    UIHintManager::~UIHintManager()
    {
        // Every handler should have unregistered, and ClearComponent should have run for each
        // style, before this point. Here leftovers are only reported and their references dropped.
        ASSERT_ERROR(FHintList.empty());
        for (unsigned int i = 0; i < HintStyle::Length; ++i)
        {
            ASSERT_ERROR(FHintComponentList[i] == nullptr);
            ASSERT_ERROR(FTextComponentList[i] == nullptr);
            FTextComponentList[i] = nullptr;
            FHintComponentList[i] = nullptr;
        }
    }

    UIComponent* UIHintManager::GetHintComponent(HintStyle::Type parType) const
    {
        // A style out of range yields null instead of indexing past the arrays.
        return parType < HintStyle::Length ? FHintComponentList[parType].Get() : nullptr;
    }

    UITextComponent* UIHintManager::GetTextComponent(HintStyle::Type parType) const
    {
        return parType < HintStyle::Length ? FTextComponentList[parType].Get() : nullptr;
    }

    // ---- boxes ----------------------------------------------------------------------

    void UIHintManager::InitComponent(HintStyle::Type parType, unsigned int parLayer)
    {
        if (!ASSERT_ERROR(parType < HintStyle::Length))
            return;
        ASSERT_ERROR(FHintComponentList[parType] == nullptr);
        ASSERT_ERROR(FTextComponentList[parType] == nullptr);
        // Only the Default style builds a box. Any other style in range is reported by the warning
        // below and by the two checks at the end.
        if (parType == HintStyle::Default)
        {
            // A box built again replaces the old one, its text first.
            FTextComponentList[parType] = nullptr;
            FHintComponentList[parType] = nullptr;

            UIFrameProperties boxProperties;
            boxProperties.FHorizontalFitToContent = true;
            boxProperties.FVerticalFitToContent = true;
            // The box fits both axes to the text child it holds.
            UIRectangle* const box = TRACKED_NEW UIRectangle(boxProperties, ColorRGBAf(0xFFFFFF88u));
            box->SetBorder(1, ColorRGBAf(0x000000FFu));

            TextProperties text;
            if (ASSERT_FATAL(FontManager::HasInstance()))
                text.FFont = FontProperties(FontManager::GetInstance()->GetFont("Arial", FontManager::Italic), 15,
                                            FontSize::Pixels);
            text.FColor = ColorRGBAu(0x000000FFu);
            text.FBorder = BorderProperties(0, ColorRGBAu(0x00000000u));
            ParagraphProperties paragraph;
            // The text is a justified paragraph with FMaxWidth 200 and a 5-pixel margin on each of
            // its four sides.
            paragraph.FMaxWidth = 200;
            paragraph.FPixelMargin = MyVector<std::uint32_t, 4>(5u, 5u, 5u, 5u);
            paragraph.FParagraphStyle = ParagraphStyle::Justify;
            UITextComponent* const textComponent = TRACKED_NEW UITextComponent(UIFrameProperties(), text, paragraph);
            box->AddComponent_AssertNotContained(textComponent);

            FHintComponentList[parType] = box;
            FTextComponentList[parType] = textComponent;
            // The box joins the manager's layer and is then deactivated. It stays hidden until
            // ShowRequestedHint activates it.
            if (ASSERT_FATAL(FUIManager != nullptr))
                FUIManager->AddComponent(parLayer, box);
            box->Deactivate();
        }
        else
        {
            ASSERT_WARNING(parType >= HintStyle::Length, "HintStyle not implemented.");
        }
        ASSERT_ERROR(FHintComponentList[parType] != nullptr);
        ASSERT_ERROR(FTextComponentList[parType] != nullptr);
    }

    void UIHintManager::ClearComponent(HintStyle::Type parType)
    {
        if (!ASSERT_FATAL(parType < HintStyle::Length))
            return;
        ASSERT_ERROR(FHintComponentList[parType] != nullptr);
        ASSERT_ERROR(FTextComponentList[parType] != nullptr);
        // The text reference is dropped before the box that holds it. Other styles are only
        // reported.
        if (parType == HintStyle::Default)
            FTextComponentList[parType] = nullptr;
        else
            ASSERT_WARNING(parType >= HintStyle::Length, "HintStyle not implemented.");
        ASSERT_ERROR(FTextComponentList[parType] == nullptr);
        ASSERT_ERROR(FHintComponentList[parType] != nullptr);
        FHintComponentList[parType] = nullptr;
    }

    // ---- registration -----------------------------------------------------------------

    void UIHintManager::RegisterHint(UIHintHandler* parHintHandler)
    {
        if (!ASSERT_FATAL(parHintHandler != nullptr))
            return;
        // This linear scan only detects a duplicate; after the report the handler is appended
        // again anyway.
        auto it = FHintList.begin();
        while (it != FHintList.end() && it->Get() != parHintHandler)
            ++it;
        // Listed twice, it would be tested twice; the first entry wins anyway.
        ASSERT_ERROR(it == FHintList.end());
        FHintList.push_back(safeptr<UIHintHandler>(parHintHandler));
    }

    void UIHintManager::UnRegisterHint(UIHintHandler* parHintHandler)
    {
        if (!ASSERT_FATAL(parHintHandler != nullptr))
            return;
        // Unregistering the requested hint first deactivates its box and resets the fade. This
        // leaves the manager no pointer to a handler that is going away.
        if (FRequestedHint == parHintHandler)
        {
            DeactivateCurrentHintIFN();
            FRequestedHint = nullptr;
        }
        auto it = FHintList.begin();
        while (it != FHintList.end() && it->Get() != parHintHandler)
            ++it;
        // An unknown handler is reported, and the list is left unchanged.
        if (!ASSERT_ERROR(it != FHintList.end()))
            return;
        FHintList.erase(it);
    }

    // ---- cursor and frame -----------------------------------------------------------

    void UIHintManager::VirtualOnCursorMoveEvent(float2 const& /*parPrevious*/, float2 const& parCurrent)
    {
        // The last position anchors the box in ShowRequestedHint.
        FLastCursorPosition = parCurrent;
        // While no hint is shown, every move restarts the rest timer and picks the first placed
        // handler under the cursor, in registration order. If none is under the cursor,
        // FRequestedHint keeps its old value, and FCursorInHint below becomes false.
        if (!FHintShown)
        {
            FRestTimer.Reset();
            // A component waiting to be placed again is under no cursor yet.
            for (safeptr<UIHintHandler> const& hint : FHintList)
            {
                if (hint->IsPlaced() && hint->GetBBox().IsPositionInBox(parCurrent))
                {
                    FRequestedHint = hint.Get();
                    break;
                }
            }
        }
        else if (ASSERT_FATAL(FRequestedHint != nullptr))
        {
            // The hint shown stays until its component has a box to leave.
            if (FRequestedHint->IsPlaced() && !FRequestedHint->GetBBox().IsPositionInBox(parCurrent))
                HideCurrentHintIFN();
        }
        // VirtualUpdate shows a hint only while this is true.
        FCursorInHint = FRequestedHint != nullptr && FRequestedHint->IsPlaced() &&
                        FRequestedHint->GetBBox().IsPositionInBox(parCurrent);
    }

    void UIHintManager::VirtualUpdate()
    {
        // A hint appears once the cursor has stayed over the requested component for at least
        // RestTime seconds, because every move resets the timer.
        if (!FHintShown && FRequestedHint != nullptr && FCursorInHint && FRestTimer.DiffInSec() >= RestTime)
            ShowRequestedHint();

        // A running fade needs the requested hint's box: without one it is
        // reported and the fade waits where it is.
        UIComponent* box = nullptr;
        if (FFadeAnimation.GetState() == AnimationState::Running)
        {
            if (!ASSERT_FATAL(FRequestedHint != nullptr))
                return;
            HintStyle::Type const style = FRequestedHint->GetProperties().style;
            if (!ASSERT_FATAL(FRequestedHint->GetProperties().style < HintStyle::Length) ||
                !ASSERT_FATAL(FHintComponentList[FRequestedHint->GetProperties().style] != nullptr))
                return;
            box = FHintComponentList[style].Get();
        }
        // The value callback applies the fade value as the box's transparency. When the fade ends
        // after a hide (FHintShown false), the box is deactivated; either way the animation is
        // reset for the next show.
        RunFade(
            FFadeAnimation, FadeStart::Wait, [box](float parValue) { box->SetTransparency(parValue); },
            [this] {
                if (!FHintShown)
                    DeactivateCurrentHintIFN();
                FFadeAnimation.Reset();
            });
    }

    void UIHintManager::ShowRequestedHint()
    {
        ASSERT_WARNING(!FHintShown);
        if (!ASSERT_FATAL(FRequestedHint != nullptr))
            return;
        ASSERT_ERROR(FLastCursorPosition != InvalidFloat2());
        HintProperties const& properties = FRequestedHint->GetProperties();
        if (!ASSERT_FATAL(properties.style < HintStyle::Length) ||
            !ASSERT_FATAL(FHintComponentList[properties.style] != nullptr))
            return;
        // The box is placed at the cursor, and anchor is its relative origin, so the anchor
        // decides which point of the box sits under the cursor.
        UIComponent* const box = FHintComponentList[properties.style].Get();
        UIFrameProperties frame = box->GetFrameProperties();
        frame.FAbsolutePosition = FLastCursorPosition;
        frame.FRelativeOrigin = properties.anchor;
        box->SetFrameProperties(frame);
        box->Activate();

        ASSERT_ERROR(FTextComponentList[properties.style] != nullptr);
        if (properties.style == HintStyle::Default && FTextComponentList[properties.style] != nullptr)
        {
            // The box fits its content, so new text needs its placement computed again.
            FTextComponentList[properties.style]->SetText(properties.text);
            box->InvalidatePlacement();
        }
        else
        {
            ASSERT_ERROR(false);
        }
        // Once FHintShown is set, cursor moves stop picking hints and only check whether the
        // cursor leaves the shown one.
        FFadeAnimation.Start();
        FHintShown = true;
    }

    void UIHintManager::HideCurrentHintIFN()
    {
        if (FRequestedHint == nullptr)
            return;
        ASSERT_WARNING(FHintShown);
        if (!ASSERT_FATAL(FRequestedHint->GetProperties().style < HintStyle::Length) ||
            !ASSERT_FATAL(FHintComponentList[FRequestedHint->GetProperties().style] != nullptr))
            return;
        // Leaving during the fade-in turns it around from the transparency
        // reached, so the box never jumps.
        TurnBack(FFadeAnimation, RewindAnimation::Mirror);
        // The box stays active while the fade reverses. VirtualUpdate deactivates it once the fade
        // has finished.
        FHintShown = false;
    }

    void UIHintManager::DeactivateCurrentHintIFN()
    {
        if (FRequestedHint == nullptr)
            return;
        HintProperties const& properties = FRequestedHint->GetProperties();
        if (!ASSERT_FATAL(properties.style < HintStyle::Length) ||
            !ASSERT_FATAL(FHintComponentList[properties.style] != nullptr))
            return;
        // Unlike HideCurrentHintIFN, this hides the box at once. It also resets any running or
        // stopped fade, so the next show starts from the beginning.
        FHintComponentList[properties.style]->Deactivate();
        if (FFadeAnimation.GetState() == AnimationState::Running ||
            FFadeAnimation.GetState() == AnimationState::Stopped)
            FFadeAnimation.Reset();
        FHintShown = false;
    }
} // namespace UI
} // namespace Global
