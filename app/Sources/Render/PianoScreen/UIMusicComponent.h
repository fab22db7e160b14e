// The music view of the music panel: the whole piece as falling notes over
// beat stripes, moved down by the play time so that a note reaches the
// view's bottom edge when it is played; the wheel over the view zooms the
// time scale.
//
// Render thread only, except GetSizeInBeats (any thread).
#pragma once

#include "app/Sources/Music/Music.h"
#include "app/Sources/Render/PianoScreen/UIMusicVAO.h"
#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/UserInterface/UIContainer.h"

#include <atomic>
#include <vector>

namespace Global
{
namespace UI
{
    class UIMusicComponent : public UIContainer, public AScrollListener
    {
    public:
        // parSizeInBeats: how many beats the view's height shows.
        UIMusicComponent(UIFrameProperties const& parFrame, float parSizeInBeats);
        ~UIMusicComponent() override;

        void SetMusic(std::vector<Music::PlayerState> const& parStates);
        void SetTempo(unsigned char parBeatsPerMinute);
        void SetSizeInBeats(float parSizeInBeats);
        // Any thread: the latest size set on the render thread.
        float GetSizeInBeats() const { return FSizeInBeats.load(std::memory_order_acquire); }
        // Seconds, negative during the lead-in.
        void SetTimer(float parSeconds) { FTimer = parSeconds; }
        // Moves the piece two view heights up, out of view.
        void StopMusic();

        float GetTimer() const { return FTimer; }
        unsigned char GetTempo() const { return FTempo; }
        UIMusicVAO const* GetVAO() const { return FVAO.Get(); }
        // "uVerticalOffset" for a view of parHeight pixels: pixels, downwards.
        float VerticalOffset(float parHeight) const;

    protected:
        void VirtualUpdatePlacement() override;
        void VirtualUpdateContent() override;
        void VirtualOnDraw(UIRenderContext const& parContext) override;
        void VirtualOnScrollEvent(ScrollEvent& parEvent) override;

    private:
        // Seconds shown by the view's height.
        float SecondsVisible() const;

        refptr<ShaderProgram> FShaderProgram;
        scopedptr<UIMusicVAO> FVAO;
        unsigned char FTempo;
        // Written on the render thread, read by the player on the update thread.
        std::atomic<float> FSizeInBeats;
        float FTimer;
        float FMusicDuration;
    };
} // namespace UI
} // namespace Global
