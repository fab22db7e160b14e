// The pattern generator.
//
// Sections of this file:
//   1. Building blocks: bass patterns, rhythm and note cells, phrases over
//      chords, chord tones on the beats, sub-melodies, chord-following melodies
//   2. Lifecycle, seed text, clearing and the minor variant
//   3. The two compositions: Random and PatternRepeat
//   4. The piece description
//   5. Fixed test pieces
//
// Every draw is one call of RandomNumberGenerator::Rand; moduli are taken on
// its unsigned 16-bit result. Times are in beats throughout.
#include "app/Sources/Music/PatternGenerator.h"

#include "app/Sources/Music/MusicHelper.h"
#include "utility/Sources/Assert.h"

#include <sys/time.h> // for gettimeofday

#include <cerrno>  // for errno, ERANGE
#include <climits> // for INT_MIN, INT_MAX
#include <cmath>   // for std::trunc, std::fmod, std::isfinite
#include <cstdlib> // for std::abs, std::strtol
#include <iostream>
#include <sstream>

namespace Global
{
namespace Music
{
    namespace
    {
        // The chord positions a bass note can take.
        constexpr signed char chordNotes[5] = {0, 1, 2, 3, 4};

        // Place of a degree in a seven-note scale, whatever its octave.
        int DegreeClass(int parDegree)
        {
            // C++ % keeps the sign of the dividend, so the second + 7 and % bring negatives into 0
            // to 6: -3 % 7 is -3, plus 7 is 4, so degree -3 has class 4.
            return ((parDegree % 7) + 7) % 7;
        }

        // parIndex mod parSize, non-negative (parSize > 0).
        std::size_t Wrap(int parIndex, std::size_t parSize)
        {
            // The size is taken as an int, so parSize must fit in int. For example Wrap(-1, 3) is
            // ((-1 % 3) + 3) % 3 = 2, and Wrap(7, 3) is 1.
            int const size = static_cast<int>(parSize);
            return static_cast<std::size_t>(((parIndex % size) + size) % size);
        }

        // The degrees 0 to 6 of the key's scale that also belong to the
        // scale on the chord's root, in increasing order.
        std::vector<unsigned char> ChordScaleList(Chord const& parChord, unsigned char parKey, Mode::Type parMode)
        {
            // The chord's first degree is taken as its root. A chord without degrees gives an
            // empty list, and every caller in this file checks for that before indexing the list.
            std::vector<unsigned char> list;
            if (!parChord.GetDegrees().empty())
                GetIntersectionBetweenRelativeScales(parKey, parMode, parChord.GetDegrees().front().degree, list);
            return list;
        }

        Chord Triad(signed char parRoot)
        {
            return Chord(Degree(parRoot, 0), Degree(2, 0), Degree(4, 0));
        }
    } // namespace

    // ---------------------------------------------------------------------
    // 1. Building blocks
    // ---------------------------------------------------------------------

    namespace Blocks
    {
        // Builds two beats of bass cut into eight sixteenth slots, with slot 0 always holding the
        // root at volume 0.45. With parDense set, each of the eight slots gets a note; otherwise
        // each later slot may instead lengthen the last note.
        void CreateBassPattern(Pattern& parPattern, RandomNumberGenerator& parGenerator, bool parDense)
        {
            parPattern.octave = 2;
            parPattern.duration_in_beats = 2.0f;
            parPattern.loop = 1;
            // The pedal is released and pressed again on the root.
            parPattern.states.push_back(State(0.0f, Note(0, 0, 0.45f, 0.25f, NoteLabel::Bass), 3));
            for (int i = 1; i < 8; ++i)
            {
                // An odd draw lengthens the first note of the newest state by a sixteenth, so odd
                // draws in slots 1 and 2 leave the root lasting 0.75 beat. A dense pattern makes
                // no draw here, so it uses one draw per slot and a sparse one uses one or two.
                if (!parDense && parGenerator.Rand() % 2 == 1)
                {
                    parPattern.states.back().notes.front().duration += 0.25f;
                    continue;
                }
                unsigned short const r = parGenerator.Rand();
                // r % 5 picks one of the five chord positions in chordNotes. Later notes are
                // quieter than the root (0.2 against 0.45), and no state after the first touches
                // the pedal.
                parPattern.states.push_back(
                    State(static_cast<float>(i) * 0.25f, Note(chordNotes[r % 5], 0, 0.2f, 0.25f, NoteLabel::Bass), 0));
            }
        }

        // Gives the onsets of one two-beat cell in eighths. Onset 0 is always there; 0.5, 1.0 and
        // 1.5 are each kept when the draw mod 6 is 0, 1 or 2. The list holds 1 to 4 increasing
        // times, and exactly three draws are made.
        void GenerateRythmPattern(std::vector<float>& parOnsets, RandomNumberGenerator& parGenerator)
        {
            parOnsets.clear();
            parOnsets.push_back(0.0f);
            for (int i = 1; i <= 3; ++i)
                if (parGenerator.Rand() % 6 < 3)
                    parOnsets.push_back(static_cast<float>(i) / 2.0f);
        }

        // Makes eight entries from exactly eight draws. The first, 0 to 3, later indexes the
        // chord's tones; the other seven, 0 to 7, index the chord's scale list.
        // CreateMelodyFromPatterns wraps both to the length of their list.
        void GenerateNotePattern(std::vector<signed char>& parNotes, RandomNumberGenerator& parGenerator)
        {
            signed char const first = static_cast<signed char>(parGenerator.Rand() % 4);
            parNotes.clear();
            parNotes.push_back(first);
            for (int i = 0; i < 7; ++i)
                parNotes.push_back(static_cast<signed char>(parGenerator.Rand() % 8));
        }

        // Builds one two-beat phrase over one chord, with times taken straight from parRythm, so
        // they lie between 0 and 1.5. The opening note is loud (1.0), the rest 0.7, and every note
        // is an eighth long.
        void CreateMelodyFromPatterns(std::vector<State>& parStates, std::vector<float> const& parRythm,
                                      std::vector<signed char> const& parNotes, Chord const& parChord,
                                      unsigned char parKey, Mode::Type parMode)
        {
            std::vector<Degree> const& bassDegrees = parChord.GetDegrees();
            ASSERT_FATAL(bassDegrees.size() >= 3);
            // If the assert above fails, execution goes on; these guards still keep the indexing
            // below in range.
            if (bassDegrees.empty() || parRythm.empty() || parNotes.empty())
                return;

            // The phrase opens on a chord tone...
            Degree const opening = bassDegrees[Wrap(parNotes[0], bassDegrees.size())];
            // For example, parNotes[0] = 3 over a three-tone chord wraps to index 0, the root. The
            // opening tone keeps its accidental, while later notes get accidental 0.
            parStates.push_back(
                State(parRythm[0], Note(opening.degree, opening.accidental, 1.0f, 0.5f, NoteLabel::Melody), 0));

            // ...and goes on over the chord's scale list.
            std::vector<unsigned char> const list = ChordScaleList(parChord, parKey, parMode);
            // Stops at the shorter of the two cells, so with at most four onsets only parNotes[1]
            // to [3] are ever read. An empty scale list leaves the phrase with its opening note
            // alone.
            for (std::size_t j = 1; j < parRythm.size() && j < parNotes.size() && !list.empty(); ++j)
            {
                signed char const degree = static_cast<signed char>(list[Wrap(parNotes[j], list.size())]);
                parStates.push_back(State(parRythm[j], Note(degree, 0, 0.7f, 0.5f, NoteLabel::Melody), 0));
            }
        }

        // parRythms and parNotes each point to two cells, indexed 0 or 1. Chords are taken in turn
        // and wrap around: eight chords over a progression of four give 16 beats, with the
        // progression played twice.
        void CreateMelodyFromPatterns(std::vector<State>& parStates, std::vector<float> const* parRythms,
                                      std::vector<signed char> const* parNotes, std::vector<Chord> const& parChords,
                                      unsigned char parKey, Mode::Type parMode, RandomNumberGenerator& parGenerator,
                                      unsigned char parChordCount)
        {
            if (parChords.empty())
                return;
            for (unsigned int i = 0; i < parChordCount; ++i)
            {
                // The phrase itself draws nothing, so this overload takes exactly two draws per
                // chord, and the generator's sequence depends only on parChordCount.
                unsigned short const rythmId = parGenerator.Rand() % 2;
                unsigned short const notesId = parGenerator.Rand() % 2;
                // The phrase is built apart with times relative to its cell, then shifted by 2i
                // beats, so chord 3's onset at 0.5 lands at beat 6.5.
                std::vector<State> phrase;
                CreateMelodyFromPatterns(phrase, parRythms[rythmId], parNotes[notesId], parChords[i % parChords.size()],
                                         parKey, parMode);
                // Each chord gets a cell of two beats.
                for (State const& state : phrase)
                    parStates.push_back(State(static_cast<float>(2 * i) + state.time_in_beats, state.notes, 0));
            }
        }

        // Only states on even whole beats, the starts of two-beat chord cells, get chord tones.
        // The chord comes from the cell's place in an eight-beat cycle: beat 6 takes chord 3, beat
        // 10 takes chord 1. Chords past the end of the list are skipped.
        void AddChordsOnBeat(std::vector<State>& paroutStates, std::vector<Chord> const& parChords)
        {
            for (std::size_t i = 0; i < paroutStates.size(); ++i)
            {
                float const time = paroutStates[i].time_in_beats;
                if (time != std::trunc(time) || std::fmod(time, 2.0f) != 0.0f)
                    continue;
                // fmod keeps a negative time negative; Wrap brings it back into 0 to 7 before the
                // halving, so -2 gives 6 and chord 3.
                std::size_t const chordId = Wrap(static_cast<int>(std::fmod(time, 8.0f)), 8) / 2;
                if (chordId >= parChords.size())
                    continue;
                if (!ASSERT_FATAL(!paroutStates[i].notes.empty()))
                    continue;

                // Copied, not referenced, because the push_back below into the same notes vector
                // may move its elements.
                Note const melodyNote = paroutStates[i].notes.front();
                int const melodyClass = DegreeClass(melodyNote.degree);
                // The chord's other tones, placed at or below the melody note.
                for (Degree const& chordDegree : parChords[chordId].GetDegrees())
                {
                    int degree = chordDegree.degree;
                    // Tones of the melody's own degree class are left out, so the melody's pitch
                    // class is not sounded twice in the chord.
                    if (DegreeClass(degree) == melodyClass)
                        continue;
                    // Each tone drops by octaves of seven degrees until it is not above the
                    // melody. With the melody on degree 1, chord degree 2 becomes -5 and degree 0
                    // stays.
                    while (degree > melodyNote.degree)
                        degree -= 7;
                    // Chord tones sound at half the melody's volume, with its length and label. A
                    // melody note already cut to a sixteenth by AddSubMelody therefore gives
                    // sixteenth chords.
                    paroutStates[i].notes.push_back(Note(static_cast<signed char>(degree), 0, melodyNote.volume / 2.0f,
                                                         melodyNote.duration, melodyNote.label));
                }
            }
        }

        // Between each state and the next, inserts a line of sixteenths that steps up or down the
        // scale list of the chord in force; for the last state the line runs to the end of its
        // two-beat cell. Inserted states go right after state i and next is moved past them, so
        // each original state is visited once and the inserted ones never are.
        void AddSubMelody(std::vector<State>& paroutStates, RandomNumberGenerator& parGenerator,
                          std::vector<Chord> const& parChords, unsigned char parKey, Mode::Type parMode)
        {
            std::size_t i = 0;
            while (i < paroutStates.size())
            {
                std::size_t next = i + 1;
                float time = paroutStates[i].time_in_beats + 0.25f;
                // For the last state, the end is the next even beat. A state at 15.5 gives time
                // 15.75 and an end of 2 * trunc(8.875) = 16, so one sixteenth is added.
                float const endTime = next < paroutStates.size() ? paroutStates[next].time_in_beats
                                                                 : 2.0f * std::trunc(time / 2.0f + 1.0f);

                // A non-finite time would make the fmod and the int conversion below meaningless,
                // so that state is passed over.
                if (!std::isfinite(time))
                {
                    i = next;
                    continue;
                }
                // The chord follows the first filler time, not the state's own time: a state at
                // 1.75 fills from 2.0 and so takes chord 1 of the eight-beat cycle.
                std::size_t const chordId = Wrap(static_cast<int>(std::fmod(std::trunc(time), 8.0f)), 8) / 2;
                // Both checks come before any notes.front(), which is undefined on an empty
                // vector.
                bool const hasNotes = ASSERT_FATAL(!paroutStates[i].notes.empty());
                bool const nextHasNotes =
                    ASSERT_FATAL(next >= paroutStates.size() || !paroutStates[next].notes.empty());
                if (!hasNotes || chordId >= parChords.size())
                {
                    i = next;
                    continue;
                }
                std::vector<unsigned char> const scale = ChordScaleList(parChords[chordId], parKey, parMode);

                // The melody note becomes a sixteenth; the line fills up to the next one.
                Note& melodyNote = paroutStates[i].notes.front();
                // melodyNote refers into paroutStates and is used only before the first insert
                // below, since that insert may move the states. Cutting the note to a sixteenth
                // keeps it from sounding over its filler.
                int const melodyClass = DegreeClass(melodyNote.degree);
                melodyNote.duration = 0.25f;
                float const nextVolume = (next < paroutStates.size() && nextHasNotes)
                                             ? paroutStates[next].notes.front().volume
                                             : melodyNote.volume;
                // The filler volume is a third of the mean of the two neighbouring melody volumes:
                // 0.7 and 1.0 give (0.7 + 1.0) / 6 ≈ 0.283. Without a usable next state, the
                // note's own volume is counted twice.
                float const volume = (melodyNote.volume + nextVolume) / 6.0f;
                ASSERT_WARNING(volume >= 0.f && volume <= 1.f);

                // degree is the place of the melody's class on the list. When the class is
                // missing, degree stays at scale.size(), and the first Wrap still brings it inside
                // the list.
                std::size_t degree = 0;
                while (degree < scale.size() && scale[degree] != melodyClass)
                    ++degree;
                ASSERT_WARNING(degree < scale.size());

                // One step up or down the chord's scale list per sixteenth,
                // wrapping at both ends. A time too large to advance ends the line.
                while (!scale.empty() && time < endTime && time + 0.25f > time)
                {
                    // One draw per sixteenth: an odd draw steps up, an even one down, wrapping
                    // around the list. On a list 0, 2, 4, 5, a down step from place 0 goes to
                    // place 3, degree 5.
                    int const step = parGenerator.Rand() % 2 == 1 ? 1 : -1;
                    degree = Wrap(static_cast<int>(degree) + step, scale.size());
                    paroutStates.insert(
                        paroutStates.begin() + static_cast<std::ptrdiff_t>(next),
                        State(time,
                              Note(static_cast<signed char>(scale[degree]), 0, volume, 0.25f, NoteLabel::SubMelody),
                              0));
                    time += 0.25f;
                    ++next;
                }
                i = next;
            }
        }

        // Builds a melody of parChordCount two-beat cells, each cut into four eighth slots.
        // previous carries the last sounded degree from cell to cell, so each cell opens near
        // where the last one ended.
        void CreateMelody(std::vector<Chord> const& parChords, unsigned char parKey, Mode::Type parMode,
                          std::vector<State>& parStates, RandomNumberGenerator& parGenerator,
                          unsigned int parChordCount)
        {
            if (parChords.empty())
                return;
            Degree previous(0, 0);
            for (unsigned int i = 0; i < parChordCount; ++i)
            {
                Chord const& chord = parChords[i % parChords.size()];
                std::vector<Degree> const& bassDegrees = chord.GetDegrees();
                ASSERT_FATAL(bassDegrees.size() >= 3);
                if (bassDegrees.empty())
                    continue;
                float const chordStart = static_cast<float>(2 * i);
                unsigned int slot = 1;

                // Opening note: the first one is any chord tone; later ones the
                // chord tone nearest to the previous note.
                if (i == 0)
                {
                    // Any of the chord's tones, with its accidental, opens the piece at full
                    // volume.
                    Degree const opening = bassDegrees[parGenerator.Rand() % bassDegrees.size()];
                    parStates.push_back(
                        State(0.0f, Note(opening.degree, opening.accidental, 1.0f, 0.5f, NoteLabel::Melody), 0));
                    previous = opening;
                }
                else
                {
                    // Finds the chord tone nearest to the previous note, keeping the first one on
                    // ties. close stays true only while every tone lies within four degrees of the
                    // previous note.
                    int best = bassDegrees[0].degree;
                    int bestDistance = std::abs(previous.degree - best);
                    bool close = bestDistance <= 4;
                    for (std::size_t k = 1; k < bassDegrees.size(); ++k)
                    {
                        int const candidate = bassDegrees[k].degree;
                        int const distance = std::abs(previous.degree - candidate);
                        if (distance > 4)
                            close = false;
                        if (distance < bestDistance)
                        {
                            best = candidate;
                            bestDistance = distance;
                        }
                    }
                    // All chord tones are near: any of them will do.
                    if (close)
                        best = bassDegrees[parGenerator.Rand() % bassDegrees.size()].degree;

                    // A step from the last eighth before the chord change may be
                    // delayed by repeating the previous note.
                    bool const lastEighth = !parStates.empty() && parStates.back().time_in_beats == chordStart - 0.5f;
                    // A one-degree step from a note in the last eighth slot is ornamented on two
                    // draws out of three. The previous note repeats on the chord change, and the
                    // chord tone follows one or two eighths later. Times here are sums of halves,
                    // exact in float, so the lastEighth test above compares exactly.
                    int const move = previous.degree - best;
                    bool ornament = false;
                    if (lastEighth && (move == 1 || move == -1))
                        ornament = parGenerator.Rand() % 3 != 0;
                    if (ornament)
                    {
                        // With delay 2 and chordStart 4, the repeat sounds at 4.0, the chord tone
                        // at 5.0, and slot becomes 3, leaving only the last eighth to fill. Both
                        // notes carry NoteLabel::Default rather than Melody.
                        unsigned int const delay = 1 + parGenerator.Rand() % 2;
                        parStates.push_back(
                            State(chordStart,
                                  Note(previous.degree, previous.accidental, 0.85f, 0.5f, NoteLabel::Default), 0));
                        parStates.push_back(
                            State(chordStart + 0.5f * static_cast<float>(delay),
                                  Note(static_cast<signed char>(best), 0, 0.7f, 0.5f, NoteLabel::Default), 0));
                        slot += delay;
                    }
                    else
                    {
                        parStates.push_back(State(
                            chordStart, Note(static_cast<signed char>(best), 0, 0.85f, 0.5f, NoteLabel::Melody), 0));
                    }
                    // The chord tone is kept without its accidental, as are the melody notes drawn
                    // below.
                    previous = Degree(static_cast<signed char>(best), 0);
                }

                // The remaining eighths: silent or a step of 1 to 3 degrees that
                // stays on the chord's scale list.
                std::vector<unsigned char> const list = ChordScaleList(chord, parKey, parMode);
                // Each free slot is silent on an odd draw. Otherwise a step is drawn: 1, or else 2
                // or 3 (2 on three draws in five), in either direction. It is drawn again until
                // its degree class is on the chord's scale list.
                while (slot < 4 && !list.empty())
                {
                    if (parGenerator.Rand() % 2 == 1)
                    {
                        ++slot;
                        continue;
                    }
                    signed char candidate = 0;
                    bool onList = false;
                    while (!onList)
                    {
                        int step = 1;
                        if (parGenerator.Rand() % 2 != 0)
                            step = parGenerator.Rand() % 5 < 3 ? 2 : 3;
                        if (parGenerator.Rand() % 2 == 0)
                            step = -step;
                        candidate = static_cast<signed char>(previous.degree + step);
                        for (unsigned char const degree : list)
                            onList = onList || degree == DegreeClass(candidate);
                    }
                    // For example, slot 2 of the cell at beat 6 sounds at 7.0; the new note
                    // becomes the reference for the next step.
                    parStates.push_back(State(chordStart + 0.5f * static_cast<float>(slot),
                                              Note(candidate, 0, 0.7f, 0.5f, NoteLabel::Melody), 0));
                    previous = Degree(candidate, 0);
                    ++slot;
                }
            }
        }

        // Inside each two-beat cell, an offset o moves to o * 0.995 + 0.01: 0 goes to 0.01, 0.5 to
        // 0.5075 and 1.5 to 1.5025. Notes therefore lag slightly, most at the start of the cell.
        // Only times change; durations stay.
        void RomanticRithmFilter(Pattern& parPattern)
        {
            for (State& state : parPattern.states)
            {
                float const time = state.time_in_beats;
                float const cellStart = 2.0f * std::trunc(time / 2.0f);
                state.time_in_beats = cellStart + ((time - cellStart) / 2.0f * 1.99f + 0.01f);
            }
        }
    } // namespace Blocks

    // ---------------------------------------------------------------------
    // 2. Lifecycle, seed text, clearing and the minor variant
    // ---------------------------------------------------------------------

    PatternGenerator::PatternGenerator()
        : FSeeds{0, 0, 0, 0}
    {
    }

    PatternGenerator::~PatternGenerator() {}

    // The text is parsed at once. Seeds the parse does not reach keep their earlier values.
    void PatternGenerator::SetSeedForNextMusic(std::wstring const& parSeedText)
    {
        FSeedText = parSeedText;
        GetSeedFromString();
    }

    // The text comes from the main menu's seed entry, which keeps to the rules
    // of Render/MainMenu/SeedText.h (digits and spaces, no number above
    // 65535). The parse does not rely on them: any text is read safely, and
    // one that cannot be read (a trailing space, a letter) stops it with one
    // Error report.
    void PatternGenerator::GetSeedFromString()
    {
        // Empty text leaves FSeeds untouched, and ComposeSkeleton then draws every seed, since
        // DrawSeedIFN draws whenever the text is empty.
        if (FSeedText.empty())
            return;

        // One byte per character. Characters beyond ASCII must not alias
        // digits or blanks through their low byte, so they become a plain
        // non-digit.
        std::string bytes;
        bytes.reserve(FSeedText.size());
        // Every character outside 0 to 0x7F becomes '?', which strtol cannot read, so such text
        // stops the parse at that point.
        for (wchar_t const character : FSeedText)
            bytes.push_back(character >= 0 && character <= 0x7F ? static_cast<char>(character) : '?');

        std::size_t position = 0;
        for (std::size_t k = 0; k < FSeeds.size(); ++k)
        {
            // Seeds after the first are read only while text remains. "12 34" sets seeds 0 and 1
            // and leaves 2 and 3 as they were; a fifth number is never read.
            if (k > 0 && position >= bytes.size())
                return;
            char const* const begin = bytes.c_str() + position;
            char* end = nullptr;
            errno = 0;
            // errno is cleared first because strtol sets it only on failure. strtol skips leading
            // blanks and accepts a sign, so " 7" and "-1" are read. end == begin means no digits
            // were found, as after a trailing space.
            long const value = std::strtol(begin, &end, 10);
            if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX)
            {
                ASSERT_ERROR(false);
                return;
            }
            // Only the low 16 bits are kept: 65537 gives 1 and -1 gives 65535. A 0 read here
            // leaves the seed to be drawn by DrawSeedIFN.
            FSeeds[k] = static_cast<unsigned short>(static_cast<unsigned long>(value) & 0xFFFFu);
            position += static_cast<std::size_t>(end - begin);
        }
    }

    // Empties every list of material and every section, so a new composition starts from nothing
    // instead of appending; the seeds, seed text and algorithm name stay.
    void PatternGenerator::ClearStructure()
    {
        FStructure.datas.bass.clear();
        FStructure.datas.chordDurations.clear();
        FStructure.datas.bassPatterns.clear();
        FStructure.datas.melody.clear();
        FStructure.datas.volumes.clear();
        FStructure.microStructures.clear();
    }

    // Swaps the mode of each section: minor becomes the relative major, and major becomes minor on
    // the same key number. For example, key 9 in Minor becomes key 12 in Major.
    void PatternGenerator::Minor()
    {
        bool lastWasMinor = false;
        for (MicroStructure& section : FStructure.microStructures)
        {
            MusicProperties& properties = section.properties;
            lastWasMinor = properties.mode == Mode::Minor;
            if (lastWasMinor)
            {
                // The relative major, a minor third up (not reduced modulo 12).
                properties.key = static_cast<unsigned char>(properties.key + 3);
                properties.mode = Mode::Major;
            }
            else
            {
                properties.mode = Mode::Minor;
            }
        }
        // Only the last section's original mode decides whether the shared chords and melodies
        // move. They shift two degrees down when it was minor and stay as they are when it was
        // major.
        if (!lastWasMinor)
            return;

        // Once for the whole material: bass patterns hold chord steps and are left alone.
        for (BassPart& bassPart : FStructure.datas.bass)
            for (Chord& chord : bassPart.chords)
                for (Degree& degree : chord.GetDegrees())
                    degree.degree = static_cast<signed char>(degree.degree - 2);
        for (Pattern& pattern : FStructure.datas.melody)
            for (State& state : pattern.states)
                for (Note& note : state.notes)
                    note.degree = static_cast<signed char>(note.degree - 2);
    }

    // ---------------------------------------------------------------------
    // 3. The two compositions
    // ---------------------------------------------------------------------

    void PatternGenerator::DrawSeedIFN(std::size_t parIndex, RandomNumberGenerator& parGenerator)
    {
        // A seed is drawn when there is no seed text or the text gave it as 0. The draw comes from
        // the previous stage's generator, so with no text every seed follows from seed 0. Adding
        // or removing a draw in an earlier stage changes every later seed.
        if (FSeedText.empty() || FSeeds[parIndex] == 0)
            FSeeds[parIndex] = parGenerator.Rand();
    }

    // Lays down all the material except the melodies, and returns the properties of the first
    // sections. The order is fixed: seed 0, then key, mode and tempo; seed 1 and the bass; seed 2
    // and the bass patterns; then seed 3, which the caller gives to its melody generator.
    MusicProperties PatternGenerator::ComposeSkeleton(std::wstring const& parAlgorithmName)
    {
        ClearStructure();
        FAlgorithmName = parAlgorithmName;

        // Seed 0 from the clock. A zero seed would make every draw 0 and the
        // printed seeds useless for replaying the piece, so it becomes 1.
        if (FSeedText.empty() || FSeeds[0] == 0)
        {
            timeval now{};
            gettimeofday(&now, nullptr);
            // Only the low 16 bits of the microseconds are kept, matching the 16-bit seeds.
            FSeeds[0] = static_cast<unsigned short>(now.tv_usec & 0xFFFF);
            if (FSeeds[0] == 0)
                FSeeds[0] = 1;
        }
        RandomNumberGenerator propertiesGenerator(FSeeds[0]);
        std::cout << "Properties: " << FSeeds[0] << std::endl;

        MusicProperties properties;
        // Key 0 to 11. The mode is Minor unless both low bits are 0, so three draws in four give
        // Minor. Tempo is 60 to 89.
        properties.key = static_cast<unsigned char>(propertiesGenerator.Rand() % 12);
        properties.mode = (propertiesGenerator.Rand() & 3) != 0 ? Mode::Minor : Mode::Major;
        properties.tempo = static_cast<unsigned char>(propertiesGenerator.Rand() % 30 + 60);
        properties.beats_per_measure = 4;

        std::vector<Volume>& volumes = FStructure.datas.volumes;
        // Five volume entries; the sections' volume ids 0 to 4 refer to them in this order.
        volumes.push_back(Volume(0.4f, 0.4f));
        volumes.push_back(Volume(0.4f, 0.6f));
        volumes.push_back(Volume(0.6f, 0.6f));
        volumes.push_back(Volume(0.6f, 0.8f));
        volumes.push_back(Volume(0.8f, 0.8f));

        DrawSeedIFN(1, propertiesGenerator);
        RandomNumberGenerator bassGenerator(FSeeds[1]);
        std::cout << "Bass: " << FSeeds[1] << std::endl;

        // Two bass parts of four triads, each starting on the tonic. Degree 1
        // never occurs as a drawn root in Minor, nor degree -1 in Major.
        for (int part = 0; part < 2; ++part)
        {
            BassPart bassPart;
            bassPart.loop = 1;
            bassPart.chords.reserve(4);
            // Every part opens on the tonic triad, followed by three drawn roots.
            bassPart.chords.push_back(Triad(0));
            for (int chord = 0; chord < 3; ++chord)
            {
                // A draw mod 6 gives -4 to 1 here, and the bump skips the excluded degree. A draw
                // of 3 gives -1, which Minor keeps and Major raises to 0; a draw of 5 gives 1,
                // which both modes raise to 2.
                signed char root = static_cast<signed char>(bassGenerator.Rand() % 6 - 4);
                if ((properties.mode == Mode::Minor && root >= 1) || (properties.mode == Mode::Major && root >= -1))
                    ++root;
                bassPart.chords.push_back(Triad(root));
            }
            FStructure.datas.bass.push_back(bassPart);
        }

        ChordDuration chordDuration;
        // Each chord lasts half a measure, 2 beats at four beats to the measure, so each
        // four-chord part spans 8 beats.
        float const halfMeasure = static_cast<float>(properties.beats_per_measure) / 2.0f;
        chordDuration.durations.assign(4, halfMeasure);
        FStructure.datas.chordDurations.push_back(chordDuration);

        DrawSeedIFN(2, bassGenerator);
        RandomNumberGenerator bassPatternGenerator(FSeeds[2]);
        std::cout << "Bass Pattern: " << FSeeds[2] << std::endl;

        // Patterns 0 and 1 are sparse and pattern 2 is dense; each draws from the one generator in
        // that order.
        for (bool const dense : {false, false, true})
        {
            Pattern pattern;
            Blocks::CreateBassPattern(pattern, bassPatternGenerator, dense);
            FStructure.datas.bassPatterns.push_back(pattern);
        }

        DrawSeedIFN(3, bassPatternGenerator);
        // Seed 3 is only settled and printed here; the composing method builds the melody
        // generator from it.
        std::cout << "Melody: " << FSeeds[3] << std::endl;
        return properties;
    }

    void PatternGenerator::PrintPropertiesReport(MusicProperties const& parProperties) const
    {
        std::string const keyName = NoteIdToString(parProperties.key);
        std::cout << "\nProperties: \n"
                  << "    key: " << keyName.substr(0, keyName.size() - 1) << "\n"
                  << "    mode: " << (parProperties.mode == Mode::Major ? "Major" : "Minor") << "\n"
                  << "    tempo: " << static_cast<unsigned int>(parProperties.tempo) << "\n"
                  << std::endl;
    }

    namespace
    {
        using Entries = std::vector<std::pair<unsigned int, float>>;
        using BassEntries = std::vector<std::pair<BassInfos, float>>;

        BassInfos const B0(0, 0, {0});
        BassInfos const B1(1, 0, {1});
        BassInfos const B2(0, 0, {2});

        MicroStructure MakeSection(MusicProperties const& parProperties, BassEntries parBass, Entries parMelody,
                                   Entries parSecondMelody, Entries parVolumes)
        {
            MicroStructure section;
            section.properties = parProperties;
            section.bass = std::move(parBass);
            section.melody = std::move(parMelody);
            section.secondMelody = std::move(parSecondMelody);
            section.volumeIds = std::move(parVolumes);
            return section;
        }
    } // namespace

    // Makes three base melodies of eight two-beat cells (16 beats) from one melody generator:
    // melodies 0 and 2 over the first bass part and melody 1 over the second. Each is pushed as a
    // copy, so the octave change below touches only the copies pushed after it.
    void PatternGenerator::Random()
    {
        MusicProperties properties = ComposeSkeleton(L"Random");
        RandomNumberGenerator melodyGenerator(FSeeds[3]);
        Datas& datas = FStructure.datas;
        std::vector<Chord> const chords0 = datas.bass[0].chords;
        std::vector<Chord> const chords1 = datas.bass[1].chords;

        Pattern melodies[3];
        std::vector<Chord> const* const melodyChords[3] = {&chords0, &chords1, &chords0};
        for (int id = 0; id < 3; ++id)
        {
            melodies[id].octave = 4;
            melodies[id].duration_in_beats = 16.0f;
            melodies[id].loop = id == 0 ? 1 : 0;
            Blocks::CreateMelody(*melodyChords[id], properties.key, properties.mode, melodies[id].states,
                                 melodyGenerator, 8);
            datas.melody.push_back(melodies[id]);
        }
        // Melodies 3 and 4: melodies 0 and 2 an octave lower.
        melodies[0].octave = 3;
        datas.melody.push_back(melodies[0]);
        melodies[2].octave = 3;
        datas.melody.push_back(melodies[2]);

        properties.nbMeasures = 8;
        // In each section, the bass, melody and volume lists add up to the same number of beats:
        // 16 + 16, 16 + 16 and 24 + 8 each give 32, the eight measures of four beats.
        FStructure.microStructures.push_back(
            MakeSection(properties, {{B0, 16.0f}, {B1, 16.0f}}, {{0, 16.0f}, {1, 16.0f}}, {}, {{0, 24.0f}, {1, 8.0f}}));
        FStructure.microStructures.push_back(MakeSection(properties, {{B2, 32.0f}}, {{0, 16.0f}, {2, 16.0f}},
                                                         {{3, 16.0f}, {4, 16.0f}}, {{2, 24.0f}, {3, 8.0f}}));
        // The last section sounds a semitone higher; its extra 0.1 beat lays
        // the first notes once more at beat 32.
        properties.key = static_cast<unsigned char>(properties.key + 1);
        properties.nbMeasures = 9;
        // The sections use melodies 0, 1, then 0, 2, then 0, 0, so GetPropertiesAsString prints
        // the structure as ABACAA.
        FStructure.microStructures.push_back(
            MakeSection(properties, {{B2, 32.1f}}, {{0, 32.0f}, {0, 0.1f}}, {{3, 32.0f}, {3, 0.1f}}, {{4, 32.1f}}));

        PrintPropertiesReport(properties);
        // Clearing the text makes the next composition draw fresh seeds from the clock, unless a
        // new text is set first.
        FSeedText.clear();
    }

    // Works like Random, but each base melody is made from cells drawn for it alone. These are two
    // rhythm cells (three draws each) and two note cells (eight draws each), then two draws per
    // chord pick among them.
    void PatternGenerator::PatternRepeat()
    {
        MusicProperties properties = ComposeSkeleton(L"PatternRepeat");
        RandomNumberGenerator melodyGenerator(FSeeds[3]);
        Datas& datas = FStructure.datas;
        std::vector<Chord> const chords0 = datas.bass[0].chords;
        std::vector<Chord> const chords1 = datas.bass[1].chords;

        // Each base melody repeats two rhythm cells and two note cells drawn
        // afresh for it.
        std::vector<float> rythms[2];
        std::vector<signed char> notes[2];
        Pattern melodies[3];
        std::vector<Chord> const* const melodyChords[3] = {&chords0, &chords1, &chords0};
        for (int id = 0; id < 3; ++id)
        {
            Blocks::GenerateRythmPattern(rythms[0], melodyGenerator);
            Blocks::GenerateRythmPattern(rythms[1], melodyGenerator);
            Blocks::GenerateNotePattern(notes[0], melodyGenerator);
            Blocks::GenerateNotePattern(notes[1], melodyGenerator);
            melodies[id].octave = 4;
            melodies[id].duration_in_beats = 16.0f;
            melodies[id].loop = id == 0 ? 1 : 0;
            Blocks::CreateMelodyFromPatterns(melodies[id].states, rythms, notes, *melodyChords[id], properties.key,
                                             properties.mode, melodyGenerator, 8);
            datas.melody.push_back(melodies[id]);
        }

        // Derived melodies 3 to 5, built on the local copies of 1, 2 and 0.
        Blocks::AddChordsOnBeat(melodies[1].states, chords1);
        datas.melody.push_back(melodies[1]);
        // Melody 3 is melody 1 with chord tones; melodies 4 and 5 are melodies 2 and 0 with a
        // sub-melody and then chord tones. The sub-melody must come first, because it cuts each
        // melody note to a sixteenth and the chord tones copy that length. Every rhythm cell has
        // an onset at 0, so each even beat holds a melody state, and the sub-melody, which stops
        // before the next state, never lands on one.
        Blocks::AddSubMelody(melodies[2].states, melodyGenerator, chords0, properties.key, properties.mode);
        Blocks::AddChordsOnBeat(melodies[2].states, chords0);
        datas.melody.push_back(melodies[2]);
        // The sub-melody draws come from the same generator after all the base melodies, melody
        // 2's before melody 0's, so reordering these calls changes the piece.
        Blocks::AddSubMelody(melodies[0].states, melodyGenerator, chords0, properties.key, properties.mode);
        Blocks::AddChordsOnBeat(melodies[0].states, chords0);
        datas.melody.push_back(melodies[0]);

        properties.nbMeasures = 8;
        // The sections use melodies 0, 1, then 3, 4, then 5, 5, so the structure prints as ABDEFF.
        FStructure.microStructures.push_back(
            MakeSection(properties, {{B0, 16.0f}, {B1, 16.0f}}, {{0, 16.0f}, {1, 16.0f}}, {}, {{0, 24.0f}, {1, 8.0f}}));
        FStructure.microStructures.push_back(
            MakeSection(properties, {{B1, 16.0f}, {B2, 16.0f}}, {{3, 16.0f}, {4, 16.0f}}, {}, {{2, 24.0f}, {3, 8.0f}}));
        properties.key = static_cast<unsigned char>(properties.key + 1);
        properties.nbMeasures = 9;
        FStructure.microStructures.push_back(
            MakeSection(properties, {{B2, 32.1f}}, {{5, 32.0f}, {5, 0.1f}}, {}, {{4, 32.1f}}));

        PrintPropertiesReport(properties);
        FSeedText.clear();
    }

    // ---------------------------------------------------------------------
    // 4. The piece description
    // ---------------------------------------------------------------------

    namespace
    {
        // A pitch of the description in signed arithmetic: a flat below A
        // (255 in 8 bits) is -1 and a sharp past 255 is 256.
        int SignedPitch(unsigned char parPitch, signed char parAccidental)
        {
            // Both tests compare as int after promotion. Pitch 255 with accidental -1 meets 255 >=
            // 255 and gives -1; pitch 0 with accidental +1 meets 0 < 1 and gives 256.
            if (parAccidental < 0 && parPitch >= 256 + parAccidental)
                return parPitch - 256;
            if (parAccidental > 0 && parPitch < parAccidental)
                return parPitch + 256;
            return parPitch;
        }

        std::wstring Widen(std::string const& parText)
        {
            // Each char becomes one wchar_t of the same value, which keeps ASCII names unchanged.
            return std::wstring(parText.begin(), parText.end());
        }
    } // namespace

    std::wstring PatternGenerator::GetPropertiesAsString() const
    {
        std::wostringstream text;
        text << L"Algorithm: " << FAlgorithmName << L"\n\n";
        // Prints the four seeds as stored. Entering them as seed text sets all four, so no seed is
        // drawn again.
        text << L"Seed: " << FSeeds[0] << L' ' << FSeeds[1] << L' ' << FSeeds[2] << L' ' << FSeeds[3] << L"\n\n";
        text << L"Properties:\n";
        if (FStructure.microStructures.empty())
            return text.str();

        // Everything below describes the first section.
        MusicProperties const& properties = FStructure.microStructures.front().properties;
        text << L"    Key: " << Widen(PitchClassName(properties.key)) << L"\n";
        text << L"    Mode: " << (properties.mode == Mode::Major ? L"Major" : L"Minor") << L"\n";
        text << L"    Tempo: " << static_cast<unsigned int>(properties.tempo) << L"\n";
        text << L"    Beats per Measure: " << static_cast<unsigned int>(properties.beats_per_measure) << L"\n\n";

        text << L"Structure: ";
        // Each melody id becomes a letter counted from 65, 'A': ids 0, 1 and 3 print A, B and D.
        for (MicroStructure const& section : FStructure.microStructures)
            for (std::pair<unsigned int, float> const& entry : section.melody)
                text << static_cast<wchar_t>(65 + entry.first);
        text << L"\n\n";

        // Every chord is named in the first section's scale.
        text << L"Chords:";
        scale keyScale;
        GetScaleFromKey(properties.key, properties.mode, keyScale);
        for (BassPart const& bassPart : FStructure.datas.bass)
        {
            text << L"\n   ";
            for (Chord const& chord : bassPart.chords)
            {
                std::vector<Degree> const& degrees = chord.GetDegrees();
                if (degrees.empty())
                    continue;
                int const root = SignedPitch(GetPitchInScale(keyScale, degrees[0]), degrees[0].accidental);
                text << L' ' << Widen(PitchClassName(root));
                if (degrees.size() < 2)
                    continue;
                int const second = SignedPitch(GetPitchInScale(keyScale, degrees[1]), degrees[1].accidental);
                // % keeps the sign of the difference, so both signs are tested; a second 9
                // semitones below the root gives -9. Only the first two degrees of each chord
                // decide the m suffix.
                int const interval = (second - root) % 12;
                if (interval == 3 || interval == -3 || interval == 9 || interval == -9)
                    text << L"m";
            }
        }
        return text.str();
    }

    // ---------------------------------------------------------------------
    // 5. Fixed test pieces
    // ---------------------------------------------------------------------

    void PatternGenerator::TestGen()
    {
        ClearStructure();
        MusicProperties properties;
        properties.key = 10;
        properties.mode = Mode::Minor;
        properties.tempo = 72;
        properties.beats_per_measure = 4;

        // A bass part without chords against four durations: laying it out
        // gives the music generator's reports and no note.
        BassPart bassPart;
        bassPart.loop = 1;
        FStructure.datas.bass.push_back(bassPart);
        ChordDuration chordDuration;
        chordDuration.durations.assign(4, static_cast<float>(properties.beats_per_measure) / 2.0f);
        FStructure.datas.chordDurations.push_back(chordDuration);
        FStructure.datas.bassPatterns.push_back(Pattern());
        Pattern melody;
        melody.loop = 0;
        melody.duration_in_beats = 16.0f;
        FStructure.datas.melody.push_back(melody);
        FStructure.datas.volumes.push_back(Volume());

        properties.nbMeasures = 4;
        // One section of 16 beats, the four measures of four beats, with the bass, melody and
        // volume entries each that long.
        FStructure.microStructures.push_back(
            MakeSection(properties, {{BassInfos(0, 0, {0}), 16.0f}}, {{0, 16.0f}}, {}, {{0, 16.0f}}));
    }

    namespace
    {
        // A bass pattern of the test piece: the root alone with the pedal
        // renewed, then chords of chord steps, each note half a beat.
        Pattern TavrinBassPattern(float parDuration,
                                  std::vector<std::pair<float, std::vector<signed char>>> const& parStates)
        {
            // The first state is the root at volume 0.5 with flags 3, the same value
            // CreateBassPattern gives its root. Later states are quieter chords at 0.125. The
            // timing filter runs last, on the finished pattern.
            Pattern pattern;
            pattern.octave = 2;
            pattern.duration_in_beats = parDuration;
            pattern.loop = 0;
            for (auto const& [time, degrees] : parStates)
            {
                bool const first = pattern.states.empty();
                std::vector<Note> notes;
                for (signed char const degree : degrees)
                    notes.push_back(Note(degree, 0, first ? 0.5f : 0.125f, 0.5f, NoteLabel::Bass));
                pattern.states.push_back(State(time, notes, first ? 3 : 0));
            }
            Blocks::RomanticRithmFilter(pattern);
            return pattern;
        }

        struct TavrinNote
        {
            float time;
            signed char degree;
            float volume;
            float duration;
        };

        // An eight-beat melody at octave 4, given the same timing filter as its bass patterns.
        Pattern TavrinMelody(std::vector<TavrinNote> const& parNotes)
        {
            Pattern pattern;
            pattern.octave = 4;
            pattern.duration_in_beats = 8.0f;
            pattern.loop = 0;
            for (TavrinNote const& note : parNotes)
                pattern.states.push_back(
                    State(note.time, Note(note.degree, 0, note.volume, note.duration, NoteLabel::Melody), 0));
            Blocks::RomanticRithmFilter(pattern);
            return pattern;
        }
    } // namespace

    void PatternGenerator::TestTavrin()
    {
        ClearStructure();
        MusicProperties properties;
        properties.key = 1;
        properties.mode = Mode::Minor;
        properties.tempo = 68;
        properties.beats_per_measure = 4;

        Datas& datas = FStructure.datas;
        datas.volumes.push_back(Volume(0.2f, 0.2f));

        BassPart bassPart0;
        bassPart0.loop = 0;
        bassPart0.chords = {Triad(0), Triad(3), Triad(0)};
        datas.bass.push_back(bassPart0);
        BassPart bassPart1;
        bassPart1.loop = 0;
        bassPart1.chords = {Triad(3), Chord(Degree(4, 0), Degree(2, 1), Degree(4, 0), Degree(6, 0)), Triad(0)};
        datas.bass.push_back(bassPart1);

        float const measure = static_cast<float>(properties.beats_per_measure);
        ChordDuration chordDuration;
        // Chords of 2, 2 and 4 beats, so each bass part spans 8 beats, matching the two 8-beat
        // melodies.
        chordDuration.durations = {measure / 2.0f, measure / 2.0f, measure};
        datas.chordDurations.push_back(chordDuration);

        // Three bass patterns of 2 beats and one of 4; the first state of each is the lone root.
        datas.bassPatterns.push_back(
            TavrinBassPattern(2.0f, {{0.0f, {0}}, {0.5f, {2, 3}}, {1.0f, {3, 4}}, {1.5f, {4, 5}}}));
        datas.bassPatterns.push_back(
            TavrinBassPattern(2.0f, {{0.0f, {-1}}, {0.5f, {1, 2}}, {1.0f, {2, 3}}, {1.5f, {3, 4}}}));
        datas.bassPatterns.push_back(TavrinBassPattern(4.0f, {{0.0f, {0}},
                                                              {0.5f, {2, 3, 4}},
                                                              {1.0f, {3, 4, 5}},
                                                              {1.5f, {3, 4, 5}},
                                                              {2.0f, {4, 5, 6}},
                                                              {2.5f, {3, 4, 5}},
                                                              {3.0f, {3, 4, 5}},
                                                              {3.5f, {2, 3, 4}}}));
        datas.bassPatterns.push_back(
            TavrinBassPattern(2.0f, {{0.0f, {-3}}, {0.5f, {0, 2}}, {1.0f, {2, 3}}, {1.5f, {3, 4}}}));

        // The last note starts at 6.0 and lasts 2 beats, ending exactly at the melody's 8 beats;
        // the second melody ends the same way.
        datas.melody.push_back(TavrinMelody({{0.0f, 4, 0.8f, 1.0f},
                                             {1.0f, 7, 1.0f, 1.0f},
                                             {2.0f, 6, 0.9f, 1.0f},
                                             {3.0f, 5, 0.7f, 1.0f},
                                             {4.0f, 4, 0.7f, 1.5f},
                                             {5.5f, 2, 0.5f, 0.25f},
                                             {5.75f, 3, 0.5f, 0.25f},
                                             {6.0f, 4, 0.7f, 2.0f}}));
        datas.melody.push_back(TavrinMelody({{0.0f, 3, 0.8f, 1.5f},
                                             {1.5f, 2, 1.0f, 0.25f},
                                             {1.75f, 1, 0.9f, 0.25f},
                                             {2.0f, 4, 0.7f, 1.5f},
                                             {3.5f, 4, 0.7f, 0.5f},
                                             {4.0f, 0, 0.5f, 1.5f},
                                             {5.5f, 1, 0.5f, 0.5f},
                                             {6.0f, 2, 0.7f, 2.0f}}));

        // A one-measure introduction of the bass alone, then six measures.
        properties.nbMeasures = 1;
        // The introduction is 2 + 2 = 4 beats, one measure. The main section holds three 8-beat
        // entries, 24 beats, or six measures, matched by its single 24-beat volume entry.
        FStructure.microStructures.push_back(
            MakeSection(properties, {{BassInfos(0, 0, {0}), 2.0f}, {BassInfos(0, 0, {0}), 2.0f}}, {}, {}, {{0, 4.0f}}));
        properties.nbMeasures = 6;
        FStructure.microStructures.push_back(MakeSection(properties,
                                                         {{BassInfos(0, 0, {0, 1, 2}), 8.0f},
                                                          {BassInfos(1, 0, {1, 3, 2}), 8.0f},
                                                          {BassInfos(0, 0, {0, 1, 2}), 8.0f}},
                                                         {{0, 8.0f}, {1, 8.0f}, {0, 8.0f}}, {}, {{0, 24.0f}}));
    }
} // namespace Music
} // namespace Global
