// Degrees, scales and chords; the piece data types; piano keys, note names
// and label colours.
#include "app/Sources/Music/Chord.h"
#include "app/Sources/Music/Music.h"
#include "app/Sources/Music/MusicHelper.h"
#include "app/Tests/Music/MusicTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Global;
using namespace Global::Music;
using MusicTest::ReportsOf;
using MusicTest::Summaries;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace
{
// Builds a scale from an empty one so that the result holds only this call's pitches;
// GetScaleFromKey adds to what its output already holds, as the twice case below shows.
scale ScaleOf(unsigned char parKey, Mode::Type parMode)
{
    scale result;
    GetScaleFromKey(parKey, parMode, result);
    return result;
}

// Flattens a chord into degree, accidental pairs so that a single ElementsAre checks both; e.g.
// root (-3, 0) with offsets 2 and 4 gives -3, 0, -1, 0, 1, 0.
std::vector<int> DegreesOf(Chord const& parChord)
{
    std::vector<int> values;
    for (Degree const& degree : parChord.GetDegrees())
    {
        values.push_back(degree.degree);
        values.push_back(degree.accidental);
    }
    return values;
}
} // namespace

// Each pitch is the key plus the mode's step and is not reduced mod 12, so the scale of key 11
// runs up to 22.
TEST(Scales, EveryKeyInBothModesRisesByTheModesSteps)
{
    // Semitones above the key for the seven degrees of each mode.
    int const majorSteps[7] = {0, 2, 4, 5, 7, 9, 11};
    int const minorSteps[7] = {0, 2, 3, 5, 7, 8, 10};
    for (int key = 0; key < 12; ++key)
    {
        scale const major = ScaleOf(static_cast<unsigned char>(key), Mode::Major);
        scale const minor = ScaleOf(static_cast<unsigned char>(key), Mode::Minor);
        ASSERT_EQ(major.size(), 7u);
        ASSERT_EQ(minor.size(), 7u);
        for (int i = 0; i < 7; ++i)
        {
            EXPECT_EQ(major[i], key + majorSteps[i]) << "key " << key;
            EXPECT_EQ(minor[i], key + minorSteps[i]) << "key " << key;
        }
    }
    // Pitches past 11 stay as they are: key 11 major gives 13, 15 and so on, not 1, 3.
    EXPECT_THAT(ScaleOf(11, Mode::Major), ElementsAre(11, 13, 15, 16, 18, 20, 22));

    // Two calls on one scale leave 14 pitches, the major ones first, so the function appends and
    // never clears its output.
    scale twice;
    GetScaleFromKey(0, Mode::Major, twice);
    GetScaleFromKey(0, Mode::Minor, twice);
    EXPECT_THAT(twice, ElementsAre(0, 2, 4, 5, 7, 9, 11, 0, 2, 3, 5, 7, 8, 10));
}

// A degree d maps to index d mod 7 taken non-negative and to octave floor(d / 7); e.g. -8 gives
// index 6 (pitch 11) in octave -2, 127 gives index 1 (pitch 2) in octave 18, and -128 gives index
// 5 (pitch 9) in octave -19.
TEST(Scales, IndexAndOctaveRule)
{
    struct Case
    {
        int degree;
        int pitch; // in the scale of key 0 Major
        int octave;
    };
    Case const cases[] = {{0, 0, 0},    {6, 11, 0}, {7, 0, 1},    {9, 4, 1},    {-1, 11, -1},  {-7, 0, -1},
                          {-8, 11, -2}, {14, 0, 2}, {-14, 0, -2}, {127, 2, 18}, {-128, 9, -19}};
    scale const cMajor = ScaleOf(0, Mode::Major);
    for (Case const& c : cases)
    {
        // Starts at 99 so that the check proves the call writes the octave, even when it is 0.
        signed char octave = 99;
        EXPECT_EQ(GetPitchInScale(cMajor, Degree(static_cast<signed char>(c.degree), 0), octave), c.pitch) << c.degree;
        EXPECT_EQ(octave, c.octave) << c.degree;
        // GetOctaveInScale takes the scale size and the degree, and must agree with the octave
        // that the three-argument GetPitchInScale writes out.
        EXPECT_EQ(GetOctaveInScale(7, static_cast<signed char>(c.degree)), c.octave) << c.degree;
        EXPECT_EQ(GetPitchInScale(cMajor, Degree(static_cast<signed char>(c.degree), 0)), c.pitch) << c.degree;
    }
    EXPECT_EQ(GetOctaveInScale(7, 6), 0);
    // The rule divides by the size it is given, not by 7: with size 3, degree -1 is still one
    // octave down.
    EXPECT_EQ(GetOctaveInScale(3, -1), -1);
}

// The pitch is an unsigned char, so degree 0 with a flat in key 0 gives 0 - 1 = 255 and not -1;
// adding 12 * 4 = 48 wraps back to 47.
TEST(Scales, AccidentalsWrapInEightBits)
{
    scale const cMajor = ScaleOf(0, Mode::Major);
    signed char octave = 99;
    unsigned char const pitch = GetPitchInScale(cMajor, Degree(0, -1), octave);
    EXPECT_EQ(pitch, 255);
    EXPECT_EQ(octave, 0);
    // As a key in octave 4: one below key 48.
    EXPECT_EQ(static_cast<unsigned char>(pitch + 12 * 4), 47);
    // A sharp on degree 2 (pitch 4) gives 5.
    EXPECT_EQ(GetPitchInScale(cMajor, Degree(2, 1)), 5);
}

// An accidental of 2 makes one Error naming the range condition with an empty message, yet it is
// still added: degree 1 (pitch 2) plus 2 gives 4.
TEST(Scales, AccidentalOutsideOneSemitoneIsReportedAndUsed)
{
    scale const cMajor = ScaleOf(0, Mode::Major);
    unsigned char pitch = 0;
    auto const reports = ReportsOf([&] { pitch = GetPitchInScale(cMajor, Degree(1, 2)); });
    EXPECT_EQ(pitch, 4);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, "Error");
    EXPECT_EQ(reports[0].condition, "parDegree.accidental >= -1 && parDegree.accidental <= 1");
    EXPECT_THAT(reports[0].file, testing::EndsWith("Sources/Music/Chord.cpp"));
    EXPECT_EQ(reports[0].message, "");
}

TEST(Scales, EmptyScaleIsReportedAndGivesNeutralValues)
{
    scale const empty;
    // Pitch and octave start at 1 so that the checks prove the call writes 0 into both.
    unsigned char pitch = 1;
    signed char octave = 1;
    // The empty scale fails the index check with a Fatal report, and the call then answers 0
    // instead of indexing; the octave rule with size 0 answers 0 as well.
    auto const reports = ReportsOf([&] { pitch = GetPitchInScale(empty, Degree(3, 0), octave); });
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(octave, 0);
    EXPECT_THAT(Summaries(reports), ElementsAre("Fatal: id < parScale.size()"));
    EXPECT_EQ(GetOctaveInScale(0, 5), 0);
}

// The signed interval is the second pitch minus the first, octaves counted: degree 7 is 12 above
// degree 0, and degree -1 is pitch 11 one octave down, so 11 - 12 = -1. The absolute form drops
// the sign either way round.
TEST(Scales, Intervals)
{
    scale const cMajor = ScaleOf(0, Mode::Major);
    EXPECT_EQ(GetIntervalBetweenDegrees(cMajor, Degree(0, 0), Degree(7, 0)), 12);
    EXPECT_EQ(GetIntervalBetweenDegrees(cMajor, Degree(7, 0), Degree(0, 0)), -12);
    EXPECT_EQ(GetIntervalBetweenDegrees(cMajor, Degree(0, 0), Degree(2, 0)), 4);
    EXPECT_EQ(GetIntervalBetweenDegrees(cMajor, Degree(0, 0), Degree(-1, 0)), -1);
    EXPECT_EQ(GetAbsoluteIntervalBetweenDegrees(cMajor, Degree(2, 0), Degree(0, 0)), 4);
    EXPECT_EQ(GetAbsoluteIntervalBetweenDegrees(cMajor, Degree(0, 0), Degree(2, 0)), 4);
    EXPECT_EQ(GetAbsoluteIntervalBetweenDegrees(cMajor, Degree(3, 0), Degree(3, 0)), 0);
}

// Output is appended after the 99, and a pitch is added once for each equal pitch in the second
// scale, so 4 comes twice. Pitches an octave apart such as 12 and 24 do not match.
TEST(Scales, IntersectionKeepsEveryExactMatch)
{
    scale out = {99};
    GetIntersectionBetweenScales({0, 2, 4}, {4, 4, 9}, out);
    EXPECT_THAT(out, ElementsAre(99, 4, 4));
    scale none;
    GetIntersectionBetweenScales({0, 12}, {24}, none);
    EXPECT_TRUE(none.empty());
}

// The expected row depends only on the degree mod 7 and on the mode, never on the key: all 12 keys
// and every degree from -14 to 13 must read the same table.
TEST(Scales, RelativeScaleTableForEveryKeyAndDegree)
{
    std::vector<std::vector<unsigned char>> const major = {
        {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5},    {0, 1, 2, 4, 5, 6}, {0, 1, 2, 3, 4, 5},
        {0, 1, 2, 4, 5, 6},    {0, 1, 2, 3, 4, 5, 6}, {1, 2, 4, 5, 6}};
    std::vector<std::vector<unsigned char>> const minor = {
        {0, 1, 2, 3, 4, 5, 6}, {0, 1, 3, 4, 6},    {0, 1, 2, 3, 4, 5, 6}, {0, 2, 3, 4, 5, 6},
        {0, 1, 2, 3, 4, 6},    {0, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 6}};
    for (int key = 0; key < 12; ++key)
        for (int degree = -14; degree < 14; ++degree)
        {
            // C++ remainders keep the sign, so adding 7 and taking mod 7 again maps into 0 to 6;
            // e.g. -6 % 7 is -6, then 1, so degree -6 reads row 1.
            std::size_t const row = static_cast<std::size_t>(((degree % 7) + 7) % 7);
            std::vector<unsigned char> outMajor;
            std::vector<unsigned char> outMinor;
            GetIntersectionBetweenRelativeScales(static_cast<unsigned char>(key), Mode::Major,
                                                 static_cast<signed char>(degree), outMajor);
            GetIntersectionBetweenRelativeScales(static_cast<unsigned char>(key), Mode::Minor,
                                                 static_cast<signed char>(degree), outMinor);
            EXPECT_EQ(outMajor, major[row]) << "key " << key << " degree " << degree;
            EXPECT_EQ(outMinor, minor[row]) << "key " << key << " degree " << degree;
        }

    // The result is appended after the 42: degree -6 reads row 1 of the major table.
    std::vector<unsigned char> appended = {42};
    GetIntersectionBetweenRelativeScales(3, Mode::Major, -6, appended);
    EXPECT_THAT(appended, ElementsAre(42, 0, 1, 2, 3, 4, 5));
}

// Each constructor stores the root, then the root plus each offset, adding degrees and accidentals
// apart: root (0, 1) with offsets (2, 0) and (4, -1) gives (2, 1) and (4, 0).
TEST(Chords, ConstructorsAddTheOffsetsToTheRoot)
{
    EXPECT_THAT(DegreesOf(Chord(Degree(-3, 0), Degree(2, 0), Degree(4, 0))), ElementsAre(-3, 0, -1, 0, 1, 0));
    EXPECT_THAT(DegreesOf(Chord(Degree(0, 1), Degree(2, 0), Degree(4, -1))), ElementsAre(0, 1, 2, 1, 4, 0));
    EXPECT_THAT(DegreesOf(Chord(Degree(4, 0), Degree(2, 1), Degree(4, 0), Degree(6, 0))),
                ElementsAre(4, 0, 6, 1, 8, 0, 10, 0));
    EXPECT_THAT(DegreesOf(Chord(Degree(1, 0), Degree(2, 0), Degree(4, 0), Degree(6, 0), Degree(8, 0))),
                ElementsAre(1, 0, 3, 0, 5, 0, 7, 0, 9, 0));
    // Signed 8-bit sums wrap.
    EXPECT_THAT(DegreesOf(Chord(Degree(127, 0), Degree(1, 0), Degree(2, 0))), ElementsAre(127, 0, -128, 0, -127, 0));
}

// A step indexes the chord's degrees by the same mod and floor rule as scales, with the chord size
// as divisor. With a triad, 3 is the root one octave up, -4 is index 2 (degree 4) two octaves
// down, and 7 is index 1 (degree 2) two octaves up. The triad's own accidentals are 0, so the
// step's accidental shows unchanged in the result.
TEST(Chords, DegreeInChord)
{
    Chord const triad(Degree(0, 0), Degree(2, 0), Degree(4, 0));
    struct Case
    {
        int step;
        int accidental;
        int degree;
        int resultAccidental;
        int octave;
    };
    Case const cases[] = {{0, 0, 0, 0, 0}, {2, 0, 4, 0, 0},   {3, 0, 0, 0, 1},     {-1, 0, 4, 0, -1},
                          {1, 1, 2, 1, 0}, {-3, 0, 0, 0, -1}, {-4, -1, 4, -1, -2}, {7, 0, 2, 0, 2}};
    for (Case const& c : cases)
    {
        // Starts at 99 so that an octave of 0 is proven written.
        signed char octave = 99;
        Degree const result = GetDegreeInChord(
            triad, Degree(static_cast<signed char>(c.step), static_cast<signed char>(c.accidental)), octave);
        EXPECT_EQ(result.degree, c.degree) << c.step;
        EXPECT_EQ(result.accidental, c.resultAccidental) << c.step;
        EXPECT_EQ(octave, c.octave) << c.step;
    }
}

// Clearing through the non-const GetDegrees leaves a chord with no degrees. The call reports the
// out-of-range accidental 3 first, then a Fatal index check, and answers degree (0, 0) with octave
// 0.
TEST(Chords, DegreeInEmptyChordIsReportedAndNeutral)
{
    Chord chord(Degree(0, 0), Degree(2, 0), Degree(4, 0));
    chord.GetDegrees().clear();
    signed char octave = 5;
    Degree result(9, 1);
    auto const reports = ReportsOf([&] { result = GetDegreeInChord(chord, Degree(2, 3), octave); });
    EXPECT_EQ(result.degree, 0);
    EXPECT_EQ(result.accidental, 0);
    EXPECT_EQ(octave, 0);
    EXPECT_THAT(Summaries(reports), ElementsAre("Error: parDegree.accidental >= -1 && parDegree.accidental <= 1",
                                                "Fatal: id < chordDegrees.size()"));
}

// The Note constructor without an accidental gives 0. The two-note and vector State constructors
// keep the notes in argument order and store the flags as given.
TEST(PieceData, ConstructorsKeepTheOrderOfNotes)
{
    Note const a(2, 0.8f, 1.0f, NoteLabel::Melody);
    Note const b(2, -1, 0.8f, 1.0f, NoteLabel::Melody);
    Note const c(5, 0.1f, 0.5f, NoteLabel::Bass);
    EXPECT_EQ(a.accidental, 0);
    EXPECT_EQ(b.accidental, -1);

    State const two(1.5f, a, b, 0);
    ASSERT_EQ(two.notes.size(), 2u);
    EXPECT_EQ(two.notes[0].accidental, 0);
    EXPECT_EQ(two.notes[1].accidental, -1);
    EXPECT_EQ(two.flags, 0);
    State const listed(0.0f, std::vector<Note>{c, a, b}, 3);
    ASSERT_EQ(listed.notes.size(), 3u);
    EXPECT_EQ(listed.notes[0].degree, 5);
    EXPECT_EQ(listed.notes[2].accidental, -1);
    EXPECT_EQ(listed.flags, 3);
}

// A moved Pattern leaves its source with no states, and a copied MicroStructure owns its own
// melody, so growing or editing the copy leaves the original's one entry with id 0.
TEST(PieceData, CopiesAreDeepAndMovesEmptyTheSource)
{
    Pattern pattern;
    pattern.states.push_back(State(0.0f, Note(0, 1.0f, 1.0f, NoteLabel::Melody), 0));
    Pattern moved(std::move(pattern));
    EXPECT_TRUE(pattern.states.empty());
    EXPECT_EQ(moved.states.size(), 1u);

    MicroStructure section;
    EXPECT_TRUE(section.bass.empty() && section.melody.empty() && section.secondMelody.empty() &&
                section.volumeIds.empty());
    section.melody.push_back({0, 16.0f});
    MicroStructure copy = section;
    copy.melody.push_back({1, 16.0f});
    copy.melody[0].first = 7;
    EXPECT_EQ(section.melody.size(), 1u);
    EXPECT_EQ(section.melody[0].first, 0u);
}

// Key 0 is an A, as NoteNames shows, so the black keys in each 12 are 1, 4, 6, 9 and 11. Each key
// is either black or white, never both, and the 88 keys hold 52 white ones.
TEST(PianoKeys, BlackAndWhiteKeys)
{
    std::vector<int> black;
    for (int key = 0; key < 12; ++key)
    {
        if (IsBlackKey(static_cast<unsigned char>(key)))
            black.push_back(key);
        EXPECT_NE(IsBlackKey(static_cast<unsigned char>(key)), IsWhiteKey(static_cast<unsigned char>(key)));
    }
    EXPECT_THAT(black, ElementsAre(1, 4, 6, 9, 11));
    // 87 mod 12 = 3, a white key.
    EXPECT_FALSE(IsBlackKey(87));

    int white = 0;
    for (int key = 0; key < 88; ++key)
        white += IsWhiteKey(static_cast<unsigned char>(key)) ? 1 : 0;
    EXPECT_EQ(white, 52);
}

// Keys from 88 up make a Warning on parKey < 88 but are still answered by their place in the
// 12-key cycle: 88 mod 12 = 4 is black.
TEST(PianoKeys, KeyBeyondTheKeyboardIsReportedAndAnswered)
{
    bool black = false;
    auto reports = ReportsOf([&] { black = IsBlackKey(88); });
    EXPECT_TRUE(black);
    EXPECT_THAT(Summaries(reports), ElementsAre("Warning: parKey < 88"));
    bool white = true;
    reports = ReportsOf([&] { white = IsWhiteKey(200); });
    EXPECT_TRUE(white); // 200 mod 12 = 8 (F)
    EXPECT_THAT(Summaries(reports), ElementsAre("Warning: parKey < 88"));
}

// The position counts the white keys below a key, so a black key shares the position of the white
// key under it: key 1 gives 0 like key 0, and key 4 gives 2 like key 3. GetKeyFromWhitePos maps a
// position back to its white key, and the loop checks that round trip over the whole keyboard.
TEST(PianoKeys, WhiteKeyPositions)
{
    std::pair<int, int> const positions[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {11, 6}, {12, 7}, {87, 51}};
    for (auto const& [key, position] : positions)
        EXPECT_EQ(GetPosInWhiteKey(static_cast<unsigned char>(key)), position) << key;
    std::pair<int, int> const keys[] = {{0, 0}, {1, 2}, {2, 3}, {6, 10}, {7, 12}, {51, 87}};
    for (auto const& [position, key] : keys)
        EXPECT_EQ(GetKeyFromWhitePos(static_cast<unsigned char>(position)), key) << position;

    int expectedPosition = 0;
    for (int key = 0; key < 88; ++key)
    {
        if (!IsWhiteKey(static_cast<unsigned char>(key)))
            continue;
        EXPECT_EQ(GetPosInWhiteKey(static_cast<unsigned char>(key)), expectedPosition);
        EXPECT_EQ(GetKeyFromWhitePos(GetPosInWhiteKey(static_cast<unsigned char>(key))), key);
        ++expectedPosition;
    }
}

// The octave number steps up at each C, not at A: key 2 (B) is in octave 1 and key 3 (C) in octave
// 2. Ids past 87 are still named, 99 giving C10. PitchClassName wraps any int into 12 names
// counted from A, negatives included: -1 gives G#, and 130 mod 12 = 10 gives G.
TEST(PianoKeys, NoteNames)
{
    std::pair<unsigned int, char const*> const names[] = {{0, "A1"},  {1, "A#1"}, {2, "B1"},  {3, "C2"},  {11, "G#2"},
                                                          {14, "B2"}, {15, "C3"}, {48, "A5"}, {87, "C9"}, {99, "C10"}};
    for (auto const& [id, name] : names)
        EXPECT_EQ(NoteIdToString(id), name) << id;
    EXPECT_EQ(PitchClassName(-1), "G#");
    EXPECT_EQ(PitchClassName(130), "G");
    EXPECT_EQ(PitchClassName(12), "A");
}

TEST(PianoKeys, LabelColours)
{
    struct Case
    {
        NoteLabel::Type label;
        unsigned short hue;
        float saturation;
        float lightness;
        float r, g, b;
    };
    Case const cases[] = {
        {NoteLabel::Default, 0, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f},
        {NoteLabel::Melody, 165, 1.0f, 0.6f, 0.2f, 1.0f, 0.8f},
        {NoteLabel::Bass, 270, 1.0f, 0.5f, 0.5f, 0.0f, 1.0f},
        {NoteLabel::SubMelody, 200, 1.0f, 0.6f, 0.2f, 0.7333333f, 1.0f},
    };
    for (Case const& c : cases)
    {
        ColorHSL const colour = GetColorFromLabel(c.label);
        EXPECT_EQ(colour.hue, c.hue);
        EXPECT_EQ(colour.saturation, c.saturation);
        EXPECT_EQ(colour.lightness, c.lightness);
        ColorRGBf const rgb = Color::HSLtoRGB(colour);
        EXPECT_NEAR(rgb.r, c.r, 1e-5f) << c.label;
        EXPECT_NEAR(rgb.g, c.g, 1e-5f) << c.label;
        EXPECT_NEAR(rgb.b, c.b, 1e-5f) << c.label;
    }

    ColorHSL grey;
    // Label value 4 is none of the four, so the call makes an Error with condition false and
    // answers a grey.
    auto const reports = ReportsOf([&] { grey = GetColorFromLabel(static_cast<NoteLabel::Type>(4)); });
    EXPECT_THAT(Summaries(reports), ElementsAre("Error: false"));
    EXPECT_EQ(grey.hue, 0);
    EXPECT_EQ(grey.saturation, 0.0f);
    EXPECT_EQ(grey.lightness, 0.5f);
    // With saturation 0, r, g and b all equal the lightness.
    ColorRGBf const rgb = Color::HSLtoRGB(grey);
    EXPECT_FLOAT_EQ(rgb.r, 0.5f);
    EXPECT_FLOAT_EQ(rgb.g, 0.5f);
    EXPECT_FLOAT_EQ(rgb.b, 0.5f);
}
