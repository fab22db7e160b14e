// Laying out a structure as the played piece, on small hand-built structures
// and on the two fixed test pieces.
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"
#include "app/Tests/Music/MusicTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Global;
using namespace Global::Music;
using MusicTest::ReportsOf;
using MusicTest::Summaries;
using testing::ElementsAre;

namespace
{
// A section of key 0 Major, 4 beats per measure, with one volume segment
// of factor 1 over its whole length.
MicroStructure Section(unsigned int parMeasures, unsigned char parTempo = 60)
{
    // Tempo 60 makes one beat last one second, so times and durations in seconds equal beats
    // unless a test changes the tempo.
    MicroStructure section;
    section.properties.key = 0;
    section.properties.mode = Mode::Major;
    section.properties.tempo = parTempo;
    section.properties.beats_per_measure = 4;
    section.properties.nbMeasures = parMeasures;
    // One segment of volume id 0 spans every beat: parMeasures measures of 4 beats each.
    section.volumeIds = {{0, static_cast<float>(parMeasures * 4)}};
    return section;
}

// Volume id 0 with factor 1 at both ends, matching the segment Section lays over its whole length.
Structure WithFullVolume()
{
    Structure structure;
    structure.datas.volumes.push_back(Volume(1.0f, 1.0f));
    return structure;
}

// A pattern of one melody note (degree 0, volume 1, one beat) at each time.
Pattern Melody(std::vector<float> const& parTimes, float parDuration, int parLoop, unsigned char parOctave = 4)
{
    // The note's volume 1 and one-beat length make the played volume equal the segment's factor
    // and the duration one beat at the section's tempo.
    Pattern pattern;
    pattern.duration_in_beats = parDuration;
    pattern.loop = parLoop;
    pattern.octave = parOctave;
    for (float const time : parTimes)
        pattern.states.push_back(State(time, Note(0, 1.0f, 1.0f, NoteLabel::Melody), 0));
    return pattern;
}

std::vector<float> TimesOf(MusicGenerator const& parGenerator)
{
    // Holds one time per merged state, in the order the generator stored them.
    std::vector<float> times;
    for (PlayerState const& state : parGenerator.GetMusic().states)
        times.push_back(state.time);
    return times;
}

std::vector<int> KeysOf(MusicGenerator const& parGenerator)
{
    // Keys of every state flattened in order, note by note within each state.
    std::vector<int> keys;
    for (PlayerState const& state : parGenerator.GetMusic().states)
        for (PlayerNote const& note : state.notes)
            keys.push_back(note.key);
    return keys;
}

Chord Triad(int parRoot)
{
    // The root plus degrees 2 and 4, each with second value 0.
    return Chord(Degree(static_cast<signed char>(parRoot), 0), Degree(2, 0), Degree(4, 0));
}
} // namespace

TEST(MusicGenerator, StartsEmptyAtSixtyBeatsPerMinute)
{
    MusicGenerator generator;
    EXPECT_EQ(generator.GetMainTempo(), 60);
    EXPECT_TRUE(generator.GetMusic().states.empty());
    EXPECT_TRUE(generator.GetMusic().properties.empty());
    // An empty structure lays out no state and leaves the main tempo at 60.
    generator.GenerateMusic(Structure());
    EXPECT_EQ(generator.GetMainTempo(), 60);
    EXPECT_TRUE(generator.GetMusic().states.empty());
}

TEST(MusicGenerator, SectionsFollowEachOtherInSeconds)
{
    Structure structure = WithFullVolume();
    structure.datas.melody.push_back(Melody({0.0f}, 4.0f, 0));
    // Each section is 32 beats long: the first lasts 32 s at 60, the second 32 × 60 / 80 = 24 s
    // and so ends at 56, and the one-beat note at 120 lasts 0.5 s.
    for (unsigned char const tempo : {60, 80, 120})
    {
        MicroStructure section = Section(8, tempo);
        section.melody = {{0, 4.0f}};
        structure.microStructures.push_back(section);
    }
    MusicGenerator generator;
    generator.GenerateMusic(structure);
    EXPECT_EQ(generator.GetMainTempo(), 60);
    EXPECT_THAT(TimesOf(generator), ElementsAre(0.0f, 32.0f, 56.0f));
    auto const& properties = generator.GetMusic().properties;
    ASSERT_EQ(properties.size(), 3u);
    EXPECT_EQ(properties[1].time, 32.0f);
    EXPECT_EQ(properties[1].tempo, 80);
    EXPECT_EQ(properties[2].time, 56.0f);
    EXPECT_EQ(properties[2].beats_per_measure, 4);
    // Durations are in seconds at the section's tempo.
    EXPECT_EQ(generator.GetMusic().states[2].notes[0].duration, 0.5f);

    // A second piece replaces the first.
    structure.microStructures.resize(1);
    // The main tempo here equals the first section's tempo: 60 before, 90 after this change.
    structure.microStructures[0].properties.tempo = 90;
    generator.GenerateMusic(structure);
    EXPECT_EQ(generator.GetMainTempo(), 90);
    EXPECT_EQ(generator.GetMusic().states.size(), 1u);
    EXPECT_EQ(generator.GetMusic().properties.size(), 1u);
}

TEST(MusicGenerator, MelodyEntriesRepeatLoopingPatternsUpToTheirEnd)
{
    struct Case
    {
        int loop;
        float length;
        std::vector<float> stateTimes;
        std::vector<float> expected;
    };
    // Third case: the entry ends at 0.1, so the state at 0.1 is laid and the one at 0.2 is not.
    // Fourth: the second pass starts at 4 and lays 4 and 5, while 7 falls past 6. Fifth: a
    // zero-length entry still lays the state at its own start. Second: without loop there is only
    // one pass.
    Case const cases[] = {
        // Passes at 0, 4, 8 and 12; the state at 4.0 of the last pass starts
        // exactly at the entry's end and is still laid.
        {1, 16.0f, {0.0f, 4.0f}, {0.0f, 4.0f, 8.0f, 12.0f, 16.0f}},
        {0, 16.0f, {0.0f, 4.0f}, {0.0f, 4.0f}},
        {1, 0.1f, {0.0f, 0.1f, 0.2f}, {0.0f, 0.1f}},
        {1, 6.0f, {0.0f, 1.0f, 3.0f}, {0.0f, 1.0f, 3.0f, 4.0f, 5.0f}},
        {0, 0.0f, {0.0f, 1.0f}, {0.0f}},
    };
    for (Case const& c : cases)
    {
        Structure structure = WithFullVolume();
        structure.datas.melody.push_back(Melody(c.stateTimes, 4.0f, c.loop));
        MicroStructure section = Section(8);
        section.melody = {{0, c.length}};
        structure.microStructures.push_back(section);
        MusicGenerator generator;
        auto const reports = ReportsOf([&] { generator.GenerateMusic(structure); });
        EXPECT_EQ(TimesOf(generator), c.expected) << c.loop << " " << c.length;
        // None of these cases raises a report.
        EXPECT_TRUE(reports.empty());
    }
}

TEST(MusicGenerator, BassChordsFollowTheirDurationsAndPatterns)
{
    // Four chords on roots 0..3, each played with a pattern whose octave tells
    // which pattern it is: its one note (chord step 0) gives the chord's root.
    Structure structure = WithFullVolume();
    BassPart bassPart;
    bassPart.loop = 1;
    bassPart.chords = {Triad(0), Triad(1), Triad(2), Triad(3)};
    structure.datas.bass.push_back(bassPart);
    ChordDuration durations;
    durations.durations = {2.0f, 2.0f, 2.0f, 2.0f};
    structure.datas.chordDurations.push_back(durations);
    // Octaves 2, 3 and 4 tell pattern ids 0, 1 and 2 apart in the played keys; only the first
    // state carries flags 3.
    for (unsigned char octave : {2, 3, 4})
    {
        Pattern pattern;
        pattern.octave = octave;
        pattern.duration_in_beats = 2.0f;
        pattern.states = {State(0.0f, Note(0, 1.0f, 0.5f, NoteLabel::Bass), 3),
                          State(1.5f, Note(1, 1.0f, 0.5f, NoteLabel::Bass), 0)};
        structure.datas.bassPatterns.push_back(pattern);
    }

    // Six beats: chords 0, 1 and 2, the third cut at beat 6; no fourth chord.
    MicroStructure section = Section(8);
    section.bass = {{BassInfos(0, 0, {0}), 6.0f}};
    structure.microStructures.push_back(section);
    MusicGenerator generator;
    generator.GenerateMusic(structure);
    // Each chord lasts 2 beats, and its pattern's states at 0 and 1.5 are offset by the chord's
    // start.
    EXPECT_THAT(TimesOf(generator), ElementsAre(0.0f, 1.5f, 2.0f, 3.5f, 4.0f, 5.5f));
    // Key 0 Major scale 0 2 4 5 7 9 11: roots A, B, C# in octave 2, thirds above.
    EXPECT_THAT(KeysOf(generator), ElementsAre(24, 28, 26, 29, 28, 31));
    EXPECT_EQ(generator.GetMusic().states[0].flags, 3);

    // Three pattern ids over four chords and two passes: chord 3 takes id 0.
    structure.microStructures[0].bass = {{BassInfos(0, 0, {0, 1, 2}), 16.0f}};
    generator.GenerateMusic(structure);
    std::vector<int> roots;
    for (PlayerState const& state : generator.GetMusic().states)
        if (state.flags == 3)
            roots.push_back(state.notes[0].key);
    // Only states with flags 3 are taken, one per chord: roots 24, 2 + 36 and 4 + 48 at octaves 2,
    // 3 and 4, then degree 3 (pitch 5) at octave 2 gives 29.
    EXPECT_THAT(roots, ElementsAre(24, 38, 52, 29, 24, 38, 52, 29));
}

TEST(MusicGenerator, BassNoteOctaveCountsChordScaleAndRoot)
{
    // Chord step 3 on the triad on -3 (degrees -3, -1, 1) in key 0 Minor at
    // octave 2: key 7 + 12 * (2 - 1 + 1 + 0) = 31.
    Structure structure = WithFullVolume();
    BassPart bassPart;
    bassPart.chords = {Triad(-3), Triad(9), Triad(-8)};
    structure.datas.bass.push_back(bassPart);
    ChordDuration durations;
    durations.durations = {1.0f, 1.0f, 1.0f};
    structure.datas.chordDurations.push_back(durations);
    Pattern pattern;
    pattern.octave = 2;
    pattern.duration_in_beats = 1.0f;
    pattern.states = {State(0.0f, Note(3, 1.0f, 1.0f, NoteLabel::Bass), 0)};
    structure.datas.bassPatterns.push_back(pattern);
    // The three one-beat chords fit in the 4 beats of one measure, so no timing report appears.
    MicroStructure section = Section(1);
    section.properties.mode = Mode::Minor;
    section.bass = {{BassInfos(0, 0, {0}), 3.0f}};
    structure.microStructures.push_back(section);

    MusicGenerator generator;
    auto const reports = ReportsOf([&] { generator.GenerateMusic(structure); });
    // Chord step 3 of the triad on -8 is degree -8, two octaves down.
    EXPECT_THAT(Summaries(reports), ElementsAre("Error: parOctave + octave > 0"));
    // Triad on 9: degree 9 is pitch 3 in octave 1, step 3 adds one more octave,
    // and the root beyond the scale adds the root octave: 3 + 12 * (2 + 1 + 1 + 1).
    // Triad on -8: degree -8 is pitch 10 in octave -2, step 3 +1, root -8 / 7 = -1:
    // 10 + 12 * (2 - 2 + 1 - 1).
    EXPECT_THAT(KeysOf(generator), ElementsAre(31, 63, 10));
}

// A bass state, a melody state and a second-melody state all fall at beat 1 and must come out as
// one state.
TEST(MusicGenerator, StatesAtTheSameTimeMerge)
{
    Structure structure = WithFullVolume();
    BassPart bassPart;
    bassPart.chords = {Triad(0)};
    structure.datas.bass.push_back(bassPart);
    ChordDuration durations;
    durations.durations = {4.0f};
    structure.datas.chordDurations.push_back(durations);
    Pattern bass;
    bass.octave = 2;
    bass.duration_in_beats = 4.0f;
    bass.states = {State(1.0f, Note(0, 1.0f, 1.0f, NoteLabel::Bass), Note(2, 1.0f, 1.0f, NoteLabel::Bass), 2)};
    structure.datas.bassPatterns.push_back(bass);
    Pattern melody = Melody({0.5f, 1.0f, 3.0f}, 4.0f, 0);
    // Flags 1 on the melody and 2 on the bass both show in the merged value 3.
    melody.states[1].flags = 1;
    structure.datas.melody.push_back(melody);
    Pattern second = Melody({1.0f}, 4.0f, 0, 5);
    second.states[0].notes[0].label = NoteLabel::SubMelody;
    structure.datas.melody.push_back(second);
    MicroStructure section = Section(1);
    section.bass = {{BassInfos(0, 0, {0}), 4.0f}};
    section.melody = {{0, 4.0f}};
    section.secondMelody = {{1, 4.0f}};
    structure.microStructures.push_back(section);

    MusicGenerator generator;
    generator.GenerateMusic(structure);
    auto const& states = generator.GetMusic().states;
    ASSERT_THAT(TimesOf(generator), ElementsAre(0.5f, 1.0f, 3.0f));
    ASSERT_EQ(states[1].notes.size(), 4u);
    EXPECT_EQ(states[1].notes[0].label, NoteLabel::Bass);
    EXPECT_EQ(states[1].notes[1].label, NoteLabel::Bass);
    EXPECT_EQ(states[1].notes[2].label, NoteLabel::Melody);
    EXPECT_EQ(states[1].notes[3].label, NoteLabel::SubMelody);
    // Degree 0 at octave 5 in key 0 is 12 × 5 = 60, set apart from the octave-4 melody.
    EXPECT_EQ(states[1].notes[3].key, 60);
    EXPECT_EQ(states[1].flags, 3);
}

TEST(MusicGenerator, VolumeCurveIsReadAtEachPassStart)
{
    Structure structure;
    // Segment 0 holds at 0.4; segment 1 rises from 0.4 to 0.6 across its 8 beats.
    structure.datas.volumes = {Volume(0.4f, 0.4f), Volume(0.4f, 0.6f)};
    Pattern pattern = Melody({0.0f}, 1.0f, 0);
    pattern.states[0].notes[0].volume = 0.5f;
    structure.datas.melody.push_back(pattern);
    MicroStructure section = Section(8);
    section.volumeIds = {{0, 24.0f}, {1, 8.0f}};
    // Passes start at beats 0, 24, 26 and 32.
    section.melody = {{0, 24.0f}, {0, 2.0f}, {0, 6.0f}, {0, 0.0f}};
    structure.microStructures.push_back(section);

    MusicGenerator generator;
    generator.GenerateMusic(structure);
    std::vector<float> volumes;
    for (PlayerState const& state : generator.GetMusic().states)
        volumes.push_back(state.notes[0].volume);
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_FLOAT_EQ(volumes[0], 0.2f);
    EXPECT_FLOAT_EQ(volumes[1], 0.2f); // the earlier segment wins at 24
    // Beat 26 is 2 of segment 1's 8 beats: 0.4 + 0.2 × 0.25 = 0.45, times the note's 0.5 gives
    // 0.225. At 32 the segment ends at 0.6, giving 0.3.
    EXPECT_FLOAT_EQ(volumes[2], 0.225f);
    EXPECT_FLOAT_EQ(volumes[3], 0.3f);
}

TEST(MusicGenerator, MusicDurationCountsOnlyTheLastState)
{
    PlayerState first;
    first.time = 0.0f;
    first.notes = {PlayerNote{10, 1.0f, 10.0f, NoteLabel::Melody}};
    PlayerState last;
    last.time = 5.0f;
    last.notes = {PlayerNote{10, 1.0f, 1.0f, NoteLabel::Melody}, PlayerNote{12, 1.0f, 0.5f, NoteLabel::Bass}};
    // The last state at 5 plus its longest note, 1, gives 6; the earlier ten-second note is
    // ignored. With no notes the result is the last state's time, and with no states it is 0.
    EXPECT_EQ(GetMusicDuration({first, last}), 6.0f);
    last.notes.clear();
    EXPECT_EQ(GetMusicDuration({first, last}), 5.0f);
    EXPECT_EQ(GetMusicDuration({}), 0.0f);
}

TEST(MusicGenerator, BrokenStructuresAreReportedAndSkipped)
{
    Structure structure = WithFullVolume();
    BassPart bassPart;
    bassPart.loop = 1;
    bassPart.chords = {Triad(0)};
    structure.datas.bass.push_back(bassPart);
    ChordDuration durations;
    durations.durations = {2.0f, 2.0f};
    structure.datas.chordDurations.push_back(durations);
    structure.datas.bassPatterns.push_back(Melody({0.0f, 3.0f}, 2.0f, 0, 2));
    structure.datas.melody.push_back(Melody({0.0f}, 4.0f, 0));
    // Each of the first four bass entries lasts one beat, so the fifth starts at beat 4 and its 4
    // beats run past the section's 4.
    MicroStructure section = Section(1);
    section.bass = {
        {BassInfos(5, 0, {0}), 1.0f},    // no such bass part
        {BassInfos(0, 3, {0}), 1.0f},    // no such duration list
        {BassInfos(0, 0, {}), 1.0f},     // no pattern
        {BassInfos(0, 0, {7}), 1.0f},    // no such pattern
        {BassInfos(0, 0, {0, 7}), 4.0f}, // one chord and no second pattern for two durations; ends late
    };
    section.melody = {{9, 2.0f}, {0, 1.0f}};
    structure.microStructures.push_back(section);

    MusicGenerator generator;
    auto const reports = ReportsOf([&] { generator.GenerateMusic(structure); });
    // Order of the reports: each entry is checked for part, duration list, size match and pattern
    // in that order, stopping at its first fatal one. The fifth entry then adds the late-end
    // warning, the pattern state at 3 beyond the pattern's 2 beats, the missing second chord and
    // pattern id 7. Melody id 9 is fatal.
    EXPECT_THAT(
        Summaries(reports),
        ElementsAre(
            "Fatal: parDatas.bass.size() > itBass->first.bassPartId",
            "Fatal: parDatas.chordDurations.size() > itBass->first.chordDurationId",
            "Error: bassPart.chords.size() == chordDuration.durations.size()",
            "Fatal: !itBass->first.bassPatternIds.empty()",
            "Error: bassPart.chords.size() == chordDuration.durations.size()",
            "Fatal: parDatas.bassPatterns.size() > itBass->first.bassPatternIds[i % "
            "itBass->first.bassPatternIds.size()]",
            "Warning: bassTimerInBeats + itBass->second <= parProperties.nbMeasures * parProperties.beats_per_measure",
            "Error: bassPart.chords.size() == chordDuration.durations.size()",
            "Warning: it->time_in_beats <= parPattern.duration_in_beats", "Fatal: bassPart.chords.size() > i",
            "Fatal: parDatas.bassPatterns.size() > itBass->first.bassPatternIds[i % "
            "itBass->first.bassPatternIds.size()]",
            "Fatal: parDatas.melody.size() > itMelody->first"));
    for (auto const& report : reports)
        EXPECT_THAT(report.file, testing::EndsWith("Sources/Music/MusicGenerator.cpp"));
    // The last bass entry starts at beat 4 and plays its one chord, whose
    // second state falls after the chord's end; the good melody entry starts
    // at beat 2.
    EXPECT_THAT(TimesOf(generator), ElementsAre(2.0f, 4.0f));
}

TEST(MusicGenerator, PassesThatDoNotAdvanceStopAfterOneReport)
{
    Structure structure = WithFullVolume();
    BassPart bassPart;
    bassPart.loop = 1;
    bassPart.chords = {Triad(0), Triad(1)};
    structure.datas.bass.push_back(bassPart);
    ChordDuration zero;
    // Two chords of zero length, so a bass pass never moves forward in time.
    zero.durations = {0.0f, 0.0f};
    structure.datas.chordDurations.push_back(zero);
    // An empty duration list, so the second bass entry lays nothing.
    structure.datas.chordDurations.push_back(ChordDuration());
    structure.datas.bassPatterns.push_back(Melody({0.0f}, 2.0f, 0, 2));
    // A looping melody of zero length whose passes would all start at the same beat.
    structure.datas.melody.push_back(Melody({0.0f}, 0.0f, 1));
    MicroStructure section = Section(2);
    section.bass = {{BassInfos(0, 0, {0}), 4.0f}, {BassInfos(0, 1, {0}), 4.0f}};
    section.melody = {{0, 8.0f}};
    structure.microStructures.push_back(section);

    MusicGenerator generator;
    auto const reports = ReportsOf([&] { generator.GenerateMusic(structure); });
    EXPECT_THAT(Summaries(reports),
                ElementsAre("Error: offsetInBeats > passStart",
                            "Error: bassPart.chords.size() == chordDuration.durations.size()",
                            "Error: offsetInBeats > passStart", "Error: nextOffset > offsetInBeats"));
    // The zero-length chords still sound once each, at the entry's start.
    EXPECT_THAT(KeysOf(generator), ElementsAre(24, 26, 48));
}

TEST(MusicGenerator, KeysStayOnTheKeyboard)
{
    struct Case
    {
        unsigned char key;
        signed char degree;
        unsigned char octave;
        int expected;
        bool warned;
    };
    // A key is key + pitch + 12 × octave and must lie in 0 to 87. Key 4 at octave 7 gives 88 and
    // drops to 76; degree -1 is pitch 11 in octave -1, giving -1, which rises to 11; 200 + 48 =
    // 248 drops fourteen octaves to 80.
    Case const cases[] = {
        {0, 0, 7, 84, false},  // the top A
        {3, 0, 7, 87, false},  // the top C
        {4, 0, 7, 76, true},   // C# above the keyboard: an octave down
        {0, -1, 0, 11, true},  // below the keyboard (octave -1 wraps): up
        {0, -15, 1, 11, true}, // octave sum -2
        {200, 0, 4, 80, true}, // a key raised far by minor variants
    };
    for (Case const& c : cases)
    {
        Structure structure = WithFullVolume();
        Pattern pattern = Melody({0.0f}, 1.0f, 0, c.octave);
        pattern.states[0].notes[0].degree = c.degree;
        structure.datas.melody.push_back(pattern);
        MicroStructure section = Section(1);
        section.properties.key = c.key;
        section.melody = {{0, 1.0f}};
        structure.microStructures.push_back(section);
        MusicGenerator generator;
        auto const reports = ReportsOf([&] { generator.GenerateMusic(structure); });
        EXPECT_THAT(KeysOf(generator), ElementsAre(c.expected)) << static_cast<int>(c.key) << " " << int(c.degree);
        bool warned = false;
        for (auto const& report : reports)
            warned = warned || (report.level == "Warning" && report.condition == "FMovedKeys == 0" &&
                                report.message == "keys moved by octaves onto the keyboard: 1");
        // A warning is expected exactly when the key had to move, and it counts one moved key.
        EXPECT_EQ(warned, c.warned) << static_cast<int>(c.key) << " " << int(c.degree);
    }
}

TEST(MusicGenerator, LowOctaveIsReportedAndStillComputed)
{
    Structure structure = WithFullVolume();
    Pattern pattern = Melody({0.0f}, 1.0f, 0, 1);
    pattern.states[0].notes[0].degree = -3; // pitch 7 in octave -1
    structure.datas.melody.push_back(pattern);
    MicroStructure section = Section(1);
    section.melody = {{0, 1.0f}};
    structure.microStructures.push_back(section);
    MusicGenerator generator;
    auto const reports = ReportsOf([&] { generator.GenerateMusic(structure); });
    // The octave sum 1 - 1 = 0 is reported, yet the key 7 + 12 × 0 = 7 is still laid as it is.
    EXPECT_THAT(Summaries(reports), ElementsAre("Error: parOctave + octave > 0"));
    EXPECT_THAT(KeysOf(generator), ElementsAre(7));
}

TEST(MusicGenerator, MissingVolumeSegmentGivesFullVolume)
{
    Structure structure;
    structure.datas.volumes.push_back(Volume(0.5f, 0.5f));
    structure.datas.melody.push_back(Melody({0.0f}, 1.0f, 0));
    MicroStructure section = Section(2);
    // Segment id 4 has no volume in the table, and the segments end at beat 4.
    section.volumeIds = {{0, 2.0f}, {4, 2.0f}};
    // Passes at beats 0, 3 (a segment of no volume) and 5 (no segment).
    section.melody = {{0, 3.0f}, {0, 2.0f}, {0, 1.0f}};
    structure.microStructures.push_back(section);
    MusicGenerator generator;
    auto const reports = ReportsOf([&] { generator.GenerateMusic(structure); });
    EXPECT_THAT(Summaries(reports), ElementsAre("Fatal: it->first < FCurrentDatas->volumes.size()",
                                                "Fatal: it != FCurrentMicroStructure->volumeIds.end()"));
    std::vector<float> volumes;
    for (PlayerState const& state : generator.GetMusic().states)
        volumes.push_back(state.notes[0].volume);
    // The pass at 0 gets 0.5; the pass in the bad segment and the one past every segment both fall
    // back to 1.
    EXPECT_THAT(volumes, ElementsAre(0.5f, 1.0f, 1.0f));
}

TEST(TestPieces, TavrinLaysOutItsBassAndMelodies)
{
    PatternGenerator patterns;
    patterns.TestTavrin();
    // TestTavrin builds a fixed structure whose bass patterns start at 0.01 beats and whose fifth
    // melody state sits at 4.01.
    Structure const& structure = patterns.GetStructure();
    ASSERT_EQ(structure.datas.bass.size(), 2u);
    ASSERT_EQ(structure.datas.bassPatterns.size(), 4u);
    ASSERT_EQ(structure.datas.melody.size(), 2u);
    for (Pattern const& pattern : structure.datas.bassPatterns)
        EXPECT_EQ(pattern.states[0].time_in_beats, 0.01f);
    EXPECT_EQ(structure.datas.melody[0].states[4].time_in_beats, 4.01f);

    MusicGenerator generator;
    auto const reports = ReportsOf([&] { generator.GenerateMusic(&patterns); });
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(generator.GetMainTempo(), 68);
    auto const& music = generator.GetMusic();
    ASSERT_EQ(music.properties.size(), 2u);
    // The second section starts after 4 beats at tempo 68, that is 4 × 60 / 68 seconds.
    EXPECT_FLOAT_EQ(music.properties[1].time, 4.0f * 60.0f / 68.0f);

    // Section 1: two entries of bass pattern 0 (seven notes each); section 2:
    // three entries of 7 + 7 + 22 bass notes, and three melodies of 8 notes.
    std::size_t notes = 0;
    for (PlayerState const& state : music.states)
        notes += state.notes.size();
    EXPECT_EQ(notes, 14u + 108u + 24u);

    PlayerState const& first = music.states[0];
    EXPECT_FLOAT_EQ(first.time, 0.01f * 60.0f / 68.0f);
    EXPECT_EQ(first.flags, 3);
    ASSERT_EQ(first.notes.size(), 1u);
    EXPECT_EQ(first.notes[0].key, 25); // A# in octave 2
    EXPECT_FLOAT_EQ(first.notes[0].volume, 0.1f);
    EXPECT_FLOAT_EQ(first.notes[0].duration, 0.5f * 60.0f / 68.0f);
    EXPECT_EQ(first.notes[0].label, NoteLabel::Bass);
    // Strictly rising times mean no two states share a time; equal times would have been merged.
    for (std::size_t i = 1; i < music.states.size(); ++i)
        EXPECT_LT(music.states[i - 1].time, music.states[i].time);
}

TEST(TestPieces, TestGenGivesItsReportsAndNoNote)
{
    PatternGenerator patterns;
    patterns.TestGen();
    Datas const& datas = patterns.GetStructure().datas;
    EXPECT_EQ(datas.bass.size(), 1u);
    EXPECT_EQ(datas.chordDurations.size(), 1u);
    EXPECT_EQ(datas.bassPatterns.size(), 1u);
    EXPECT_EQ(datas.melody.size(), 1u);
    EXPECT_EQ(datas.volumes.size(), 1u);
    // The bass part has no chords while its duration list has eight entries, giving one size error
    // and then one fatal report per missing chord.
    EXPECT_TRUE(datas.bass[0].chords.empty());

    MusicGenerator generator;
    auto const reports = ReportsOf([&] { generator.GenerateMusic(&patterns); });
    std::vector<std::string> expected = {"Error: bassPart.chords.size() == chordDuration.durations.size()"};
    for (int i = 0; i < 8; ++i)
        expected.push_back("Fatal: bassPart.chords.size() > i");
    EXPECT_EQ(Summaries(reports), expected);
    // No note is laid, yet the one section's properties and its tempo of 72 are still recorded.
    EXPECT_TRUE(generator.GetMusic().states.empty());
    EXPECT_EQ(generator.GetMusic().properties.size(), 1u);
    EXPECT_EQ(generator.GetMainTempo(), 72);
}
