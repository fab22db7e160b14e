// The key circles: one coloured point per strike, placed over the key,
// as opaque as the note is loud, with its start and stop times, animated by
// the program "clavina"/"circleEffects" and dropped 5 s after the release.
//
// The piano panel keeps this component hidden: the circles are listed and
// uploaded every frame but not drawn. Render thread only.
#pragma once

#include "app/Sources/Music/Music.h"
#include "app/Sources/Render/PianoScreen/KeyCircleList.h"
#include "graphics/Sources/UserInterface/UIComponent.h"
#include "graphics/Sources/VAO.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Timer.h"

#include <cstdint>
#include <functional>

namespace Global
{
class ShaderProgram;

// The circles' vertex array: "position" (2 floats, UI units) at 0, "color"
// (4) at 1, "time" (start and stop, microseconds as floats) at 2, "size" (1,
// UI units) at 3; one point per circle.
class PianoKeyCircleEffectsVAO : public VAO
{
public:
    explicit PianoKeyCircleEffectsVAO(unsigned int parProgramID);
    ~PianoKeyCircleEffectsVAO() override;

    void Render() const override;

    void AddNote(float2 const& parPosition, ColorRGBAf const& parColor, uint64_t parTimeStart, float parSize);
    void StopNote(uint32_t parID, uint64_t parTime);
    void RemoveNote(uint32_t parID);
    // Uploads what the changes since the last upload need.
    void UpdateIFN();

    UI::CircleArrays& GetArrays() { return FArrays; }
    UI::CircleArrays const& GetArrays() const { return FArrays; }

protected:
    // Also runs for a new OpenGL context: the next update uploads everything.
    void VirtualInitVAO() override;

private:
    UI::CircleArrays FArrays;
    unsigned int FPositionVBO;
    unsigned int FColorVBO;
    unsigned int FTimeVBO;
    unsigned int FSizeVBO;
};

namespace UI
{
    class PianoKeyCircleEffects : public UIComponent
    {
    public:
        // Microseconds since the component was made.
        using Clock = std::function<uint64_t()>;

        // parMaxCircleNb 0: no limit. The OpenGL context must be current.
        PianoKeyCircleEffects(UIFrameProperties const& parProperties, float parSpeed, float parAlphaSpeed,
                              uint32_t parMaxCircleNb);
        ~PianoKeyCircleEffects() override;

        void PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel);
        // Releases the key's oldest held circle.
        void StopNote(uint8_t parNoteId);
        // Drops the circles beyond the limit and those released over 5 s ago.
        void CleanNoteList();
        // The keyboard's box (UI units); later circles are placed from it.
        void SetPianoBBox(BoundingBox const& parBox);

        // Tests replace the timer with their own clock.
        void SetClock(Clock parClock) { FClock = std::move(parClock); }
        std::vector<NoteInfos> const& GetNoteList() const { return FList.GetNoteList(); }
        PianoKeyCircleEffectsVAO const* GetVAO() const { return FVAO.Get(); }

    protected:
        void VirtualUpdatePlacement() override;
        void VirtualUpdateContent() override;
        void VirtualOnDraw(UIRenderContext const& parContext) override;

    private:
        uint64_t Now() const;

        refptr<ShaderProgram> FShaderProgram;
        scopedptr<PianoKeyCircleEffectsVAO> FVAO;
        // Works on FVAO's arrays, or on FSpareArrays when there is no VAO.
        CircleArrays FSpareArrays;
        KeyCircleList FList;
        Timer FTimer;
        Clock FClock;
        float FSpeed;
        float FAlphaSpeed;
    };
} // namespace UI
} // namespace Global
