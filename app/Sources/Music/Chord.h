// Scale degrees, chords and the two modes, with the free functions that turn
// degrees into pitches and octaves.
//
// Pitches are semitones counted from A (pitch 0 is A, 3 is C) as unsigned
// 8-bit values that wrap modulo 256; pitch p in octave o is the piano key id
// p + 12 * o. Degrees and octaves are signed 8-bit values.
#pragma once

#include <vector>

namespace Global
{
namespace Music
{
    namespace Mode
    {
        enum Type : int
        {
            Major = 0,
            Minor = 1
        };
    }

    // A step of a scale (0 is the tonic; negative steps and steps past the
    // scale's size reach into the neighbouring octaves) and the semitones
    // added to its pitch (-1, 0 or +1).
    struct Degree
    {
        signed char degree;
        signed char accidental;

        Degree();
        Degree(signed char parDegree, signed char parAccidental);
    };

    // The degrees of a chord, root first. Each entry is already root plus
    // offset, so it is a degree of the scale itself.
    class Chord
    {
    public:
        Chord(Degree parRoot, Degree parA, Degree parB);
        Chord(Degree parRoot, Degree parA, Degree parB, Degree parC);
        Chord(Degree parRoot, Degree parA, Degree parB, Degree parC, Degree parD);

        std::vector<Degree> const& GetDegrees() const { return FDegrees; }
        std::vector<Degree>& GetDegrees() { return FDegrees; }

    private:
        void AddOffset(Degree parRoot, Degree parOffset);

        std::vector<Degree> FDegrees;
    };

    // Pitches of a scale, counted from A and not reduced modulo 12.
    using scale = std::vector<unsigned char>;

    // Appends the seven pitches of the scale on parKey; parOut is not emptied.
    void GetScaleFromKey(unsigned char parKey, Mode::Type parMode, scale& parOut);

    // The pitch of a degree within its octave (the octave is never added).
    // An empty scale is reported and gives pitch 0.
    unsigned char GetPitchInScale(scale const& parScale, Degree parDegree);
    unsigned char GetPitchInScale(scale const& parScale, Degree parDegree, signed char& paroutOctave);

    // floor(parDegree / parSize); 0 for a size of 0.
    signed char GetOctaveInScale(unsigned char parSize, signed char parDegree);

    // Semitones from parFrom to parTo, positive when parTo sounds higher.
    int GetIntervalBetweenDegrees(scale const& parScale, Degree parFrom, Degree parTo);
    signed char GetAbsoluteIntervalBetweenDegrees(scale const& parScale, Degree parFrom, Degree parTo);

    // Appends each value of parA at every exact match in parB.
    void GetIntersectionBetweenScales(scale const& parA, scale const& parB, scale& parOut);

    // Appends the indices (0 to 6) of the key's scale whose pitch classes
    // belong to the scale built on parDegree.
    void GetIntersectionBetweenRelativeScales(unsigned char parKey, Mode::Type parMode, signed char parDegree,
                                              std::vector<unsigned char>& parOut);

    // The scale degree that the chord holds at chord step parDegree, and the
    // octave of that step within the chord. An empty chord is reported and
    // gives Degree(0, 0).
    Degree GetDegreeInChord(Chord const& parChord, Degree parDegree, signed char& paroutOctave);
} // namespace Music
} // namespace Global
