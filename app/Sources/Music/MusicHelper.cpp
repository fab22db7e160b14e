// The 88-key piano: key kinds, white-key positions, note names and label colours.
#include "app/Sources/Music/MusicHelper.h"

#include "utility/Sources/Assert.h"

#include <array>

namespace Global
{
namespace Music
{
    namespace
    {
        // Position of each pitch class among the seven white keys of an octave.
        constexpr std::array<unsigned char, 12> kWhitePosInOctave = {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
        // Pitch class of each of the seven white keys of an octave (A B C D E F G).
        constexpr std::array<unsigned char, 7> kWhiteKeyOffset = {0, 2, 3, 5, 7, 8, 10};

        std::array<std::string, 12> const& NoteNames()
        {
            // Built once on first use; the initialisation is thread-safe.
            static std::array<std::string, 12> const note_names = {"A",  "A#", "B", "C",  "C#", "D",
                                                                   "D#", "E",  "F", "F#", "G",  "G#"};
            return note_names;
        }
    } // namespace

    bool IsBlackKey(unsigned char parKey)
    {
        ASSERT_WARNING(parKey < 88);
        unsigned char const pitchClass = parKey % 12;
        return pitchClass == 1 || pitchClass == 4 || pitchClass == 6 || pitchClass == 9 || pitchClass == 11;
    }

    bool IsWhiteKey(unsigned char parKey)
    {
        return !IsBlackKey(parKey);
    }

    unsigned char GetPosInWhiteKey(unsigned char parKey)
    {
        return static_cast<unsigned char>(7 * (parKey / 12) + kWhitePosInOctave[parKey % 12]);
    }

    unsigned char GetKeyFromWhitePos(unsigned char parPos)
    {
        return static_cast<unsigned char>(12 * (parPos / 7) + kWhiteKeyOffset[parPos % 7]);
    }

    std::string NoteIdToString(unsigned int parId)
    {
        return NoteNames()[parId % 12] + std::to_string((parId + 9) / 12 + 1);
    }

    std::string PitchClassName(int parPitch)
    {
        return NoteNames()[static_cast<std::size_t>(((parPitch % 12) + 12) % 12)];
    }

    ColorHSL GetColorFromLabel(NoteLabel::Type parLabel)
    {
        switch (parLabel)
        {
        case NoteLabel::Default:
            return ColorHSL(0, 1.0f, 0.5f);
        case NoteLabel::Melody:
            return ColorHSL(165, 1.0f, 0.6f);
        case NoteLabel::Bass:
            return ColorHSL(270, 1.0f, 0.5f);
        case NoteLabel::SubMelody:
            return ColorHSL(200, 1.0f, 0.6f);
        }
        ASSERT_ERROR(false);
        return ColorHSL(0, 0.0f, 0.5f);
    }
} // namespace Music
} // namespace Global
