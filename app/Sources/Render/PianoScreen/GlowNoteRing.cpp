// The glow's ring of note slots.
#include "app/Sources/Render/PianoScreen/GlowNoteRing.h"

namespace Global
{
namespace UI
{
    // FNextSlot starts at 0, so the first note lands in slot 0 and the 33rd note played overwrites
    // it.
    GlowNoteRing::GlowNoteRing()
        : FNextSlot(0)
    {
        // Every key starts as FreeSlot, so StopNote finds nothing to close until a note has been
        // played.
        FNoteKeys.fill(FreeSlot);
        FNoteStarts.fill(0.f);
        FNoteXs.fill(0.f);
        FNoteVolumes.fill(0.f);
    }

    float GlowNoteRing::PlaceOf(uint8_t parKey)
    {
        // For example, key 60 gives 60 x 3.5 + 10 = 220.
        return static_cast<float>(parKey) * 3.5f + 10.f;
    }

    void GlowNoteRing::PlayNote(uint8_t parKey, float parVolume, float parNow, SlotWriter const& parWrite)
    {
        // A struck key that is still open is closed first, so the same key does not end up with
        // two open slots.
        StopNote(parKey, parNow, parWrite);

        unsigned const slot = FNextSlot;
        FNoteKeys[slot] = parKey;
        FNoteStarts[slot] = parNow;
        FNoteXs[slot] = PlaceOf(parKey);
        FNoteVolumes[slot] = parVolume;
        // The order is start, place, volume, stop, and a stop of -1 marks the note as still
        // sounding.
        float const values[4] = {parNow, FNoteXs[slot], parVolume, -1.f};
        parWrite(slot, values);

        // Wraps from 31 back to 0.
        FNextSlot = static_cast<uint8_t>(slot + 1 == NbSlots ? 0 : slot + 1);
    }

    void GlowNoteRing::StopNote(uint8_t parKey, float parNow, SlotWriter const& parWrite)
    {
        // 255 marks free slots: it is nobody's key.
        if (parKey == FreeSlot)
            return;
        // Every slot is checked, and each open slot of the key keeps its start, place and volume
        // while it gets the stop time.
        for (unsigned slot = 0; slot < NbSlots; ++slot)
        {
            if (FNoteKeys[slot] != parKey)
                continue;
            float const values[4] = {FNoteStarts[slot], FNoteXs[slot], FNoteVolumes[slot], parNow};
            parWrite(slot, values);
            // Only the key is cleared; the uniform keeps the closed note's values, and a second
            // stop of this key writes nothing.
            FNoteKeys[slot] = FreeSlot;
        }
    }
} // namespace UI
} // namespace Global
