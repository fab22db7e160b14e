// The background glow over the keyboard: the last 32 note ons, each one
// element of the uniform array "uNotesAll" of the program
// "clavina"/"musicBackground", which draws the glow from one point carrying
// the component's box. Render thread only.
#pragma once

#include "app/Sources/Music/Music.h"
#include "app/Sources/Render/PianoScreen/GlowNoteRing.h"
#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/ColorHelper.h"
#include "graphics/Sources/UserInterface/UIComponent.h"
#include "graphics/Sources/VAO.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Timer.h"

#include <cstdint>

namespace Global
{
class ShaderProgram;

// One point, "bbox" at location 0: (left, top, right, bottom) of the box in
// UI units, each divided by 2560 (the UI space's width, on both axes).
class MusicBackgroundVAO : public VAO
{
public:
    MusicBackgroundVAO(unsigned int parProgramID, BoundingBox const& parBox);
    ~MusicBackgroundVAO() override;

    void Render() const override;
    void SetBBox(BoundingBox const& parBox);
    BoundingBox const& GetBBox() const { return FBox; }

    // The four floats of "bbox" for a box.
    static void BoxValues(BoundingBox const& parBox, float (&parout)[4]);

protected:
    void VirtualInitVAO() override;

private:
    BoundingBox FBox;
    unsigned int FBoxVBO;
};

namespace UI
{
    class MusicBackgroundComponent : public UIComponent
    {
    public:
        // The OpenGL context must be current.
        MusicBackgroundComponent(UIFrameProperties const& parProperties, ColorRGBAf const& parColor);
        ~MusicBackgroundComponent() override;

        // Opens the next slot of the ring (the label is not used).
        void PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel);
        // Closes the key's slots.
        void StopNote(uint8_t parNoteId);
        void SetColor(ColorRGBAf const& parColor) { FColor = parColor; }

        ColorRGBAf const& GetColor() const { return FColor; }
        GlowNoteRing const& GetRing() const { return FRing; }

    protected:
        void VirtualUpdatePlacement() override;
        void VirtualUpdateContent() override;
        void VirtualOnDraw(UIRenderContext const& parContext) override;

    private:
        // Writes one element of "uNotesAll" (the program is made current).
        void WriteSlot(unsigned parSlot, float const (&parValues)[4]) const;

        refptr<ShaderProgram> FShaderProgram;
        scopedptr<MusicBackgroundVAO> FVAO;
        ColorRGBAf FColor;
        Timer FTimer;
        GlowNoteRing FRing;
    };
} // namespace UI
} // namespace Global
