// The piano panel: its tree, the notes and the pedal, the glow's fade.
#include "app/Sources/Render/PianoScreen/UIPianoController.h"

#include "app/Sources/Render/PianoScreen/MusicBackgroundComponent.h"
#include "app/Sources/Render/PianoScreen/PianoKeyCircleEffects.h"
#include "app/Sources/Render/PianoScreen/UIPianoComponent.h"
#include "app/Sources/Utility/UILayers.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    namespace
    {
        // Colours of the "Sustain" box: SustainUp while the pedal is up (also its colour at
        // construction), SustainDown while it is down, both applied in SetSustain.
        constexpr unsigned int SustainUp = 0x888888FF;
        constexpr unsigned int SustainDown = 0x00AA55FF;

        // Only the keyboard's size is fixed here, in UI units; where it sits comes from the frame
        // defaults, and its own slide then moves it from that placed position.
        UIFrameProperties KeyboardFrame()
        {
            UIFrameProperties frame;
            frame.FAbsoluteSize = float2(1900.f, 160.f);
            return frame;
        }

        // Fills its father entirely; the glow is added under the keyboard, so it covers exactly
        // the keyboard's box and follows its slide.
        UIFrameProperties WholeFather()
        {
            UIFrameProperties frame;
            frame.FRelativeSize = float2(1.f, 1.f);
            return frame;
        }

        // At the origin and filling its father; the effects are added straight to the UI manager's
        // back layer, not under this panel, so this frame is taken relative to that layer.
        UIFrameProperties EffectsFrame()
        {
            UIFrameProperties frame;
            frame.FAbsolutePosition = float2(0.f, 0.f);
            frame.FRelativeSize = float2(1.f, 1.f);
            return frame;
        }

        // Just right of the keyboard's lower right corner, sized to its text.
        UIFrameProperties SustainFrame()
        {
            UIFrameProperties frame;
            frame.FRelativePosition = float2(1.f, 1.f);
            frame.FPixelPosition = float2(2.f, 0.f);
            frame.FRelativeOrigin = float2(0.f, 1.f);
            frame.FHorizontalFitToContent = true;
            frame.FVerticalFitToContent = true;
            return frame;
        }

        // Centred at the top of the box.
        UIFrameProperties SustainTextFrame()
        {
            UIFrameProperties frame;
            frame.FRelativePosition = float2(0.5f, 0.f);
            frame.FRelativeOrigin = float2(0.5f, 0.f);
            return frame;
        }

        // "Sustain" in white Arial of 13 pixels, centred, 5 pixels of margin.
        UITextComponent* MakeSustainText()
        {
            // With no font manager the text is not built and null is returned; the constructor
            // checks for null and then builds the box without text.
            if (!ASSERT_FATAL(FontManager::HasInstance()))
                return nullptr;
            TextProperties text;
            text.FText = L"Sustain";
            text.FFont = FontProperties(FontManager::GetInstance()->GetFont("Arial", 0), 13, FontSize::Pixels);
            text.FColor = ColorRGBAu(0xFFFFFFFFu);
            text.FKerning = true;
            ParagraphProperties paragraph;
            paragraph.FParagraphStyle = ParagraphStyle::Center;
            paragraph.FPixelMargin = MyVector<uint32_t, 4>(5u, 5u, 5u, 5u);
            return TRACKED_NEW UITextComponent(SustainTextFrame(), text, paragraph);
        }
    } // namespace

    UIPianoController::UIPianoController(UIManager* parUIManager, UIFrameProperties const& parProperties)
        : UIController(parUIManager)
        , UIContainer(parProperties)
        , FAnimation(AnimationType::Linear, 1000000, 0, 0)
        , FGlowOverwritten(false)
    {
        // The glow is built with one colour and then given another through SetColor before it is
        // added under the keyboard.
        FMusicBackground = TRACKED_NEW MusicBackgroundComponent(WholeFather(), ColorRGBAf(0x0000FF55u));
        FMusicBackground->SetColor(ColorRGBAf(0x0000FF1Au));

        FPianoComponent = TRACKED_NEW UIPianoComponent(parUIManager, KeyboardFrame());

        // The circle effects live in the UI manager's back layer, outside this panel's tree, and
        // are hidden right away; the keyboard only receives a pointer to them, while this panel's
        // scopedptr holds them and releases them last in the destructor.
        FPianoEffects = TRACKED_NEW PianoKeyCircleEffects(EffectsFrame(), 200.f, 0.1f, 0);
        if (ASSERT_FATAL(parUIManager != nullptr))
            parUIManager->AddComponent(UILayer::Back, FPianoEffects.Get());
        FPianoEffects->HideFromUI();
        FPianoComponent->SetPianoEffects(FPianoEffects.Get());

        // The box is added under the keyboard, so SustainFrame's relative position (1, 1) is the
        // keyboard's lower right corner, and the pixel offset puts the box 2 pixels to its right.
        FSustainRectangle = TRACKED_NEW UIRectangle(SustainFrame(), ColorRGBAf(SustainUp));
        FSustainRectangle->SetBorder(1, ColorRGBAf(0x00000088u));
        FSustainText = MakeSustainText();
        if (FSustainText != nullptr)
            FSustainRectangle->AddComponent_AssertNotContained(FSustainText.Get());

        // The glow and the box both hang under the keyboard, so they move with its slide; the
        // keyboard ends up as the panel's only direct child.
        FPianoComponent->AddComponent_AssertNotContained(FMusicBackground.Get());
        FPianoComponent->AddComponent_AssertNotContained(FSustainRectangle.Get());
        AddComponent_AssertNotContained(FPianoComponent.Get());
    }

    UIPianoController::~UIPianoController()
    {
        // Each part is released before the component it was added to: the text before the box, the
        // box and the glow before the keyboard, and the effects after the keyboard that points to
        // them.
        FSustainText = nullptr;
        FSustainRectangle = nullptr;
        FMusicBackground = nullptr;
        FPianoComponent = nullptr;
        FPianoEffects = nullptr;
    }

    // ---- notes and pedal -------------------------------------------------------

    void UIPianoController::PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel)
    {
        // A note on reaches every part that exists at once; the pedal only matters for note offs.
        if (FPianoComponent != nullptr)
            FPianoComponent->PlayNote(parNoteId, parVolume, parNoteLabel);
        if (FPianoEffects != nullptr)
            FPianoEffects->PlayNote(parNoteId, parVolume, parNoteLabel);
        if (FMusicBackground != nullptr)
            FMusicBackground->PlayNote(parNoteId, parVolume, parNoteLabel);
    }

    void UIPianoController::StopNote(uint8_t parNoteId)
    {
        // If the pedal takes the note off to hold it, the key stays lit and nothing changes on
        // screen yet; otherwise the note is released on every part right now.
        if (!FPedal.HoldNoteOff(parNoteId))
            ReleaseNote(parNoteId);
    }

    void UIPianoController::ReleaseNote(uint8_t parNoteId)
    {
        if (FPianoComponent != nullptr)
            FPianoComponent->StopNote(parNoteId);
        if (FPianoEffects != nullptr)
            FPianoEffects->StopNote(parNoteId);
        if (FMusicBackground != nullptr)
            FMusicBackground->StopNote(parNoteId);
    }

    void UIPianoController::SetSustain(bool parSustain)
    {
        // The pedal gets ReleaseNote as its callback for the notes it lets go, so held note offs
        // reach the parts the same way direct ones do; the pedal is updated even when the box is
        // missing, only the colour change is skipped.
        FPedal.SetSustain(parSustain, [this](uint8_t parKey) { ReleaseNote(parKey); });
        if (!ASSERT_FATAL(FSustainRectangle != nullptr))
            return;
        FSustainRectangle->SetColor(ColorRGBAf(parSustain ? SustainDown : SustainUp));
    }

    void UIPianoController::SetClavina(Clavina* parClavina)
    {
        // Only forwarded: the keyboard is the part that sends mouse notes to the instrument.
        if (ASSERT_FATAL(FPianoComponent != nullptr))
            FPianoComponent->SetClavina(parClavina);
    }

    // ---- glow fade and exit --------------------------------------------------------

    void UIPianoController::VirtualUpdate()
    {
        // Circles are tidied every frame, before the fade writes its value.
        if (FPianoEffects != nullptr)
            FPianoEffects->CleanNoteList();
        // The first callback writes each new value of the fade to the glow's transparency; the
        // second runs once the fade ends.
        RunFade(
            FAnimation, FadeStart::Now,
            [this](float parValue) {
                if (FMusicBackground != nullptr)
                    FMusicBackground->SetTransparency(parValue);
            },
            [this] {
                // A late frame can end the fade and the slide at once: the slide's
                // last value, written after the fade's, must not stay on the glow.
                if (FGlowOverwritten && FMusicBackground != nullptr)
                    FMusicBackground->SetTransparency(FAnimation.GetValue());
            });
        // The keyboard updates after this panel: while its slide has not
        // stopped, it writes over the glow in this frame.
        FGlowOverwritten = FPianoComponent != nullptr && !FPianoComponent->HasStopped();
    }

    void UIPianoController::StartUnloadAnimation()
    {
        if (!ASSERT_FATAL(FPianoComponent != nullptr))
            return;
        // The keyboard's slide out and the glow's fade are started together; TurnBack reverses the
        // fade so the glow fades out while the keyboard leaves.
        FPianoComponent->StartUnloadAnimation();
        TurnBack(FAnimation, RewindAnimation::Mirror);
    }

    bool UIPianoController::HasStopped() const
    {
        // Without a keyboard the panel counts as stopped, so whatever waits on HasStopped does not
        // wait forever.
        if (!ASSERT_FATAL(FPianoComponent != nullptr))
            return true;
        // Stopped only once the slide and the fade have both ended and no slide value is left on
        // the glow; a set FGlowOverwritten means one more update must still put the fade's last
        // value back.
        return FPianoComponent->HasStopped() && FAnimation.GetState() == AnimationState::Stopped && !FGlowOverwritten;
    }
} // namespace UI
} // namespace Global
