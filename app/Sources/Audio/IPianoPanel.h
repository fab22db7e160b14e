// What the piano instrument tells the piano panel of the piano screen: every
// note on, note off and pedal change it makes. The panel implements it; tests
// and benchmarks use recording or empty stand-ins.
//
// Every operation runs on the render thread: the instrument never calls them
// itself, it posts a PianoSynchronisationItemToRender that does.
#pragma once

#include "app/Sources/Music/Music.h"
#include "utility/Sources/SmartPointer.h"

#include <cstdint>

namespace Global
{
class IPianoPanel : public virtual SmartPointer
{
public:
    ~IPianoPanel() override = default;

    // Lights key parNoteId (0 to 87) in the colour of parNoteLabel and adds
    // the note (volume 0 to 1) to the key effects.
    virtual void PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel) = 0;
    // Releases the key, or keeps it lit until the pedal is released.
    virtual void StopNote(uint8_t parNoteId) = 0;
    // Pedal down or up; releasing it releases the keys it kept.
    virtual void SetSustain(bool parSustain) = 0;
};
} // namespace Global
