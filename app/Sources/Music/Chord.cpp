// Scale degrees, chords and the two modes.
#include "app/Sources/Music/Chord.h"

#include "utility/Sources/Assert.h"

#include <cstdlib> // for std::abs

namespace Global
{
namespace Music
{
    namespace
    {
        // Maps scale degrees to pitches and octaves, and builds chords as lists of scale degrees.
        // A Chord stores its root, then each offset added to that root. GetScaleFromKey builds
        // seven pitches from a key and a mode. The pitch, octave and interval functions wrap a
        // degree into a scale with IndexInSize and OctaveInSize, which round toward negative
        // infinity so that negative degrees fall into lower octaves. GetDegreeInChord wraps chord
        // steps the same way, and the relative-scale intersection compares pitch classes modulo
        // 12.
        Degree nDegree(signed char parDegree, signed char parAccidental)
        {
            return Degree(parDegree, parAccidental);
        }

        // Non-negative remainder of parDegree by parSize (parSize > 0).
        std::size_t IndexInSize(int parDegree, std::size_t parSize)
        {
            int const size = static_cast<int>(parSize);
            // C++ % keeps the sign of the dividend, so -1 % 7 is -1; adding the size gives 6, the
            // last step of the octave below.
            int const remainder = parDegree % size;
            return static_cast<std::size_t>(remainder < 0 ? remainder + size : remainder);
        }

        // floor(parDegree / parSize) (parSize > 0).
        int OctaveInSize(int parDegree, std::size_t parSize)
        {
            int const size = static_cast<int>(parSize);
            int octave = parDegree / size;
            // Integer division rounds toward zero, so -1 / 7 is 0; lowering it when a remainder is
            // left gives -1, while -7 / 7 stays -1 because it divides exactly.
            if (parDegree < 0 && parDegree % size != 0)
                --octave;
            return octave;
        }
    } // namespace

    Degree::Degree()
        : degree(0)
        , accidental(0)
    {
    }

    Degree::Degree(signed char parDegree, signed char parAccidental)
        : degree(parDegree)
        , accidental(parAccidental)
    {
    }

    Chord::Chord(Degree parRoot, Degree parA, Degree parB)
    {
        FDegrees.reserve(3);
        FDegrees.push_back(parRoot);
        AddOffset(parRoot, parA);
        AddOffset(parRoot, parB);
    }

    Chord::Chord(Degree parRoot, Degree parA, Degree parB, Degree parC)
    {
        FDegrees.reserve(4);
        FDegrees.push_back(parRoot);
        AddOffset(parRoot, parA);
        AddOffset(parRoot, parB);
        AddOffset(parRoot, parC);
    }

    Chord::Chord(Degree parRoot, Degree parA, Degree parB, Degree parC, Degree parD)
    {
        FDegrees.reserve(5);
        FDegrees.push_back(parRoot);
        AddOffset(parRoot, parA);
        AddOffset(parRoot, parB);
        AddOffset(parRoot, parC);
        AddOffset(parRoot, parD);
    }

    void Chord::AddOffset(Degree parRoot, Degree parOffset)
    {
        // Both fields are summed and narrowed to signed char: root (4, 0) with offset (2, -1)
        // becomes (6, -1), a degree of the scale rather than a step of the chord.
        FDegrees.push_back(Degree(static_cast<signed char>(parRoot.degree + parOffset.degree),
                                  static_cast<signed char>(parRoot.accidental + parOffset.accidental)));
    }

    void GetScaleFromKey(unsigned char parKey, Mode::Type parMode, scale& parOut)
    {
        // Reserves on top of what parOut already holds, since the seven pitches are appended after
        // it.
        parOut.reserve(parOut.size() + 7);
        unsigned char value = parKey;
        parOut.push_back(value);
        for (int i = 0; i < 6; ++i)
        {
            // The step to the next pitch is a semitone at i == 2 in major (2,2,1,2,2,2) and at i
            // == 1 and 4 in minor (2,1,2,2,1,2). Key 3 major gives 3,5,7,8,10,12,14 and key 0
            // minor gives 0,2,3,5,7,8,10. Only six steps are taken, so the octave is not repeated.
            bool const halfStep = (parMode == Mode::Minor && (i == 1 || i == 4)) || (parMode == Mode::Major && i == 2);
            value = static_cast<unsigned char>(value + (halfStep ? 1 : 2));
            parOut.push_back(value);
        }
    }

    unsigned char GetPitchInScale(scale const& parScale, Degree parDegree)
    {
        ASSERT_ERROR(parDegree.accidental >= -1 && parDegree.accidental <= 1);
        // The degree wraps into the scale, so degree 8 of a seven-pitch scale reads entry 1; an
        // empty scale leaves id at 0, which the next check rejects.
        std::size_t const id = parScale.empty() ? 0 : IndexInSize(parDegree.degree, parScale.size());
        if (!ASSERT_FATAL(id < parScale.size()))
            return 0;
        // The accidental is added after the lookup, so it moves the pitch without changing which
        // entry was chosen.
        return static_cast<unsigned char>(parScale[id] + parDegree.accidental);
    }

    unsigned char GetPitchInScale(scale const& parScale, Degree parDegree, signed char& paroutOctave)
    {
        // Zeroed first so the octave is defined even when the scale is empty.
        paroutOctave = 0;
        unsigned char const pitch = GetPitchInScale(parScale, parDegree);
        if (!parScale.empty())
            paroutOctave = static_cast<signed char>(OctaveInSize(parDegree.degree, parScale.size()));
        return pitch;
    }

    signed char GetOctaveInScale(unsigned char parSize, signed char parDegree)
    {
        if (parSize == 0)
            return 0;
        return static_cast<signed char>(OctaveInSize(parDegree, parSize));
    }

    int GetIntervalBetweenDegrees(scale const& parScale, Degree parFrom, Degree parTo)
    {
        signed char octaveFrom = 0;
        signed char octaveTo = 0;
        unsigned char const pitchFrom = GetPitchInScale(parScale, parFrom, octaveFrom);
        unsigned char const pitchTo = GetPitchInScale(parScale, parTo, octaveTo);
        // Each pitch is placed in its octave before subtracting: in key 3 major, degree 0 gives 3
        // + 0 and degree 7 gives 3 + 12, an interval of 12.
        signed char const from = static_cast<signed char>(pitchFrom + 12 * octaveFrom);
        signed char const to = static_cast<signed char>(pitchTo + 12 * octaveTo);
        return static_cast<signed char>(to - from);
    }

    signed char GetAbsoluteIntervalBetweenDegrees(scale const& parScale, Degree parFrom, Degree parTo)
    {
        int const interval = GetIntervalBetweenDegrees(parScale, parFrom, parTo);
        // Negates zero and negative values, so -5 becomes 5 and 0 stays 0.
        return static_cast<signed char>(interval < 1 ? -interval : interval);
    }

    void GetIntersectionBetweenScales(scale const& parA, scale const& parB, scale& parOut)
    {
        // Every equal pair is appended, so a value present twice in parB appears twice in parOut;
        // the order follows parA.
        for (unsigned char const a : parA)
            for (unsigned char const b : parB)
                if (a == b)
                    parOut.push_back(a);
    }

    void GetIntersectionBetweenRelativeScales(unsigned char parKey, Mode::Type parMode, signed char parDegree,
                                              std::vector<unsigned char>& parOut)
    {
        scale keyScale;
        GetScaleFromKey(parKey, parMode, keyScale);
        // The degree is wrapped into 0 to 6, dropping its octave.
        signed char const root = static_cast<signed char>(IndexInSize(parDegree, keyScale.size()));

        // A major third above the root (directly or across the octave) makes
        // the scale on the root major.
        int const third = GetPitchInScale(keyScale, nDegree(static_cast<signed char>(root + 2), 0)) % 12;
        unsigned char const rootPitch = GetPitchInScale(keyScale, nDegree(root, 0));
        // The third can fall into the next octave, so distances are taken between pitch classes,
        // and both 4 and 8 count as a major third. In key 3 major, root 4 (pitch 10) has its third
        // at 14, class 2, and |2 - 10| is 8, so major. Root 1 (pitch 5) has its third at 8, a
        // distance of 3, so minor.
        int const interval = std::abs(third - rootPitch % 12);
        Mode::Type const relativeMode = (interval == 4 || interval == 8) ? Mode::Major : Mode::Minor;

        scale relativeScale;
        GetScaleFromKey(rootPitch, relativeMode, relativeScale);
        // Entries are compared by pitch class. In key 3 major, degree 1 builds a minor scale on
        // pitch 5 (5,7,8,10,12,13,15); this matches key entries 0 to 5, so 0,1,2,3,4,5 are
        // appended.
        for (std::size_t k = 0; k < keyScale.size(); ++k)
            for (unsigned char const value : relativeScale)
                if (keyScale[k] % 12 == value % 12)
                    parOut.push_back(static_cast<unsigned char>(k));
    }

    Degree GetDegreeInChord(Chord const& parChord, Degree parDegree, signed char& paroutOctave)
    {
        ASSERT_ERROR(parDegree.accidental >= -1 && parDegree.accidental <= 1);
        std::vector<Degree> const& chordDegrees = parChord.GetDegrees();
        paroutOctave = 0;
        std::size_t id = 0;
        if (!chordDegrees.empty())
        {
            // Chord steps wrap like scale degrees: step 3 of a three-note chord is its root (index
            // 0) in octave 1, and step -1 is its last note in octave -1.
            id = IndexInSize(parDegree.degree, chordDegrees.size());
            paroutOctave = static_cast<signed char>(OctaveInSize(parDegree.degree, chordDegrees.size()));
        }
        if (!ASSERT_FATAL(id < chordDegrees.size()))
            return Degree(0, 0);
        // The chord note's scale degree is kept, and the requested accidental is added to the
        // chord note's own.
        return Degree(chordDegrees[id].degree,
                      static_cast<signed char>(chordDegrees[id].accidental + parDegree.accidental));
    }
} // namespace Music
} // namespace Global
