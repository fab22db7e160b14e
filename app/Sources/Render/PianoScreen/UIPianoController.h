// The piano panel of the piano screen: the drawn keyboard with the background
// glow over it and the "Sustain" box at its lower right corner, plus the key
// circle effects (kept hidden in a background layer). The piano instrument
// reports every note on, note off and pedal change here, through its
// render-thread notices; note offs wait on a stack while the pedal is down.
//
// Render thread only, except SetClavina (see there).
#pragma once

#include "app/Sources/Audio/IPianoPanel.h"
#include "app/Sources/Music/Music.h"
#include "app/Sources/Render/PianoScreen/SustainPedal.h"
#include "graphics/Sources/Animation.h"
#include "graphics/Sources/UserInterface/UIContainer.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "utility/Sources/SmartPointer.h"

#include <cstdint>

namespace Global
{
class Clavina;

namespace UI
{
    class MusicBackgroundComponent;
    class PianoKeyCircleEffects;
    class UIManager;
    class UIPianoComponent;
    class UIRectangle;
    class UITextComponent;

    class UIPianoController : public UIController, public UIContainer, public IAnimated, public IPianoPanel
    {
    public:
        // Builds the keyboard, the glow, the circles and the "Sustain" box.
        // The OpenGL context must be current.
        UIPianoController(UIManager* parUIManager, UIFrameProperties const& parProperties);
        ~UIPianoController() override;

        // From the instrument's notices.
        void PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel) override;
        void StopNote(uint8_t parNoteId) override;
        void SetSustain(bool parSustain) override;

        // The instrument for mouse play, or null. Called by the piano screen's
        // load and unload steps, on either thread while the render loop is
        // paused.
        void SetClavina(Clavina* parClavina);

        // The keyboard slides out and the glow fades out over 1 s.
        void StartUnloadAnimation();
        bool HasStopped() const override;

        // For the piano screen and the tests.
        UIPianoComponent* GetPianoComponent() const { return FPianoComponent.Get(); }
        PianoKeyCircleEffects* GetPianoEffects() const { return FPianoEffects.Get(); }
        MusicBackgroundComponent* GetMusicBackground() const { return FMusicBackground.Get(); }
        UIRectangle* GetSustainRectangle() const { return FSustainRectangle.Get(); }
        bool IsSustainDown() const { return FPedal.IsDown(); }

    protected:
        void VirtualUpdate() override;

    private:
        // The note off on every part that is there.
        void ReleaseNote(uint8_t parNoteId);

        scopedptr<UIPianoComponent> FPianoComponent;
        scopedptr<PianoKeyCircleEffects> FPianoEffects;
        scopedptr<MusicBackgroundComponent> FMusicBackground;
        scopedptr<UIRectangle> FSustainRectangle;
        scopedptr<UITextComponent> FSustainText;
        SustainPedal FPedal;
        Animation FAnimation;
        // The keyboard's slide, which runs after this panel in a frame and is
        // passed on to the glow, has written over the glow since the fade's
        // last value: the next update puts the fade's value back.
        bool FGlowOverwritten;
    };
} // namespace UI
} // namespace Global
