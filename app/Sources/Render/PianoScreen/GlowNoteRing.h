// The background glow's memory of the last 32 note ons, without OpenGL: a
// ring of slots, each mirrored by one vec4 element of the glow's uniform
// array (start seconds, place value, volume, stop seconds or -1 while the
// note sounds).
//
// The ring always takes its next slot, open or not: the oldest note is
// overwritten, and a key overwritten this way can no longer be closed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace Global
{
namespace UI
{
    class GlowNoteRing
    {
    public:
        static constexpr unsigned NbSlots = 32;
        static constexpr uint8_t FreeSlot = 255;

        // Receives a slot index and its four new uniform values.
        using SlotWriter = std::function<void(unsigned parSlot, float const (&parValues)[4])>;

        GlowNoteRing();

        // Closes the key's open slot (stop time parNow), then opens the next
        // slot of the ring with the note. Times are seconds.
        void PlayNote(uint8_t parKey, float parVolume, float parNow, SlotWriter const& parWrite);
        // Closes every open slot of the key; a key without one changes nothing.
        void StopNote(uint8_t parKey, float parNow, SlotWriter const& parWrite);

        // Place value of a key: key x 3.5 + 10.
        static float PlaceOf(uint8_t parKey);

        uint8_t GetNextSlot() const { return FNextSlot; }
        uint8_t GetKey(unsigned parSlot) const { return FNoteKeys[parSlot]; }

    private:
        std::array<uint8_t, NbSlots> FNoteKeys;
        std::array<float, NbSlots> FNoteStarts;
        std::array<float, NbSlots> FNoteXs;
        std::array<float, NbSlots> FNoteVolumes;
        uint8_t FNextSlot;
    };
} // namespace UI
} // namespace Global
