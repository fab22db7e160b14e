// The drawn 88-key keyboard of the piano panel: one point per key drawn by
// the program "clavina"/"piano", keys lit while their note sounds, a slide in
// and out, and the left mouse button playing the piano instrument.
//
// Mouse notes go to the update thread as PlayNoteSynchronisationItem; the
// key lights only when the instrument's own note notice comes back through
// the panel. Render thread only, except SetClavina (see there).
#pragma once

#include "app/Sources/Music/Music.h"
#include "graphics/Sources/Animation.h"
#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/UserInterface/UIContainer.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Timer.h"

#include <cstdint>

namespace Global
{
class Clavina;
class ShaderProgram;
class UIPianoVAO;

namespace UI
{
    class PianoKeyCircleEffects;
    class UIManager;

    class UIPianoComponent : public UIContainer,
                             public UIController,
                             public AMouseButtonListener,
                             public ACursorMoveListener
    {
    public:
        // Mouse notes are played at this volume, with label 0.
        static constexpr float MouseVolume = 0.5f;
        // How far below its place the keyboard starts its slide (UI units).
        static constexpr float SlideDistance = 100.f;

        // Listens to the mouse on input layer 1; invisible until it slides in.
        UIPianoComponent(UIManager* parUIManager, UIFrameProperties const& parProperties);
        ~UIPianoComponent() override;

        void PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel);
        void StopNote(uint8_t parNoteId);

        // The instrument that mouse notes go to; null ignores the mouse.
        // Called by the piano screen's load and unload steps, on either thread
        // while the render loop is paused. Detaching first stops the note the
        // mouse holds, so that none is left held in the instrument.
        void SetClavina(Clavina* parClavina);
        void SetPianoEffects(PianoKeyCircleEffects* parPianoEffects);

        void StartUnloadAnimation();
        bool HasStopped() const;

        // The key under a position in UI units, 255 for none.
        uint8_t GetNoteFromPosition(float2 const& parPosition) const;

        // For tests and the panel: the key vertex arrays, the key the mouse
        // holds (255 for none).
        UIPianoVAO const* GetVAO() const { return FVAO.Get(); }
        uint8_t GetMouseNote() const { return FMouseNote; }

    protected:
        void VirtualUpdatePlacement() override;
        void VirtualUpdateContent() override;
        void VirtualOnDraw(UIRenderContext const& parContext) override;
        void VirtualUpdate() override;
        void VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction) override;
        void VirtualOnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent) override;

    private:
        void EnableMouse();
        void DisableMouse();
        // Posts a mouse note (volume 0 stops it).
        void PostNote(uint8_t parNoteId, float parVolume) const;
        // Stops the note the mouse holds, if any.
        void ReleaseMouseNote();

        Animation FAnimation;
        refptr<ShaderProgram> FShaderProgram;
        scopedptr<UIPianoVAO> FVAO;
        Timer FTimer;
        // Written by SetClavina while the render loop is paused, read by the
        // input handlers on the render thread.
        safeptr<Clavina> FClavina;
        uint8_t FMouseNote;
        bool FMousePressed;
        safeptr<PianoKeyCircleEffects> FPianoEffects;
        // Where the placement put the keyboard, before the slide moves it.
        float2 FPlacedPosition;
    };
} // namespace UI
} // namespace Global
