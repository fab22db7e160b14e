// Laying out a composed structure as the played piece.
#include "app/Sources/Music/MusicGenerator.h"

#include "app/Sources/Music/PatternGenerator.h"
#include "utility/Sources/Assert.h"

#include <algorithm> // for std::min, std::lower_bound
#include <cmath>     // for std::isnan

namespace Global
{
namespace Music
{
    namespace
    {
        // Key ids run from 0 to 87; a computed key at or above this count is folded down by whole
        // octaves.
        constexpr int kKeyCount = 88;

        // Beats at a tempo in beats per minute, converted to seconds: 3 beats at 120 give 3 * 60 /
        // 120 = 1.5 s.
        float BeatsToSeconds(float parBeats, unsigned char parTempo)
        {
            return parBeats * 60.0f / static_cast<float>(parTempo);
        }

        // The key of a pitch in an octave, in 8-bit arithmetic. A key beyond
        // the keyboard (repeated minor variants drift upwards, a negative
        // octave wraps) is moved by whole octaves onto it and counted.
        unsigned char KeyOnKeyboard(unsigned char parPitch, int parOctave, unsigned int& paroutMovedKeys)
        {
            unsigned char const key = static_cast<unsigned char>(parPitch + 12 * parOctave);
            if (key < kKeyCount)
                return key;
            ++paroutMovedKeys;
            // The fold is redone in int. Pitch 5 at octave 8 gives 101, which is lowered by 12 *
            // (13 / 12 + 1) = 24 to 77. Pitch 3 at octave -1 gives -9, which is raised by 12 * (20
            // / 12) = 12 to 3.
            int folded = parPitch + 12 * parOctave;
            if (folded >= kKeyCount)
                folded -= 12 * ((folded - kKeyCount) / 12 + 1);
            if (folded < 0)
                folded += 12 * ((-folded + 11) / 12);
            return static_cast<unsigned char>(folded);
        }
    } // namespace

    // FTimesOrdered starts true because an empty state list is ordered.
    MusicGenerator::MusicGenerator()
        : FMainTempo(60)
        , FCurrentMicroStructure(nullptr)
        , FCurrentDatas(nullptr)
        , FTimesOrdered(true)
        , FMovedKeys(0)
        , FLowOctaveReported(false)
    {
    }

    MusicGenerator::~MusicGenerator()
    {
        FCurrentMicroStructure = nullptr;
        FCurrentDatas = nullptr;
    }

    void MusicGenerator::GenerateMusic(PatternGenerator const* parPatternGenerator)
    {
        // A null generator is reported, and the previous piece stays as it was.
        if (!ASSERT_FATAL(parPatternGenerator != nullptr))
            return;
        GenerateMusic(parPatternGenerator->GetStructure());
    }

    void MusicGenerator::GenerateMusic(Structure const& parStructure)
    {
        // GetVolumeAt reads the volumes through FCurrentDatas, so it is set before any layout.
        // Both pointers are cleared at the end, so they point at the structure only during this
        // call.
        FCurrentDatas = &parStructure.datas;
        // Each piece starts from empty lists and fresh flags, so the time-order flag, the
        // moved-key count and the once-only low-octave report all cover this piece alone.
        FMusic.properties.clear();
        FMusic.states.clear();
        FTimesOrdered = true;
        FMovedKeys = 0;
        FLowOctaveReported = false;

        // Sections play back to back: each one starts where the measures of the previous one end.
        float startInSeconds = 0.0f;
        for (MicroStructure const& section : parStructure.microStructures)
        {
            FCurrentMicroStructure = &section;
            MusicProperties const& properties = section.properties;
            // One player property entry per section, in section order, stamped with the second at
            // which that section starts.
            FMusic.properties.push_back(
                PlayerProperties{startInSeconds, properties.tempo, properties.beats_per_measure});
            // Only the first section sets the main tempo. A structure with no sections leaves the
            // earlier value and an empty piece.
            if (&section == &parStructure.microStructures.front())
                FMainTempo = properties.tempo;

            scale sectionScale;
            GetScaleFromKey(properties.key, properties.mode, sectionScale);
            // The bass is laid first. When a melody note falls at the same second, it is appended
            // after the bass notes in the merged state. Both melodies use the same scale and
            // start.
            GenerateBass(properties, section.bass, parStructure.datas, startInSeconds, sectionScale);
            GenerateMelody(properties, section.melody, parStructure.datas, startInSeconds, sectionScale);
            GenerateMelody(properties, section.secondMelody, parStructure.datas, startInSeconds, sectionScale);

            // For example, 4 measures of 3 beats at tempo 90 give 12 beats, which is 8 s added to
            // the next section's start.
            unsigned int const beats = properties.nbMeasures * properties.beats_per_measure;
            startInSeconds += BeatsToSeconds(static_cast<float>(beats), properties.tempo);
        }
        FCurrentMicroStructure = nullptr;
        FCurrentDatas = nullptr;
        // Once per piece, not once per note: a piece switched many times
        // to its minor variant would otherwise flood the report.
        ASSERT_WARNING(FMovedKeys == 0, "keys moved by octaves onto the keyboard: ", FMovedKeys);
    }

    void MusicGenerator::GenerateBass(MusicProperties const& parProperties,
                                      std::vector<std::pair<BassInfos, float>> const& parBass, Datas const& parDatas,
                                      float parStartInSeconds, scale const& parScale)
    {
        // Beat of the current entry from the section start. Each entry pairs its bass infos with
        // its length in beats.
        float bassTimerInBeats = 0.0f;
        for (auto itBass = parBass.begin(); itBass != parBass.end(); ++itBass)
        {
            ASSERT_WARNING(bassTimerInBeats + itBass->second <=
                           parProperties.nbMeasures * parProperties.beats_per_measure);
            // Each assertion sits left of the &&, so it still runs and reports even after an
            // earlier check has failed.
            bool valid = ASSERT_FATAL(parDatas.bass.size() > itBass->first.bassPartId);
            valid = ASSERT_FATAL(parDatas.chordDurations.size() > itBass->first.chordDurationId) && valid;
            if (valid)
            {
                BassPart const& bassPart = parDatas.bass[itBass->first.bassPartId];
                ChordDuration const& chordDuration = parDatas.chordDurations[itBass->first.chordDurationId];
                // A count mismatch is only reported. The loop below walks the durations and skips
                // chords that the part lacks.
                ASSERT_ERROR(bassPart.chords.size() == chordDuration.durations.size());
            }
            valid = ASSERT_FATAL(!itBass->first.bassPatternIds.empty()) && valid;
            if (!valid)
            {
                // An invalid entry still takes up its length, so later entries keep their places.
                bassTimerInBeats += itBass->second;
                continue;
            }

            BassPart const& bassPart = parDatas.bass[itBass->first.bassPartId];
            std::vector<float> const& durations = parDatas.chordDurations[itBass->first.chordDurationId].durations;
            float const endInBeats = bassTimerInBeats + itBass->second;
            float offsetInBeats = 0.0f;
            bool again = false;
            do
            {
                float const passStart = offsetInBeats;
                for (std::size_t i = 0; i < durations.size(); ++i)
                {
                    // A chord or pattern that does not exist is skipped; its time still passes.
                    bool const hasChord = ASSERT_FATAL(bassPart.chords.size() > i);
                    bool const hasPattern =
                        ASSERT_FATAL(parDatas.bassPatterns.size() >
                                     itBass->first.bassPatternIds[i % itBass->first.bassPatternIds.size()]);
                    if (hasChord && hasPattern)
                    {
                        Pattern const& pattern =
                            parDatas
                                .bassPatterns[itBass->first.bassPatternIds[i % itBass->first.bassPatternIds.size()]];
                        // Each chord is cut at the entry's end. A 3-beat chord at beat 6 of an
                        // 8-beat entry ends at beat 8.
                        float const chordEnd = std::min(bassTimerInBeats + offsetInBeats + durations[i], endInBeats);
                        AddBass(bassPart.chords[i], pattern, parScale, parStartInSeconds,
                                bassTimerInBeats + offsetInBeats, chordEnd, parProperties.tempo);
                    }
                    offsetInBeats += durations[i];
                    // Stops once the entry is filled, even in the middle of the durations.
                    if (offsetInBeats >= itBass->second)
                        break;
                }
                // A looping part restarts at the first chord while the offset keeps growing.
                // Durations {2, 2} in an 8-beat entry play passes at 0 and at 4, and the second
                // pass ends when the offset reaches 8.
                again = bassPart.loop == 1 && offsetInBeats < itBass->second;
                // A looping pass that does not advance would repeat for ever.
                if (again && !ASSERT_ERROR(offsetInBeats > passStart,
                                           "looping bass part does not advance: ", itBass->first.bassPartId))
                    break;
            } while (again);
            // The timer advances by the entry's length, however far the passes reached.
            bassTimerInBeats += itBass->second;
        }
    }

    void MusicGenerator::GenerateMelody(MusicProperties const& parProperties,
                                        std::vector<std::pair<unsigned int, float>> const& parMelody,
                                        Datas const& parDatas, float parStartInSeconds, scale const& parScale)
    {
        float melodyTimerInBeats = 0.0f;
        for (auto itMelody = parMelody.begin(); itMelody != parMelody.end(); ++itMelody)
        {
            ASSERT_WARNING(melodyTimerInBeats + itMelody->second <=
                           parProperties.nbMeasures * parProperties.beats_per_measure);
            // An unknown melody id is reported, and its time still passes.
            if (!ASSERT_FATAL(parDatas.melody.size() > itMelody->first))
            {
                melodyTimerInBeats += itMelody->second;
                continue;
            }

            Pattern const& pattern = parDatas.melody[itMelody->first];
            float const endInBeats = melodyTimerInBeats + itMelody->second;
            float offsetInBeats = 0.0f;
            bool again = false;
            do
            {
                // Every pass is cut at the entry's end, not at its own end.
                AddMelody(pattern, parScale, parStartInSeconds, melodyTimerInBeats + offsetInBeats, endInBeats,
                          parProperties.tempo);
                // Pattern duration 4 in a 10-beat entry gives passes at 0, 4 and 8. The last pass
                // keeps only its states up to its beat 2.
                float const nextOffset = offsetInBeats + pattern.duration_in_beats;
                again = pattern.loop == 1 && nextOffset < itMelody->second;
                // A looping pass that does not advance would repeat for ever.
                if (again && !ASSERT_ERROR(nextOffset > offsetInBeats,
                                           "looping melody pattern does not advance: ", itMelody->first))
                    break;
                offsetInBeats = nextOffset;
            } while (again);
            melodyTimerInBeats += itMelody->second;
        }
    }

    void MusicGenerator::AddMelody(Pattern const& parMelody, scale const& parScale, float parStartInSeconds,
                                   float parStartInBeats, float parEndInBeats, unsigned char parTempo)
    {
        // The return on the first late state assumes the states are in rising beat order; an
        // earlier state listed after it would be dropped.
        for (auto it = parMelody.states.begin(); it != parMelody.states.end(); ++it)
        {
            ASSERT_WARNING(it->time_in_beats <= parMelody.duration_in_beats);
            if (parStartInBeats + it->time_in_beats > parEndInBeats)
                return;
            AddState(*it, parScale, parMelody.octave, parStartInSeconds, parStartInBeats, parTempo);
        }
    }

    void MusicGenerator::AddBass(Chord const& parChord, Pattern const& parPattern, scale const& parScale,
                                 float parStartInSeconds, float parStartInBeats, float parEndInBeats,
                                 unsigned char parTempo)
    {
        for (auto it = parPattern.states.begin(); it != parPattern.states.end(); ++it)
        {
            ASSERT_WARNING(it->time_in_beats <= parPattern.duration_in_beats);
            if (parStartInBeats + it->time_in_beats > parEndInBeats)
                return;
            AddState(*it, parChord, parScale, parPattern.octave, parStartInSeconds, parStartInBeats, parTempo);
        }
    }

    void MusicGenerator::AddState(State const& parState, scale const& parScale, unsigned char parOctave,
                                  float parStartInSeconds, float parStartInBeats, unsigned char parTempo)
    {
        PlayerState playerState;
        // Section start plus the beat of the pass and the state. A section at 8 s, a pass at beat
        // 4 and a state at beat 1, at tempo 120, give 8 + 5 * 0.5 = 10.5 s.
        playerState.time = parStartInSeconds + BeatsToSeconds(parStartInBeats + parState.time_in_beats, parTempo);
        playerState.flags = parState.flags;
        playerState.notes.reserve(parState.notes.size());
        for (Note const& note : parState.notes)
        {
            // The volume curve is read at the pass's start, not at the state's beat.
            float const volume = note.volume * GetVolumeAt(parStartInBeats);
            signed char octave = 0;
            unsigned char const pitch = GetPitchInScale(parScale, Degree(note.degree, note.accidental), octave);
            // A note whose scale is empty is left out of the state, but the state itself is still
            // added.
            if (parScale.empty())
                continue;
            // The condition has just failed, so ASSERT_ERROR returns false and the flag is set.
            // Later low notes are then not reported.
            if (parOctave + octave <= 0 && !FLowOctaveReported)
                FLowOctaveReported = !ASSERT_ERROR(parOctave + octave > 0);
            unsigned char const key = KeyOnKeyboard(pitch, parOctave + octave, FMovedKeys);
            // The note's length is converted at the section tempo.
            playerState.notes.push_back(PlayerNote{key, volume, BeatsToSeconds(note.duration, parTempo), note.label});
        }
        AddState(playerState);
    }

    void MusicGenerator::AddState(State const& parState, Chord const& parChord, scale const& parScale,
                                  unsigned char parOctave, float parStartInSeconds, float parStartInBeats,
                                  unsigned char parTempo)
    {
        PlayerState playerState;
        playerState.time = parStartInSeconds + BeatsToSeconds(parStartInBeats + parState.time_in_beats, parTempo);
        playerState.flags = parState.flags;
        playerState.notes.reserve(parState.notes.size());
        for (Note const& note : parState.notes)
        {
            float const volume = note.volume * GetVolumeAt(parStartInBeats);
            signed char chordOctave = 0;
            // The note's step in the chord is turned into a scale degree, and the chordOctave
            // value is carried with it.
            Degree const chordDegree = GetDegreeInChord(parChord, Degree(note.degree, note.accidental), chordOctave);
            signed char octave = 0;
            unsigned char const pitch = GetPitchInScale(parScale, chordDegree, octave);
            // This test comes before front() below, which needs a non-empty chord.
            if (parChord.GetDegrees().empty() || parScale.empty())
                continue;
            if (parOctave + octave <= 0 && !FLowOctaveReported)
                FLowOctaveReported = !ASSERT_ERROR(parOctave + octave > 0);
            // Roots of -6 to 6 stay in the scale's own octave.
            int const rootOctave = parChord.GetDegrees().front().degree / static_cast<int>(parScale.size());
            int const totalOctave = octave + chordOctave + rootOctave;
            unsigned char const key = KeyOnKeyboard(pitch, parOctave + totalOctave, FMovedKeys);
            playerState.notes.push_back(PlayerNote{key, volume, BeatsToSeconds(note.duration, parTempo), note.label});
        }
        AddState(playerState);
    }

    void MusicGenerator::AddState(PlayerState const& parState)
    {
        // The place of the new state is the first state whose time is equal
        // or greater. While every time is a number the list is strictly
        // rising and a binary search finds it; a time that is not a number
        // compares with nothing, so then the list is walked from its start.
        std::vector<PlayerState>& states = FMusic.states;
        auto it = states.begin();
        if (FTimesOrdered && !std::isnan(parState.time))
        {
            // Finds the first state whose time is not earlier than the new one.
            it = std::lower_bound(states.begin(), states.end(), parState.time,
                                  [](PlayerState const& parOther, float parTime) { return parOther.time < parTime; });
        }
        else
        {
            // Stops at the first state that is equal or later. A NaN time in the list compares
            // false both ways, so it is walked past.
            while (it != states.end() && !(it->time == parState.time) && !(it->time > parState.time))
                ++it;
        }

        if (it == states.end())
        {
            states.push_back(parState);
            // Appending a NaN time clears the flag for the rest of the piece, so every later
            // insert walks the list.
            FTimesOrdered = FTimesOrdered && !std::isnan(parState.time);
        }
        else if (it->time == parState.time)
        {
            // States at the same second become one state: their notes are joined and their flags
            // OR-ed.
            it->notes.insert(it->notes.end(), parState.notes.begin(), parState.notes.end());
            it->flags = static_cast<unsigned char>(it->flags | parState.flags);
        }
        else
        {
            // Inserting before the first later state keeps times in rising order.
            states.insert(it, parState);
        }
    }

    float MusicGenerator::GetVolumeAt(float parBeat) const
    {
        // Outside GenerateMusic, the failure is reported and a neutral factor of 1 is returned.
        if (!ASSERT_FATAL(FCurrentMicroStructure != nullptr) || !ASSERT_FATAL(FCurrentDatas != nullptr))
            return 1.0f;
        float start = 0.0f;
        auto it = FCurrentMicroStructure->volumeIds.begin();
        for (; it != FCurrentMicroStructure->volumeIds.end(); ++it)
        {
            // Both bounds are inclusive, so a beat on a boundary belongs to the earlier span. With
            // spans of 4 and 4 beats, beat 4 falls in the first.
            if (start <= parBeat && parBeat <= start + it->second)
                break;
            start += it->second;
        }
        // A beat past every span is reported and gets factor 1.
        if (!ASSERT_FATAL(it != FCurrentMicroStructure->volumeIds.end()))
            return 1.0f;
        if (!ASSERT_FATAL(it->first < FCurrentDatas->volumes.size()))
            return 1.0f;
        Volume const& volume = FCurrentDatas->volumes[it->first];
        if (volume.start == volume.end)
            return volume.start;
        // For a ramp from 0.5 to 1.0 over an 8-beat span, beat 2 gives a progress of 0.25 and a
        // volume of 0.5 * 0.75 + 1.0 * 0.25 = 0.625.
        float const progress = (parBeat - start) / it->second;
        return volume.start * (1.0f - progress) + volume.end * progress;
    }
} // namespace Music
} // namespace Global
