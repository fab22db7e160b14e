// The piano panel's side of the sustain pedal: while it is down, note offs
// are kept on a stack, and releasing it gives them back last kept first.
// Render thread only.
#pragma once

#include <cstdint>
#include <stack>

namespace Global
{
namespace UI
{
    class SustainPedal
    {
    public:
        bool IsDown() const { return FSustain; }

        // Pedal down: keeps the key and returns true. Pedal up: false, the
        // caller releases the key at once.
        bool HoldNoteOff(uint8_t parKey)
        {
            if (!FSustain)
                return false;
            FHeldNotes.push(parKey);
            return true;
        }

        // Pedal down or up (also when unchanged). Lifting it calls
        // parRelease(key) for every kept key, the last kept first.
        template <class Release>
        void SetSustain(bool parSustain, Release&& parRelease)
        {
            if (FSustain && !parSustain)
            {
                while (!FHeldNotes.empty())
                {
                    uint8_t const key = FHeldNotes.top();
                    parRelease(key);
                    FHeldNotes.pop();
                }
            }
            FSustain = parSustain;
        }

        std::size_t GetHeldCount() const { return FHeldNotes.size(); }

    private:
        bool FSustain = false;
        std::stack<uint8_t> FHeldNotes; // last kept on top
    };
} // namespace UI
} // namespace Global
