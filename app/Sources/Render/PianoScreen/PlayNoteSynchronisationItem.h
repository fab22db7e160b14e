// A note played with the mouse on the drawn keyboard, carried to the update
// thread: plays the note on the piano instrument, or stops it when the
// volume is exactly 0. Posting it is constructing it (and Post, off the
// update thread); the creator keeps no pointer to it.
#pragma once

#include "app/Sources/Music/Music.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/SynchronisationItem.h"

#include <cstdint>

namespace Global
{
class Clavina;

namespace UI
{
    class PlayNoteSynchronisationItem : public ISynchronisationItemToUpdate
    {
    public:
        // parNoteId 0 to 87; parVolume 0 stops the note.
        PlayNoteSynchronisationItem(Clavina* parClavina, uint8_t parNoteId, float parVolume,
                                    Music::NoteLabel::Type parLabel);
        ~PlayNoteSynchronisationItem() override;

        // Update thread.
        void VirtualExecute() override;

    private:
        safeptr<Clavina> FClavina;
        uint8_t FNoteID;
        float FVolume;
        Music::NoteLabel::Type FLabel;
    };
} // namespace UI
} // namespace Global
