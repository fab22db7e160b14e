// The 88-key piano: black and white keys, white-key positions, note names of
// key ids (A1 to C9) and the colours of note labels.
//
// Key id 0 is the lowest A; key id k is k semitones above it, so its pitch
// class is k mod 12 counted from A.
#pragma once

#include "app/Sources/Music/Music.h"
#include "graphics/Sources/ColorHelper.h"

#include <string>

namespace Global
{
namespace Music
{
    // A#, C#, D#, F# and G#. A key above 87 is reported and still answered.
    bool IsBlackKey(unsigned char parKey);
    bool IsWhiteKey(unsigned char parKey);

    // Index among the white keys from key 0 (0 to 51); a black key gives the
    // white key just below it.
    unsigned char GetPosInWhiteKey(unsigned char parKey);
    // Key id of the white key with that index.
    unsigned char GetKeyFromWhitePos(unsigned char parPos);

    // Note name and octave number: 0 gives "A1", 3 "C2", 87 "C9".
    // The octave number changes at each C. Safe to call from any thread.
    std::string NoteIdToString(unsigned int parId);

    // Bare note name ("A" to "G#") of a pitch class; any int is reduced
    // modulo 12 first, so -1 names G#.
    std::string PitchClassName(int parPitch);

    ColorHSL GetColorFromLabel(NoteLabel::Type parLabel);
} // namespace Music
} // namespace Global
