// The pattern generator: seed text, minor variant, both compositions with
// their report, the piece description and the fixed test pieces.
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"
#include "app/Tests/Music/MusicTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Global;
using namespace Global::Music;
using MusicTest::OutputOf;
using MusicTest::ReportsOf;
using MusicTest::Summaries;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace
{
// Seeds as the description shows them: "Seed: a b c d".
std::wstring SeedLine(PatternGenerator const& parGenerator)
{
    // Takes the text after "Seed: " up to the next newline; e.g. "Seed: 1 2 3 4\n" gives "1 2 3
    // 4".
    std::wstring const text = parGenerator.GetPropertiesAsString();
    std::size_t const start = text.find(L"Seed: ");
    return text.substr(start + 6, text.find(L'\n', start) - start - 6);
}

// The root of each chord is read as its first stored degree, so each chord must hold at least one.
std::vector<int> RootsOf(BassPart const& parBassPart)
{
    std::vector<int> roots;
    for (Chord const& chord : parBassPart.chords)
        roots.push_back(chord.GetDegrees().front().degree);
    return roots;
}

// Spells each section's melody ids as letters from A, in section order, which is how the
// description's Structure line spells them; id 2 gives C.
std::wstring Letters(Structure const& parStructure)
{
    std::wstring letters;
    for (MicroStructure const& section : parStructure.microStructures)
        for (auto const& entry : section.melody)
            letters += static_cast<wchar_t>(L'A' + entry.first);
    return letters;
}

using Compose = void (PatternGenerator::*)();
} // namespace

// Up to four numbers, split by runs of blanks, fill the seeds in order; a fifth is ignored, and
// seeds not given stay 0 on a new generator. Each number is kept mod 65536, so 70000 gives 4464
// and -1 gives 65535. The first piece of text that is not a number ends the reading with one
// Error, and the seeds read before it stay. A trailing blank counts as such text, and so does the
// 11-digit number.
TEST(SeedText, NumbersAreReadIntoTheSeeds)
{
    struct Case
    {
        wchar_t const* text;
        wchar_t const* seeds;
        std::size_t errors;
    };
    Case const cases[] = {
        {L"1 2 3 4", L"1 2 3 4", 0},
        {L"12 34", L"12 34 0 0", 0},
        {L"  7", L"7 0 0 0", 0},
        {L"1    2", L"1 2 0 0", 0},
        {L"7 ", L"7 0 0 0", 1},
        {L"1 2 3 4 5", L"1 2 3 4", 0},
        {L"65535", L"65535 0 0 0", 0},
        {L"65536", L"0 0 0 0", 0},
        {L"70000", L"4464 0 0 0", 0},
        {L"-1", L"65535 0 0 0", 0},
        {L"abc", L"0 0 0 0", 1},
        {L"5 x 6", L"5 0 0 0", 1},
        {L"99999999999", L"0 0 0 0", 1},
        // Characters beyond ASCII never stand for digits or blanks.
        {L"\u0131", L"0 0 0 0", 1},
        {L"4\u0120"
         L"5",
         L"4 0 0 0", 1},
    };
    for (Case const& c : cases)
    {
        // A new generator for each case, since seeds left by one call carry over into the next.
        PatternGenerator generator;
        auto const reports = ReportsOf([&] { generator.SetSeedForNextMusic(c.text); });
        EXPECT_EQ(SeedLine(generator), c.seeds) << c.text;
        ASSERT_EQ(reports.size(), c.errors) << c.text;
        for (auto const& report : reports)
        {
            EXPECT_EQ(report.level, "Error");
            EXPECT_EQ(report.condition, "false");
            EXPECT_THAT(report.file, testing::EndsWith("Sources/Music/PatternGenerator.cpp"));
            EXPECT_EQ(report.message, "");
        }
    }
}

// Each call overwrites only as many seeds as it reads: "9" changes seed 0 alone, empty text
// changes none, and "5 6 " sets two before the trailing blank is reported.
TEST(SeedText, GivenSeedsReplaceOnlyTheirOwn)
{
    PatternGenerator generator;
    generator.SetSeedForNextMusic(L"1 2 3 4");
    generator.SetSeedForNextMusic(L"9");
    EXPECT_EQ(SeedLine(generator), L"9 2 3 4");
    generator.SetSeedForNextMusic(L"");
    EXPECT_EQ(SeedLine(generator), L"9 2 3 4");
    ReportsOf([&] { generator.SetSeedForNextMusic(L"5 6 "); });
    EXPECT_EQ(SeedLine(generator), L"5 6 3 4");
}

// Both compositions print the same seeds and report for 1 2 3 4. The report names F#, key 9 of the
// third section, while the first section is on key 8. The given seeds stay as they are after
// composing.
TEST(Composition, SeedsOneToFourGiveTheDocumentedPiece)
{
    for (Compose const compose : {&PatternGenerator::Random, &PatternGenerator::PatternRepeat})
    {
        PatternGenerator generator;
        generator.SetSeedForNextMusic(L"1 2 3 4");
        std::string const output = OutputOf([&] { (generator.*compose)(); });
        EXPECT_EQ(output, "Properties: 1\nBass: 2\nBass Pattern: 3\nMelody: 4\n"
                          "\nProperties: \n    key: F#\n    mode: Major\n    tempo: 62\n\n");
        Structure const& structure = generator.GetStructure();
        ASSERT_EQ(structure.microStructures.size(), 3u);
        MusicProperties const& first = structure.microStructures[0].properties;
        EXPECT_EQ(first.key, 8);
        EXPECT_EQ(first.mode, Mode::Major);
        EXPECT_EQ(first.tempo, 62);
        EXPECT_EQ(first.beats_per_measure, 4);
        EXPECT_EQ(structure.microStructures[2].properties.key, 9);
        ASSERT_EQ(structure.datas.bass.size(), 2u);
        EXPECT_THAT(RootsOf(structure.datas.bass[0]), ElementsAre(0, -3, -2, 1));
        EXPECT_THAT(RootsOf(structure.datas.bass[1]), ElementsAre(0, -2, 1, -2));
        EXPECT_EQ(SeedLine(generator), L"1 2 3 4");
    }
}

// With only seed 0 given, the other three are drawn from it: seed 1 leads to 4096, 32 and 47025,
// which appear in both the printed lines and the description.
TEST(Composition, SeedOneDrawsTheOtherThree)
{
    for (Compose const compose : {&PatternGenerator::Random, &PatternGenerator::PatternRepeat})
    {
        PatternGenerator generator;
        generator.SetSeedForNextMusic(L"1");
        std::string const output = OutputOf([&] { (generator.*compose)(); });
        EXPECT_EQ(output, "Properties: 1\nBass: 4096\nBass Pattern: 32\nMelody: 47025\n"
                          "\nProperties: \n    key: F#\n    mode: Major\n    tempo: 62\n\n");
        Structure const& structure = generator.GetStructure();
        EXPECT_THAT(RootsOf(structure.datas.bass[0]), ElementsAre(0, -2, 1, -2));
        EXPECT_THAT(RootsOf(structure.datas.bass[1]), ElementsAre(0, 1, -2, 1));
        EXPECT_EQ(SeedLine(generator), L"1 4096 32 47025");
    }
}

// With no seed text all four seeds are drawn, none of them 0, and the first printed line carries
// seed 0. Seed 0 alone then gives back the other three, and all four together give back the same
// printed text and description.
TEST(Composition, EmptySeedTextDrawsAllFourSeedsReproducibly)
{
    for (Compose const compose : {&PatternGenerator::Random, &PatternGenerator::PatternRepeat})
    {
        PatternGenerator generator;
        std::string const output = OutputOf([&] { (generator.*compose)(); });
        std::wstring const seeds = SeedLine(generator);
        std::wistringstream read(seeds);
        unsigned int values[4] = {};
        // Reads the four seeds back from the description's "Seed:" line.
        read >> values[0] >> values[1] >> values[2] >> values[3];
        for (unsigned int const value : values)
            EXPECT_NE(value, 0u);
        EXPECT_EQ(output.substr(0, output.find("\nBass:")), "Properties: " + std::to_string(values[0]));

        // Seeds 1 to 3 follow from seed 0 alone.
        PatternGenerator fromFirst;
        fromFirst.SetSeedForNextMusic(std::to_wstring(values[0]));
        OutputOf([&] { (fromFirst.*compose)(); });
        EXPECT_EQ(SeedLine(fromFirst), seeds);

        // The printed seeds give the same piece again.
        PatternGenerator replay;
        replay.SetSeedForNextMusic(seeds);
        std::string const replayOutput = OutputOf([&] { (replay.*compose)(); });
        EXPECT_EQ(replayOutput, output);
        EXPECT_EQ(replay.GetPropertiesAsString(), generator.GetPropertiesAsString());
    }
}

TEST(Composition, OnlyTheZeroSeedIsDrawn)
{
    // Only the zero seed is replaced: seeds 1, 2 and 4 stay as given, both in the description and
    // in the printed lines.
    PatternGenerator generator;
    generator.SetSeedForNextMusic(L"1 2 0 4");
    std::string const output = OutputOf([&] { generator.Random(); });
    // Seed 2 is the bass generator's seventh draw.
    RandomNumberGenerator bass(2);
    unsigned short seventh = 0;
    for (int i = 0; i < 7; ++i)
        seventh = bass.Rand();
    EXPECT_EQ(SeedLine(generator), L"1 2 " + std::to_wstring(seventh) + L" 4");
    EXPECT_NE(output.find("Bass Pattern: " + std::to_string(seventh) + "\n"), std::string::npos);
}

TEST(Composition, SeedTextIsUsedOnceThenEverySeedIsDrawnAgain)
{
    // Seed text applies to one composition only. The second Random call draws a new seed 0 and
    // derives seeds 1 to 3 from it, so they differ from 2 3 4, and none of them is 0.
    PatternGenerator generator;
    generator.SetSeedForNextMusic(L"1 2 3 4");
    OutputOf([&] { generator.Random(); });
    EXPECT_EQ(SeedLine(generator), L"1 2 3 4");
    OutputOf([&] { generator.Random(); });
    // Seeds 1 to 3 now come from the generators of a clock-drawn seed 0.
    std::wstring const seeds = SeedLine(generator);
    // Drops seed 0 but keeps the blank before seed 1.
    EXPECT_NE(seeds.substr(seeds.find(L' ')), L" 2 3 4");
    EXPECT_EQ(seeds.find(L" 0"), std::wstring::npos);
}

// For seed 1, Random builds five volume ramps, one row of four 2-beat chord durations, two looping
// bass parts of triads (root, +2, +4), three bass patterns and five 16-beat melodies. The three
// sections then pick these by index, each with a length in beats.
TEST(Composition, RandomBuildsItsSectionsOverSharedMaterial)
{
    PatternGenerator generator;
    generator.SetSeedForNextMusic(L"1");
    OutputOf([&] { generator.Random(); });
    Structure const& structure = generator.GetStructure();
    Datas const& datas = structure.datas;

    ASSERT_EQ(datas.volumes.size(), 5u);
    std::pair<float, float> const volumes[] = {{0.4f, 0.4f}, {0.4f, 0.6f}, {0.6f, 0.6f}, {0.6f, 0.8f}, {0.8f, 0.8f}};
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(datas.volumes[i].start, volumes[i].first);
        EXPECT_EQ(datas.volumes[i].end, volumes[i].second);
    }
    ASSERT_EQ(datas.chordDurations.size(), 1u);
    EXPECT_THAT(datas.chordDurations[0].durations, ElementsAre(2.0f, 2.0f, 2.0f, 2.0f));
    for (BassPart const& bassPart : datas.bass)
    {
        EXPECT_EQ(bassPart.loop, 1);
        ASSERT_EQ(bassPart.chords.size(), 4u);
        for (Chord const& chord : bassPart.chords)
        {
            auto const& degrees = chord.GetDegrees();
            ASSERT_EQ(degrees.size(), 3u);
            EXPECT_EQ(degrees[1].degree, degrees[0].degree + 2);
            EXPECT_EQ(degrees[2].degree, degrees[0].degree + 4);
        }
    }

    // Seed 32 makes 13, 12 and 7 draws: seven, six and eight states.
    ASSERT_EQ(datas.bassPatterns.size(), 3u);
    EXPECT_EQ(datas.bassPatterns[0].states.size(), 7u);
    EXPECT_EQ(datas.bassPatterns[1].states.size(), 6u);
    EXPECT_EQ(datas.bassPatterns[2].states.size(), 8u);

    ASSERT_EQ(datas.melody.size(), 5u);
    int const octaves[] = {4, 4, 4, 3, 3};
    int const loops[] = {1, 0, 0, 1, 0};
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(datas.melody[i].octave, octaves[i]);
        EXPECT_EQ(datas.melody[i].loop, loops[i]);
        EXPECT_EQ(datas.melody[i].duration_in_beats, 16.0f);
    }
    // Melodies 3 and 4 match 0 and 2 in state count but are an octave lower, 3 instead of 4.
    EXPECT_EQ(datas.melody[3].states.size(), datas.melody[0].states.size());
    EXPECT_EQ(datas.melody[4].states.size(), datas.melody[2].states.size());

    using Entries = std::vector<std::pair<unsigned int, float>>;
    ASSERT_EQ(structure.microStructures.size(), 3u);
    MicroStructure const& s1 = structure.microStructures[0];
    MicroStructure const& s2 = structure.microStructures[1];
    MicroStructure const& s3 = structure.microStructures[2];
    EXPECT_EQ(s1.melody, (Entries{{0, 16.0f}, {1, 16.0f}}));
    EXPECT_TRUE(s1.secondMelody.empty());
    // Each 32-beat section spends 24 beats on a flat ramp, then 8 on a rising one: ids 0 (0.4 to
    // 0.4) and 1 (0.4 to 0.6) here, with 2 and 3 one step louder in the next section.
    EXPECT_EQ(s1.volumeIds, (Entries{{0, 24.0f}, {1, 8.0f}}));
    EXPECT_EQ(s2.melody, (Entries{{0, 16.0f}, {2, 16.0f}}));
    EXPECT_EQ(s2.secondMelody, (Entries{{3, 16.0f}, {4, 16.0f}}));
    EXPECT_EQ(s2.volumeIds, (Entries{{2, 24.0f}, {3, 8.0f}}));
    // The last section plays melody 0 for 32 beats and then 0.1 more, so its volume and bass
    // entries last 32.1 beats, and it counts 9 measures where the 32-beat sections count 8.
    EXPECT_EQ(s3.melody, (Entries{{0, 32.0f}, {0, 0.1f}}));
    EXPECT_EQ(s3.secondMelody, (Entries{{3, 32.0f}, {3, 0.1f}}));
    EXPECT_EQ(s3.volumeIds, (Entries{{4, 32.1f}}));
    ASSERT_EQ(s1.bass.size(), 2u);
    ASSERT_EQ(s2.bass.size(), 1u);
    ASSERT_EQ(s3.bass.size(), 1u);
    EXPECT_EQ(s1.bass[0].first.bassPatternIds, std::vector<unsigned int>{0});
    EXPECT_EQ(s1.bass[1].first.bassPartId, 1u);
    EXPECT_EQ(s1.bass[1].first.bassPatternIds, std::vector<unsigned int>{1});
    EXPECT_EQ(s2.bass[0].second, 32.0f);
    EXPECT_EQ(s2.bass[0].first.bassPatternIds, std::vector<unsigned int>{2});
    EXPECT_EQ(s3.bass[0].second, 32.1f);
    EXPECT_EQ(s1.properties.nbMeasures, 8u);
    EXPECT_EQ(s2.properties.nbMeasures, 8u);
    EXPECT_EQ(s3.properties.nbMeasures, 9u);
    // The third section is one key above the first, as in the 1 2 3 4 piece.
    EXPECT_EQ(s3.properties.key, s1.properties.key + 1);
    // The melody ids of the three sections in turn: 0 1, 0 2 and 0 0.
    EXPECT_EQ(Letters(structure), L"ABACAA");
}

// With equal seeds, PatternRepeat prints the same text as Random and builds the same bass parts
// and bass pattern times and degrees; only the melodies and the sections differ.
TEST(Composition, PatternRepeatSharesTheSkeletonAndDerivesItsMelodies)
{
    PatternGenerator random;
    PatternGenerator repeat;
    random.SetSeedForNextMusic(L"11 22 33 44");
    repeat.SetSeedForNextMusic(L"11 22 33 44");
    std::string const randomOutput = OutputOf([&] { random.Random(); });
    std::string const repeatOutput = OutputOf([&] { repeat.PatternRepeat(); });
    EXPECT_EQ(randomOutput, repeatOutput);

    Datas const& a = random.GetStructure().datas;
    Datas const& b = repeat.GetStructure().datas;
    ASSERT_EQ(b.bass.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(RootsOf(a.bass[i]), RootsOf(b.bass[i]));
    ASSERT_EQ(b.bassPatterns.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        ASSERT_EQ(a.bassPatterns[i].states.size(), b.bassPatterns[i].states.size());
        for (std::size_t s = 0; s < a.bassPatterns[i].states.size(); ++s)
        {
            EXPECT_EQ(a.bassPatterns[i].states[s].time_in_beats, b.bassPatterns[i].states[s].time_in_beats);
            EXPECT_EQ(a.bassPatterns[i].states[s].notes[0].degree, b.bassPatterns[i].states[s].notes[0].degree);
        }
    }

    Structure const& structure = repeat.GetStructure();
    ASSERT_EQ(b.melody.size(), 6u);
    int const loops[] = {1, 0, 0, 0, 0, 1};
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(b.melody[i].octave, 4);
        EXPECT_EQ(b.melody[i].loop, loops[i]);
        EXPECT_EQ(b.melody[i].duration_in_beats, 16.0f);
    }
    // The base melodies keep one note per state and no sub-melody; the
    // derived ones hold the base's notes plus their additions.
    for (std::size_t i = 0; i < 3; ++i)
        for (State const& state : b.melody[i].states)
        {
            EXPECT_EQ(state.notes.size(), 1u);
            EXPECT_EQ(state.notes[0].label, NoteLabel::Melody);
        }
    // Each pair names a base melody and the melody made from it. The scan walks the made melody in
    // order and counts the states whose time and first-note label match the base's next state.
    // found reaches the base's size only when every base state is kept, in order.
    std::pair<std::size_t, std::size_t> const derived[] = {{1, 3}, {2, 4}, {0, 5}};
    for (auto const& [base, made] : derived)
    {
        std::size_t found = 0;
        for (State const& state : b.melody[made].states)
            if (found < b.melody[base].states.size() &&
                state.time_in_beats == b.melody[base].states[found].time_in_beats &&
                state.notes[0].label == NoteLabel::Melody)
                ++found;
        EXPECT_EQ(found, b.melody[base].states.size()) << made;
    }
    // Melody 3 has as many states as 1, while 4 and 5 outnumber their bases, so only those two add
    // states.
    EXPECT_EQ(b.melody[3].states.size(), b.melody[1].states.size());
    EXPECT_GT(b.melody[4].states.size(), b.melody[2].states.size());
    EXPECT_GT(b.melody[5].states.size(), b.melody[0].states.size());

    ASSERT_EQ(structure.microStructures.size(), 3u);
    for (MicroStructure const& section : structure.microStructures)
        EXPECT_TRUE(section.secondMelody.empty());
    // The second section plays bass part 1 with pattern 1 for 16 beats, then part 0 with pattern 2
    // for 16 more.
    MicroStructure const& s2 = structure.microStructures[1];
    ASSERT_EQ(s2.bass.size(), 2u);
    EXPECT_EQ(s2.bass[0].first.bassPartId, 1u);
    EXPECT_EQ(s2.bass[0].first.bassPatternIds, std::vector<unsigned int>{1});
    EXPECT_EQ(s2.bass[0].second, 16.0f);
    EXPECT_EQ(s2.bass[1].first.bassPartId, 0u);
    EXPECT_EQ(s2.bass[1].first.bassPatternIds, std::vector<unsigned int>{2});
    EXPECT_EQ(s2.bass[1].second, 16.0f);
    // As in Random, the piece ends with a 0.1-beat melody entry.
    EXPECT_EQ(structure.microStructures[2].melody.back().second, 0.1f);
    EXPECT_EQ(Letters(structure), L"ABDEFF");

    // Equal seeds give an equal piece.
    PatternGenerator again;
    again.SetSeedForNextMusic(L"11 22 33 44");
    OutputOf([&] { again.PatternRepeat(); });
    // Rendering both generators must give the same times and keys, state by state.
    MusicGenerator first;
    MusicGenerator second;
    first.GenerateMusic(&repeat);
    second.GenerateMusic(&again);
    ASSERT_EQ(first.GetMusic().states.size(), second.GetMusic().states.size());
    for (std::size_t i = 0; i < first.GetMusic().states.size(); ++i)
    {
        PlayerState const& x = first.GetMusic().states[i];
        PlayerState const& y = second.GetMusic().states[i];
        ASSERT_EQ(x.time, y.time);
        ASSERT_EQ(x.notes.size(), y.notes.size());
        for (std::size_t n = 0; n < x.notes.size(); ++n)
            ASSERT_EQ(x.notes[n].key, y.notes[n].key);
    }
}

TEST(Composition, ZeroKeyOfTheReportIsTheThirdSection)
{
    // Seed 12 draws key 0 (A): the report names the third section's A#.
    for (unsigned int seed = 1; seed < 200; ++seed)
    {
        // The loop takes the first seed whose first draw is a multiple of 12, the condition this
        // test uses for key 0, without composing a piece for the others.
        if (RandomNumberGenerator(static_cast<unsigned short>(seed)).Rand() % 12 != 0)
            continue;
        PatternGenerator generator;
        generator.SetSeedForNextMusic(std::to_wstring(seed));
        std::string const output = OutputOf([&] { generator.Random(); });
        // The printed report names A#, the third section one key up, while the description names
        // the first section's A.
        EXPECT_NE(output.find("    key: A#\n"), std::string::npos);
        EXPECT_NE(generator.GetPropertiesAsString().find(L"    Key: A\n"), std::wstring::npos);
        return;
    }
    FAIL() << "no seed draws key 0";
}

TEST(Minor, TogglesModesAndShiftsDegreesAfterAMinorLastSection)
{
    PatternGenerator generator;
    generator.SetSeedForNextMusic(L"1 2 3 4"); // key 8... raised to 9 in section 3; Major
    OutputOf([&] { generator.Random(); });
    // A copy, since GetStructure's reference follows the changes that Minor makes.
    Structure const before = generator.GetStructure();
    auto keysAndModes = [&] {
        std::vector<int> values;
        for (MicroStructure const& section : generator.GetStructure().microStructures)
        {
            values.push_back(section.properties.key);
            values.push_back(section.properties.mode);
        }
        return values;
    };
    auto firstDegrees = [&] {
        Datas const& datas = generator.GetStructure().datas;
        return std::vector<int>{
            datas.bass[0].chords[1].GetDegrees()[0].degree, datas.bass[1].chords[3].GetDegrees()[2].degree,
            datas.melody[0].states[0].notes[0].degree, datas.melody[4].states.back().notes[0].degree,
            datas.bassPatterns[2].states[3].notes[0].degree};
    };
    std::vector<int> const degrees = firstDegrees();

    // The first call finds a major last section: every section turns minor on the same key and no
    // degree moves.
    generator.Minor();
    EXPECT_THAT(keysAndModes(), ElementsAre(8, Mode::Minor, 8, Mode::Minor, 9, Mode::Minor));
    EXPECT_EQ(firstDegrees(), degrees);
    // Now the last section is minor, so every section turns major 3 keys up (8 to 11, 9 to 12, not
    // wrapped), and the chord and melody degrees drop by 2.
    generator.Minor();
    EXPECT_THAT(keysAndModes(), ElementsAre(11, Mode::Major, 11, Mode::Major, 12, Mode::Major));
    // Bass pattern degrees are not shifted, so the fifth sample keeps its value.
    std::vector<int> const lowered = {degrees[0] - 2, degrees[1] - 2, degrees[2] - 2, degrees[3] - 2, degrees[4]};
    EXPECT_EQ(firstDegrees(), lowered);
    // The last section is major again, so only the modes change.
    generator.Minor();
    EXPECT_THAT(keysAndModes(), ElementsAre(11, Mode::Minor, 11, Mode::Minor, 12, Mode::Minor));
    EXPECT_EQ(firstDegrees(), lowered);
    // Tempo, metre, lengths and volumes stay.
    Structure const& after = generator.GetStructure();
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(after.microStructures[i].properties.tempo, before.microStructures[i].properties.tempo);
        EXPECT_EQ(after.microStructures[i].properties.nbMeasures, before.microStructures[i].properties.nbMeasures);
    }
    // The volume ramp keeps its 0.8 end.
    EXPECT_EQ(after.datas.volumes[3].end, 0.8f);
}

TEST(Minor, MixedModesToggleEachAndOnlyTheLastDecidesTheShift)
{
    PatternGenerator generator;
    generator.TestTavrin(); // two minor sections on key 1
    int const degree = generator.GetStructure().datas.melody[0].states[0].notes[0].degree;
    generator.Minor(); // both major on 4, degrees lowered
    EXPECT_EQ(generator.GetStructure().datas.melody[0].states[0].notes[0].degree, degree - 2);
    generator.Minor(); // both minor on 4
    EXPECT_EQ(generator.GetStructure().microStructures[0].properties.key, 4);
    EXPECT_EQ(generator.GetStructure().microStructures[1].properties.mode, Mode::Minor);
    EXPECT_EQ(generator.GetStructure().datas.melody[0].states[0].notes[0].degree, degree - 2);

    // With no sections, Minor leaves the structure with none.
    PatternGenerator empty;
    empty.Minor();
    EXPECT_TRUE(empty.GetStructure().microStructures.empty());
}

TEST(Description, NewGeneratorGivesTheHeaderOnly)
{
    PatternGenerator generator;
    // Before any composition the algorithm name is empty, the seeds are 0, and Properties has no
    // lines.
    EXPECT_EQ(generator.GetPropertiesAsString(), L"Algorithm: \n\nSeed: 0 0 0 0\n\nProperties:\n");
}

TEST(Description, TestPiecesAreDescribedExactly)
{
    PatternGenerator generator;
    generator.TestTavrin();
    EXPECT_EQ(generator.GetPropertiesAsString(),
              L"Algorithm: \n\nSeed: 0 0 0 0\n\nProperties:\n"
              L"    Key: A#\n    Mode: Minor\n    Tempo: 68\n    Beats per Measure: 4\n\n"
              L"Structure: ABA\n\n"
              L"Chords:\n    A#m D#m A#m\n    D#m F A#m");
    // TestGen replaces the earlier piece's description as a whole. Its bass gives only the
    // three-space indent after "Chords:", with no chord name.
    generator.TestGen();
    EXPECT_EQ(generator.GetPropertiesAsString(),
              L"Algorithm: \n\nSeed: 0 0 0 0\n\nProperties:\n"
              L"    Key: G\n    Mode: Minor\n    Tempo: 72\n    Beats per Measure: 4\n\n"
              L"Structure: A\n\n"
              L"Chords:\n   ");
}

TEST(Description, ComposedPieceNamesTheFirstSection)
{
    PatternGenerator generator;
    generator.SetSeedForNextMusic(L"1 2 3 4");
    OutputOf([&] { generator.PatternRepeat(); });
    // PatternRepeat fills in the Algorithm line and keeps the given seeds. The key shown is the
    // first section's 8, F, not the F# of the printed report.
    EXPECT_EQ(generator.GetPropertiesAsString(),
              L"Algorithm: PatternRepeat\n\nSeed: 1 2 3 4\n\nProperties:\n"
              L"    Key: F\n    Mode: Major\n    Tempo: 62\n    Beats per Measure: 4\n\n"
              L"Structure: ABDEFF\n\n"
              // Roots 0, -3, -2, 1 and 0, -2, 1, -2 in F major.
              L"Chords:\n    F C Dm Gm\n    F Dm Gm Dm");
}

namespace
{
// A generator whose structure a test writes by hand.
class HandMadeGenerator : public PatternGenerator
{
public:
    // Gives write access to FStructure, so that a test can build sections and bass parts that no
    // composition makes.
    Structure& Edit() { return FStructure; }

    // One section of the given key and mode, with one bass part of parChords.
    void SetUp(unsigned char parKey, Mode::Type parMode, std::vector<Chord> const& parChords)
    {
        // Each SetUp starts from an empty structure, so the sections and bass parts of a previous
        // case are dropped.
        FStructure = Structure();
        MicroStructure section;
        section.properties.key = parKey;
        section.properties.mode = parMode;
        FStructure.microStructures.push_back(section);
        BassPart bassPart;
        bassPart.chords = parChords;
        FStructure.datas.bass.push_back(bassPart);
    }

    std::wstring ChordLine() const
    {
        std::wstring const text = GetPropertiesAsString();
        // Skips "Chords:\n" and the three-space indent, 11 characters, leaving each chord as a
        // blank followed by its name.
        return text.substr(text.find(L"Chords:\n   ") + 11);
    }
};

Chord Triad(int parRoot, int parAccidental = 0)
{
    // A triad on parRoot: offsets 2 and 4 on the scale, with no accidental on either.
    return Chord(Degree(static_cast<signed char>(parRoot), static_cast<signed char>(parAccidental)), Degree(2, 0),
                 Degree(4, 0));
}
} // namespace

TEST(Description, ChordNames)
{
    HandMadeGenerator generator;
    std::vector<Chord> triads;
    for (int root = 0; root < 7; ++root)
        triads.push_back(Triad(root));
    // In key 0 major, a third 3 semitones above the root is named minor: degree 1 is B at 2 and
    // its third D at 5, so Bm. A third 4 semitones up is major: A at 0, C# at 4.
    generator.SetUp(0, Mode::Major, triads);
    EXPECT_EQ(generator.ChordLine(), L" A Bm C#m D E F#m G#m");

    // Degree 4 in key 1 minor is pitch 8, F. The raised third, degree 6 plus one, is 11 + 1 = 12,
    // four above, so the name is plain F, and the seventh adds nothing to it.
    generator.SetUp(1, Mode::Minor, {Chord(Degree(4, 0), Degree(2, 1), Degree(4, 0), Degree(6, 0))});
    EXPECT_EQ(generator.ChordLine(), L" F");

    // A flat on A is G#, whose minor third is B.
    generator.SetUp(0, Mode::Major, {Chord(Degree(0, -1), Degree(1, 1), Degree(4, 0))});
    EXPECT_EQ(generator.ChordLine(), L" G#m");

    // A chord of one degree is named by its root; an empty one is left out.
    Chord single = Triad(3);
    single.GetDegrees().resize(1);
    Chord empty = Triad(0);
    empty.GetDegrees().clear();
    generator.SetUp(0, Mode::Major, {single, empty, Triad(4)});
    EXPECT_EQ(generator.ChordLine(), L" D E");

    // With no bass parts the text ends right after the Chords heading.
    generator.Edit().datas.bass.clear();
    std::wstring const text = generator.GetPropertiesAsString();
    EXPECT_EQ(text.substr(text.size() - 9), L"\n\nChords:");
}

TEST(Description, KeysNumbersAndLetters)
{
    struct Case
    {
        unsigned char key;
        wchar_t const* name;
    };
    // Key names wrap mod 12 whatever the number: 12 is A again, and 99 and 255 are both 3 mod 12,
    // C.
    Case const keys[] = {{0, L"A"}, {12, L"A"}, {13, L"A#"}, {99, L"C"}, {130, L"G"}, {255, L"C"}};
    HandMadeGenerator generator;
    for (Case const& c : keys)
    {
        generator.SetUp(c.key, Mode::Minor, {});
        EXPECT_NE(generator.GetPropertiesAsString().find(std::wstring(L"    Key: ") + c.name + L"\n"),
                  std::wstring::npos)
            << static_cast<int>(c.key);
    }

    // Mode value 7 is described as Minor.
    generator.SetUp(0, static_cast<Mode::Type>(7), {});
    MicroStructure& section = generator.Edit().microStructures[0];
    section.properties.tempo = 60;
    section.properties.beats_per_measure = 4;
    // Ids are spelt as the character A plus the id, with no bound, so 25 gives Z and 26 gives '['.
    // The second melody's id 1 adds no B, the empty section adds nothing, and the last section
    // adds C.
    section.melody = {{25, 1.0f}, {26, 1.0f}, {0, 1.0f}};
    section.secondMelody = {{1, 1.0f}};
    MicroStructure silent;
    silent.melody = {{2, 1.0f}};
    generator.Edit().microStructures.push_back(MicroStructure());
    generator.Edit().microStructures.push_back(silent);
    std::wstring const text = generator.GetPropertiesAsString();
    EXPECT_NE(text.find(L"    Mode: Minor\n    Tempo: 60\n    Beats per Measure: 4\n\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"Structure: Z[AC\n\n"), std::wstring::npos);
}

TEST(Description, FollowsTheMinorVariant)
{
    PatternGenerator generator;
    generator.TestGen();
    generator.Minor();
    std::wstring const text = generator.GetPropertiesAsString();
    // TestGen's G minor, key 10, becomes major 3 keys up, key 13, described as A#.
    EXPECT_NE(text.find(L"    Key: A#\n    Mode: Major\n"), std::wstring::npos);
}
