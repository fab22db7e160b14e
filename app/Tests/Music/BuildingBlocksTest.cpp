// The building blocks of the two compositions and the rhythm filter of the
// test piece.
#include "app/Sources/Music/PatternGenerator.h"
#include "app/Tests/Music/MusicTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Global;
using namespace Global::Music;
using namespace Global::Music::Blocks;
using MusicTest::ReportsOf;
using MusicTest::Summaries;
using testing::ElementsAre;

namespace
{
// A chord built on parRoot; as the expectations below show, Triad(2) stands for the degrees 2, 4
// and 6.
Chord Triad(int parRoot)
{
    return Chord(Degree(static_cast<signed char>(parRoot), 0), Degree(2, 0), Degree(4, 0));
}

// How many draws a block made: the number of Rand calls after which a
// fresh generator of the same seed is in the same state.
// (Two generators in the same state give the same next value, and only then.)
int DrawsMade(unsigned short parSeed, RandomNumberGenerator parUsed)
{
    // parUsed is a copy, so taking its next value leaves the caller's generator as it was. The
    // probe, copied from the fresh generator, peeks at each later value without advancing it. For
    // a block that made 7 draws, the probe after 7 calls of fresh.Rand returns next, and 7 comes
    // back. -1 means no match within 100000 draws.
    unsigned short const next = parUsed.Rand();
    RandomNumberGenerator fresh(parSeed);
    for (int draws = 0; draws < 100000; ++draws)
    {
        RandomNumberGenerator probe = fresh;
        if (probe.Rand() == next)
            return draws;
        fresh.Rand();
    }
    return -1;
}

// The first seed whose next parCount draws all satisfy parTest.
unsigned short SeedWhoseDraws(int parCount, std::function<bool(unsigned short)> const& parTest)
{
    // Seed 0 is skipped, so a return of 0 means that no seed up to 65535 passed.
    for (unsigned int seed = 1; seed < 65536; ++seed)
    {
        RandomNumberGenerator generator(static_cast<unsigned short>(seed));
        bool all = true;
        for (int i = 0; i < parCount && all; ++i)
            all = parTest(generator.Rand());
        if (all)
            return static_cast<unsigned short>(seed);
    }
    return 0;
}

std::vector<float> Times(std::vector<State> const& parStates)
{
    std::vector<float> times;
    for (State const& state : parStates)
        times.push_back(state.time_in_beats);
    return times;
}

// Reads front(), so every state passed in must hold at least one note.
std::vector<int> FirstDegrees(std::vector<State> const& parStates)
{
    std::vector<int> degrees;
    for (State const& state : parStates)
        degrees.push_back(state.notes.front().degree);
    return degrees;
}
} // namespace

// Eight sixteenths cover two beats, at 0, 0.25 … 1.75. The first is fixed at degree 0 with flags 3
// and volume 0.45, so only the other seven take a draw each, with degrees in 0 to 4. The seeds
// include the largest value, 65535.
TEST(BassPattern, DenseHasEightSixteenths)
{
    for (unsigned short const seed : {1, 777, 65535})
    {
        RandomNumberGenerator generator(seed);
        Pattern pattern;
        CreateBassPattern(pattern, generator, true);
        EXPECT_EQ(DrawsMade(seed, generator), 7);
        EXPECT_EQ(pattern.octave, 2);
        EXPECT_EQ(pattern.duration_in_beats, 2.0f);
        EXPECT_EQ(pattern.loop, 1);
        ASSERT_EQ(pattern.states.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i)
        {
            State const& state = pattern.states[i];
            EXPECT_EQ(state.time_in_beats, 0.25f * static_cast<float>(i));
            ASSERT_EQ(state.notes.size(), 1u);
            EXPECT_EQ(state.flags, i == 0 ? 3 : 0);
            EXPECT_EQ(state.notes[0].volume, i == 0 ? 0.45f : 0.2f);
            EXPECT_EQ(state.notes[0].duration, 0.25f);
            EXPECT_EQ(state.notes[0].label, NoteLabel::Bass);
            EXPECT_GE(state.notes[0].degree, 0);
            EXPECT_LE(state.notes[0].degree, 4);
        }
        EXPECT_EQ(pattern.states[0].notes[0].degree, 0);
    }
}

TEST(BassPattern, SparseHoldsNotesOnOddDraws)
{
    // A seed whose first seven draws are all odd makes every later sixteenth hold the first note,
    // leaving one state two beats long.
    unsigned short const allOdd = SeedWhoseDraws(7, [](unsigned short r) { return r % 2 == 1; });
    ASSERT_NE(allOdd, 0);
    RandomNumberGenerator generator(allOdd);
    Pattern pattern;
    CreateBassPattern(pattern, generator, false);
    EXPECT_EQ(DrawsMade(allOdd, generator), 7);
    ASSERT_EQ(pattern.states.size(), 1u);
    EXPECT_EQ(pattern.states[0].notes[0].duration, 2.0f);

    // In general: one draw per held sixteenth, two per new note.
    for (unsigned short const seed : {5, 1234, 40000})
    {
        RandomNumberGenerator any(seed);
        Pattern sparse;
        CreateBassPattern(sparse, any, false);
        // Each new note takes one draw more, so a pattern of three states (two new notes) makes 9
        // draws. The durations always add up to the pattern's two beats.
        int const newNotes = static_cast<int>(sparse.states.size()) - 1;
        EXPECT_EQ(DrawsMade(seed, any), 7 + newNotes);
        float total = 0.0f;
        for (State const& state : sparse.states)
            total += state.notes[0].duration;
        EXPECT_EQ(total, 2.0f);
    }
}

TEST(Cells, RhythmAndNoteCells)
{
    for (unsigned short seed = 1; seed < 400; seed = static_cast<unsigned short>(seed + 37))
    {
        RandomNumberGenerator generator(seed);
        // The vectors start with junk (9, 9 and 100) to show that the calls replace their contents
        // rather than append: onsets start at 0, and notes end with exactly 8 entries.
        std::vector<float> onsets = {9.0f, 9.0f};
        GenerateRythmPattern(onsets, generator);
        EXPECT_EQ(DrawsMade(seed, generator), 3);
        ASSERT_FALSE(onsets.empty());
        EXPECT_EQ(onsets[0], 0.0f);
        for (std::size_t i = 1; i < onsets.size(); ++i)
        {
            EXPECT_LT(onsets[i - 1], onsets[i]);
            EXPECT_TRUE(onsets[i] == 0.5f || onsets[i] == 1.0f || onsets[i] == 1.5f);
        }

        std::vector<signed char> notes = {100};
        GenerateNotePattern(notes, generator);
        // DrawsMade counts from the seed, so 11 is the 3 rhythm draws plus 8 note draws, one per
        // note.
        EXPECT_EQ(DrawsMade(seed, generator), 11);
        ASSERT_EQ(notes.size(), 8u);
        EXPECT_LT(notes[0], 4);
        for (signed char const note : notes)
        {
            EXPECT_GE(note, 0);
            EXPECT_LT(note, 8);
        }
    }
}

TEST(Phrases, OnePhraseOpensOnAChordToneAndGoesOnOverTheScaleList)
{
    std::vector<State> states;
    // One onset gives one state. The note value 4 picks chord tone 4 mod 3 = 1 of 2, 4, 6, which
    // is degree 4, at the opening volume of 1.
    CreateMelodyFromPatterns(states, {0.0f}, {4, 1}, Triad(2), 0, Mode::Major);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].notes[0].degree, 4); // degrees 2, 4, 6: index 4 mod 3
    EXPECT_EQ(states[0].notes[0].volume, 1.0f);
    EXPECT_EQ(states[0].notes[0].duration, 0.5f);
    EXPECT_EQ(states[0].notes[0].label, NoteLabel::Melody);

    // The chord on degree 6 of a major key has the scale list 1, 2, 4, 5, 6.
    states.assign(1, State(-1.0f, Note(0, 1.0f, 1.0f, NoteLabel::Bass), 0));
    // The state already in the vector stays first, and the three new notes follow at the three
    // onsets. The opening value 0 picks the root 6, the later ones give 5 and 4, and the second
    // note has volume 0.7.
    CreateMelodyFromPatterns(states, {0.0f, 0.5f, 1.5f}, {0, 3, 7, 1, 1, 1, 1, 1}, Triad(6), 5, Mode::Major);
    EXPECT_THAT(Times(states), ElementsAre(-1.0f, 0.0f, 0.5f, 1.5f));
    EXPECT_THAT(FirstDegrees(states), ElementsAre(0, 6, 5, 4));
    EXPECT_EQ(states[2].notes[0].volume, 0.7f);
    EXPECT_EQ(states[3].notes[0].label, NoteLabel::Melody);
}

TEST(Phrases, ShortChordsAreReported)
{
    Chord pair = Triad(0);
    pair.GetDegrees().resize(2);
    Chord empty = Triad(0);
    empty.GetDegrees().clear();
    std::vector<State> states;
    // A chord of fewer than three degrees raises one Fatal report naming the check. With two
    // degrees the melody is still written, 3 mod 2 picking degree 2. With none, the vector holds
    // two states after the call, as it did before.
    auto reports = ReportsOf([&] { CreateMelodyFromPatterns(states, {0.0f, 0.5f}, {3, 0}, pair, 0, Mode::Minor); });
    EXPECT_THAT(Summaries(reports), ElementsAre("Fatal: bassDegrees.size() >= 3"));
    EXPECT_THAT(reports[0].file, testing::EndsWith("Sources/Music/PatternGenerator.cpp"));
    EXPECT_THAT(FirstDegrees(states), ElementsAre(2, 0));
    reports = ReportsOf([&] { CreateMelodyFromPatterns(states, {0.0f, 0.5f}, {3, 0}, empty, 0, Mode::Minor); });
    EXPECT_THAT(Summaries(reports), ElementsAre("Fatal: bassDegrees.size() >= 3"));
    EXPECT_EQ(states.size(), 2u);

    RandomNumberGenerator generator(9);
    // CreateMelody reaches the same check when the empty chord comes first in its list.
    reports = ReportsOf([&] { CreateMelody({empty, Triad(1)}, 0, Mode::Major, states, generator, 2); });
    EXPECT_THAT(Summaries(reports), ElementsAre("Fatal: bassDegrees.size() >= 3"));
}

TEST(Phrases, EightChordsOverFourPlayTheListTwice)
{
    std::vector<float> const rythms[2] = {{0.0f}, {0.0f}};
    std::vector<signed char> const notes[2] = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
    RandomNumberGenerator generator(321);
    std::vector<State> states;
    // Eight chords over a list of four cycle the list twice, one chord every two beats. With one
    // onset per pattern each chord gets one state, and the 16 draws are two per chord.
    CreateMelodyFromPatterns(states, rythms, notes, {Triad(0), Triad(-3), Triad(-2), Triad(1)}, 0, Mode::Minor,
                             generator, 8);
    EXPECT_EQ(DrawsMade(321, generator), 16);
    EXPECT_THAT(Times(states), ElementsAre(0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f));
    EXPECT_THAT(FirstDegrees(states), ElementsAre(0, -3, -2, 1, 0, -3, -2, 1));
    for (State const& state : states)
        EXPECT_EQ(state.flags, 0);

    // Random's melody uses the same chord order, its openings on even beats.
    RandomNumberGenerator melodyGenerator(4);
    std::vector<State> melody;
    CreateMelody({Triad(0), Triad(-3), Triad(-2), Triad(1)}, 0, Mode::Minor, melody, melodyGenerator, 8);
    int const roots[4] = {0, -3, -2, 1};
    // Each of the eight chord openings, at beats 0, 2 … 14, must hold some state.
    for (unsigned int i = 0; i < 8; ++i)
    {
        bool opened = false;
        for (State const& state : melody)
            if (state.time_in_beats == static_cast<float>(2 * i))
                opened = true;
        EXPECT_TRUE(opened) << i;
    }
    // Every note lies on the eighth-note grid of its chord, and each chord's
    // opening is one of its tones unless it repeats the previous note.
    for (std::size_t k = 0; k < melody.size(); ++k)
    {
        State const& state = melody[k];
        EXPECT_EQ(state.time_in_beats * 2.0f, std::trunc(state.time_in_beats * 2.0f));
        EXPECT_LT(state.time_in_beats, 16.0f);
        int const chord = static_cast<int>(state.time_in_beats / 2.0f) % 4;
        // The chord is the list entry (beat / 2) mod 4. Only openings with volume 0.85 and the
        // Melody label are checked against root, root + 2 and root + 4. Other openings skip the
        // check, and notes inside a chord face only the grid test above.
        if (state.time_in_beats == 2.0f * std::trunc(state.time_in_beats / 2.0f) && state.notes[0].volume != 0.85f)
            continue;
        if (state.time_in_beats == 2.0f * std::trunc(state.time_in_beats / 2.0f) &&
            state.notes[0].label == NoteLabel::Melody)
        {
            int const degree = state.notes[0].degree;
            EXPECT_TRUE(degree == roots[chord] || degree == roots[chord] + 2 || degree == roots[chord] + 4) << k;
        }
    }
    // The piece's first note carries volume 1.
    EXPECT_EQ(melody[0].notes[0].volume, 1.0f);
}

TEST(Phrases, MelodyForOneChordDrawsOncePerSlot)
{
    for (unsigned short const seed : {3, 99, 4242, 65000})
    {
        RandomNumberGenerator generator(seed);
        std::vector<State> melody;
        // One chord, with a last argument of 1; every note after the opening lies one to three
        // degrees from the one before it and has volume 0.7.
        CreateMelody({Triad(0)}, 0, Mode::Major, melody, generator, 1);
        // One draw for the opening, one per later slot, and the step draws
        // (one to three per try) of the slots that got a note.
        int const draws = DrawsMade(seed, generator);
        int const notes = static_cast<int>(melody.size()) - 1;
        // Only a lower bound: one opening draw, three later slots, and two step draws allowed per
        // written note. A melody of four states thus needs at least 1 + 3 + 6 = 10 draws.
        EXPECT_GE(draws, 1 + 3 + 2 * notes);
        ASSERT_GE(melody.size(), 1u);
        EXPECT_EQ(melody[0].time_in_beats, 0.0f);
        int previous = melody[0].notes[0].degree;
        for (std::size_t k = 1; k < melody.size(); ++k)
        {
            int const step = std::abs(melody[k].notes[0].degree - previous);
            EXPECT_GE(step, 1);
            EXPECT_LE(step, 3);
            EXPECT_EQ(melody[k].notes[0].volume, 0.7f);
            previous = melody[k].notes[0].degree;
        }
    }
}

TEST(ChordTones, AddedOnEvenWholeBeatsAtOrBelowTheMelody)
{
    // Melody notes at beats 0, 1 and 2.5 and a sub-melody note at 10; only 0 and 10 are even whole
    // beats, so only they gain chord tones.
    std::vector<State> states = {
        State(0.0f, Note(2, 0.8f, 0.5f, NoteLabel::Melody), 0),
        State(1.0f, Note(2, 0.8f, 0.5f, NoteLabel::Melody), 0),
        State(2.5f, Note(2, 0.8f, 0.5f, NoteLabel::Melody), 0),
        State(10.0f, Note(9, 0.6f, 0.25f, NoteLabel::SubMelody), 0),
    };
    AddChordsOnBeat(states, {Triad(0), Triad(3), Triad(-2), Triad(1)});
    // At beat 0 the chord on 0 gives 0, 2 and 4. 2 is the melody's class and is left out, while 4
    // lies above the melody's 2 and drops one octave of seven degrees to -3. The added tones have
    // volume 0.4 against the melody's 0.8, and they take the melody note's duration and label.
    ASSERT_EQ(states[0].notes.size(), 3u);
    EXPECT_EQ(states[0].notes[1].degree, 0);
    EXPECT_EQ(states[0].notes[2].degree, -3);
    EXPECT_EQ(states[0].notes[1].volume, 0.4f);
    EXPECT_EQ(states[0].notes[1].duration, 0.5f);
    EXPECT_EQ(states[0].notes[1].label, NoteLabel::Melody);
    EXPECT_EQ(states[1].notes.size(), 1u);
    EXPECT_EQ(states[2].notes.size(), 1u);
    // Beat 10 takes the chord of beat 2 (on 3: degrees 3, 5, 7), all below 9.
    ASSERT_EQ(states[3].notes.size(), 4u);
    EXPECT_EQ(states[3].notes[1].degree, 3);
    EXPECT_EQ(states[3].notes[3].degree, 7);
    EXPECT_EQ(states[3].notes[2].label, NoteLabel::SubMelody);
    // A chord tone above the melody goes down by octaves; one of the melody's
    // class is left out.
    std::vector<State> high = {State(4.0f, Note(-6, 0.5f, 0.5f, NoteLabel::Melody), 0)};
    // At beat 4 the list entry is (4 / 2) mod 4 = 2, the chord on 1 with degrees 1, 3 and 5. The
    // melody's -6 has class 1, which is left out. 3 and 5 drop by sevens until they reach or pass
    // -6: 3 → -4 → -11 and 5 → -2 → -9.
    AddChordsOnBeat(high, {Triad(0), Triad(0), Triad(1), Triad(0)});
    ASSERT_EQ(high[0].notes.size(), 3u);
    EXPECT_EQ(high[0].notes[1].degree, -11);
    EXPECT_EQ(high[0].notes[2].degree, -9);

    std::vector<State> silent = {State(0.0f, std::vector<Note>{}, 0)};
    // A state with no notes raises one Fatal report and is left without notes.
    auto const reports = ReportsOf([&] { AddChordsOnBeat(silent, {Triad(0), Triad(1), Triad(2), Triad(3)}); });
    EXPECT_THAT(Summaries(reports), ElementsAre("Fatal: !paroutStates[i].notes.empty()"));
    EXPECT_TRUE(silent[0].notes.empty());
}

TEST(SubMelody, FillsBetweenMelodyNotes)
{
    std::vector<Chord> const chords = {Triad(0), Triad(3), Triad(4), Triad(0)};
    RandomNumberGenerator generator(17);
    std::vector<State> states = {
        State(0.0f, Note(2, 0.9f, 0.5f, NoteLabel::Melody), 0),
        State(0.5f, Note(4, 0.6f, 0.5f, NoteLabel::Melody), 0),
        State(14.5f, Note(0, 0.6f, 0.5f, NoteLabel::Melody), 0),
    };
    auto const reports = ReportsOf([&] { AddSubMelody(states, generator, chords, 0, Mode::Major); });
    EXPECT_TRUE(reports.empty());
    // One note between the first two; then up to the next melody note at
    // 14.5; after the last, up to the even beat that follows.
    std::vector<float> expected = {0.0f, 0.25f, 0.5f};
    for (float t = 0.75f; t < 14.5f; t += 0.25f)
        expected.push_back(t);
    for (float const t : {14.5f, 14.75f, 15.0f, 15.25f, 15.5f, 15.75f})
        expected.push_back(t);
    EXPECT_EQ(Times(states), expected);
    // Each added state costs one draw, and the three melody states cost none.
    EXPECT_EQ(DrawsMade(17, generator), static_cast<int>(states.size()) - 3);

    // The melody note before a sub-melody note is cut to a sixteenth. Each sub-melody note's
    // volume is a sixth of the sum of the melody volumes on either side of it; after the last
    // melody note, that note's volume counts twice.
    EXPECT_EQ(states[0].notes[0].duration, 0.25f);
    EXPECT_EQ(states[1].notes[0].label, NoteLabel::SubMelody);
    EXPECT_FLOAT_EQ(states[1].notes[0].volume, (0.9f + 0.6f) / 6.0f);
    EXPECT_FLOAT_EQ(states.back().notes[0].volume, (0.6f + 0.6f) / 6.0f);
    EXPECT_EQ(states.back().notes[0].duration, 0.25f);
    // Each sub-melody note is one step of the chord's scale list from the last.
    int const first = states[1].notes[0].degree;
    // One step of the tonic chord's list from the melody's 2 reaches 1 or 3.
    EXPECT_TRUE(first == 1 || first == 3);
}

TEST(SubMelody, WalkWrapsAroundTheScaleList)
{
    // Degree 0 is the first entry of the seven-entry list of the tonic chord:
    // an even first draw steps down to the last entry.
    unsigned short const even = SeedWhoseDraws(1, [](unsigned short r) { return r % 2 == 0; });
    RandomNumberGenerator generator(even);
    std::vector<State> states = {State(1.5f, Note(7, 0.6f, 0.5f, NoteLabel::Melody), 0)};
    AddSubMelody(states, generator, {Triad(0), Triad(0), Triad(0), Triad(0)}, 0, Mode::Major);
    // The melody note at 1.5 is the last, so the walk fills only up to beat 2, giving the single
    // note at 1.75.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[1].time_in_beats, 1.75f);
    EXPECT_EQ(states[1].notes[0].degree, 6);
}

TEST(SubMelody, OddInputsAreReported)
{
    // A melody note outside the chord's scale list (class 0 against the list
    // 1, 2, 4, 5, 6 of the chord on 6) and a volume above 1.
    RandomNumberGenerator generator(5);
    std::vector<State> states = {State(1.5f, Note(7, 4.0f, 0.5f, NoteLabel::Melody), 0)};
    auto reports = ReportsOf([&] {
        AddSubMelody(states, generator, {Triad(6), Triad(6), Triad(6), Triad(6)}, 0, Mode::Major);
    });
    // Both warnings come in this order, volume first. After the degree outside the list, the walk
    // still writes one note, at 2 or 6.
    EXPECT_THAT(Summaries(reports),
                ElementsAre("Warning: volume >= 0.f && volume <= 1.f", "Warning: degree < scale.size()"));
    ASSERT_EQ(states.size(), 2u);
    int const degree = states[1].notes[0].degree;
    EXPECT_TRUE(degree == 2 || degree == 6);

    // A melody state followed by an empty one raises two Fatal reports, the first checking the
    // following state and the second the state being read. The vector still grows from two states
    // to three.
    std::vector<State> silent = {State(0.0f, Note(0, 0.5f, 0.5f, NoteLabel::Melody), 0),
                                 State(0.5f, std::vector<Note>{}, 0)};
    reports = ReportsOf([&] {
        AddSubMelody(silent, generator, {Triad(0), Triad(0), Triad(0), Triad(0)}, 0, Mode::Major);
    });
    EXPECT_THAT(Summaries(reports),
                ElementsAre("Fatal: next >= paroutStates.size() || !paroutStates[next].notes.empty()",
                            "Fatal: !paroutStates[i].notes.empty()"));
    EXPECT_EQ(silent.size(), 3u);
}

TEST(RhythmFilter, OnsetsMoveLaterWithinTheirCell)
{
    // Each pair fits a delay of 0.01 × (1 − r / 2), where r is the onset's remainder modulo 2
    // beats with its sign kept. So 0 moves by 0.01, 1.5 by 0.0025, 7.99 by 0.00005 and -0.5 by
    // 0.0125.
    std::pair<float, float> const cases[] = {{0.0f, 0.01f},     {0.5f, 0.5075f},   {1.0f, 1.005f},   {1.5f, 1.5025f},
                                             {1.75f, 1.75125f}, {2.0f, 2.01f},     {2.5f, 2.5075f},  {3.0f, 3.005f},
                                             {3.5f, 3.5025f},   {4.0f, 4.01f},     {5.5f, 5.5025f},  {5.75f, 5.75125f},
                                             {6.0f, 6.01f},     {7.99f, 7.99005f}, {-0.5f, -0.4875f}};
    Pattern pattern;
    pattern.duration_in_beats = 8.0f;
    for (auto const& [time, filtered] : cases)
        pattern.states.push_back(State(time, Note(0, 1.0f, 1.0f, NoteLabel::Melody), 0));
    RomanticRithmFilter(pattern);
    for (std::size_t i = 0; i < pattern.states.size(); ++i)
        EXPECT_NEAR(pattern.states[i].time_in_beats, cases[i].second, 1e-5f) << cases[i].first;
    // Even the onset at 7.99 stays below 8.01. The pattern length, the note durations and an empty
    // pattern are left unchanged.
    EXPECT_LT(pattern.states[13].time_in_beats, 8.01f);
    EXPECT_EQ(pattern.duration_in_beats, 8.0f);
    EXPECT_EQ(pattern.states[0].notes[0].duration, 1.0f);

    Pattern empty;
    RomanticRithmFilter(empty);
    EXPECT_TRUE(empty.states.empty());
}
