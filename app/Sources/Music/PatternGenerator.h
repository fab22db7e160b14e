// The pattern generator: composes a piece (a Structure) from four 16-bit
// seeds with one of two algorithms, turns it into its minor variant and
// describes it.
//
// The same seeds and algorithm always give the same piece, draw for draw: the
// order of the random draws below is part of the behaviour.
#pragma once

#include "app/Sources/Music/Music.h"
#include "utility/Sources/RandomNumberGenerator.h"
#include "utility/Sources/SmartPointer.h"

#include <array>
#include <string>

namespace Global
{
namespace Music
{
    // Not thread-safe: used by one thread at a time (the one composing).
    class PatternGenerator : public virtual SmartPointer
    {
    public:
        PatternGenerator();
        virtual ~PatternGenerator();

        // Stores the seed text (up to four numbers separated by spaces; 0 or
        // a missing number means "draw it") and parses it into the seeds.
        void SetSeedForNextMusic(std::wstring const& parSeedText);
        void GetSeedFromString();

        void ClearStructure();
        Structure const& GetStructure() const { return FStructure; }

        // A major piece becomes the minor piece on the same key; a minor one
        // the major piece a minor third higher, its degrees two places lower.
        void Minor();

        // The two composition algorithms. Each prints the generation report
        // on the standard output and empties the seed text, so that the next
        // composition draws all four seeds.
        void Random();
        void PatternRepeat();

        // The text of the "Music Infos" box.
        std::wstring GetPropertiesAsString() const;

        // Fixed pieces written out in full; seeds and name are not touched.
        void TestGen();
        void TestTavrin();

    private:
        // What both algorithms share: seeds, properties, volumes, two bass
        // parts, chord durations and three bass patterns, with their report
        // lines. Returns the drawn properties; FSeeds[3] seeds the melodies.
        MusicProperties ComposeSkeleton(std::wstring const& parAlgorithmName);
        // Draws seed parIndex from parGenerator unless the seed text gives it.
        void DrawSeedIFN(std::size_t parIndex, RandomNumberGenerator& parGenerator);
        void PrintPropertiesReport(MusicProperties const& parProperties) const;

    protected:
        Structure FStructure;
        std::wstring FSeedText;
        std::wstring FAlgorithmName;
        std::array<unsigned short, 4> FSeeds;
    };

    // Building blocks of the two algorithms. They append to the lists they
    // are given (the two pattern makers refill theirs) and draw exactly the
    // values their callers' reproducibility depends on.
    namespace Blocks
    {
        void CreateBassPattern(Pattern& parPattern, RandomNumberGenerator& parGenerator, bool parDense);
        void GenerateRythmPattern(std::vector<float>& parOnsets, RandomNumberGenerator& parGenerator);
        void GenerateNotePattern(std::vector<signed char>& parNotes, RandomNumberGenerator& parGenerator);
        void CreateMelodyFromPatterns(std::vector<State>& parStates, std::vector<float> const* parRythms,
                                      std::vector<signed char> const* parNotes, std::vector<Chord> const& parChords,
                                      unsigned char parKey, Mode::Type parMode, RandomNumberGenerator& parGenerator,
                                      unsigned char parChordCount);
        void CreateMelodyFromPatterns(std::vector<State>& parStates, std::vector<float> const& parRythm,
                                      std::vector<signed char> const& parNotes, Chord const& parChord,
                                      unsigned char parKey, Mode::Type parMode);
        void AddChordsOnBeat(std::vector<State>& paroutStates, std::vector<Chord> const& parChords);
        void AddSubMelody(std::vector<State>& paroutStates, RandomNumberGenerator& parGenerator,
                          std::vector<Chord> const& parChords, unsigned char parKey, Mode::Type parMode);
        void CreateMelody(std::vector<Chord> const& parChords, unsigned char parKey, Mode::Type parMode,
                          std::vector<State>& parStates, RandomNumberGenerator& parGenerator,
                          unsigned int parChordCount);

        // Moves each onset slightly later within its two-beat cell.
        void RomanticRithmFilter(Pattern& parPattern);
    } // namespace Blocks
} // namespace Music
} // namespace Global
