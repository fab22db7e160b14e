// The keyboard's vertex arrays: one point per key, drawn with one indexed
// draw in PianoKeyboard::DrawOrder (white keys, then black keys over them).
//
// Attributes (floats, one vertex per key): "position" at 0 (x, y, width,
// height of the key, window pixels, y down), "blackPosition" at 1 (the
// notches, see PianoKeyboardLayout.h), "color" at 2 (base colour) and
// "pcolor" at 3 (pressed colour, and in its fourth component the strike time
// in microseconds of the view's timer; all zero while the key is up).
// Render thread only.
#pragma once

#include "app/Sources/Music/Music.h"
#include "app/Sources/Render/PianoScreen/PianoKeyboardLayout.h"
#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/VAO.h"

#include <array>
#include <cstdint>

namespace Global
{
class UIPianoVAO : public VAO
{
public:
    // parBox in window pixels.
    UIPianoVAO(unsigned int parProgramID, BoundingBox const& parBox);
    ~UIPianoVAO() override;

    void Render() const override;

    // Rewrites the rectangles and notches for a box in window pixels.
    void SetBBox(BoundingBox const& parBox);
    BoundingBox const& GetBBox() const { return FBox; }

    // Lights the key; parStartTime in microseconds of the view's timer.
    void PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel, uint64_t parStartTime);
    void StopNote(uint8_t parNoteId);

    // The four "pcolor" floats of a key (zero while it is up).
    std::array<float, 4> GetPressedColor(uint8_t parNoteId) const;

protected:
    // Also runs for a new OpenGL context: every key is shown up again.
    void VirtualInitVAO() override;

private:
    void UploadPressedColors() const;

    BoundingBox FBox;
    std::array<float, PianoKeyboard::NbKeys * 3> FKeyColors;
    std::array<float, PianoKeyboard::NbKeys * 4> FPressedColors;
    unsigned int FEBO;
    unsigned int FPositionVBO;
    unsigned int FBlackPositionVBO;
    unsigned int FColorVBO;
    unsigned int FPressedColorVBO;
};
} // namespace Global
