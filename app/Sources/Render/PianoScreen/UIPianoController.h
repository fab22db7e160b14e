// The piano panel of the piano screen: the drawn keyboard, its key effects,
// the background glow and the "Sustain" box. Every operation runs on the
// render thread.
#pragma once

#include "app/Sources/Music/Music.h"
#include "utility/Sources/SmartPointer.h"

#include <cstdint>

namespace Global
{
namespace UI
{
    class UIPianoController : public virtual SmartPointer
    {
    public:
        // Lights key parNoteId (0 to 87) in the colour of parNoteLabel, starts
        // its circle effect and adds the note (volume 0 to 1) to the glow.
        void PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel);
        // Releases the key, or keeps it lit until the pedal is released.
        void StopNote(uint8_t parNoteId);
        // Pedal down or up; releasing it releases the keys it kept.
        void SetSustain(bool parSustain);
    };
} // namespace UI
} // namespace Global
