// The data of a piece: the composed form in beats and scale degrees (notes,
// states, patterns, bass parts, volume segments, sections), and the played
// form in seconds and key ids that the player performs.
//
// All of these are plain values, copied deeply. Shared material lives in
// Datas and is addressed by index from the sections, never copied into them.
#pragma once

#include "app/Sources/Music/Chord.h"

#include <utility>
#include <vector>

namespace Global
{
namespace Music
{
    // The kind of a note, which chooses its colour on screen.
    namespace NoteLabel
    {
        enum Type : int
        {
            Default = 0, // played by hand, and the ornaments of composed melodies
            Melody = 1,
            Bass = 2,
            SubMelody = 3
        };
    }

    // One note of a state. In a melody pattern `degree` is a degree of the
    // section's scale; in a bass pattern it is a step of the chord played.
    struct Note
    {
        signed char degree;
        signed char accidental;
        float volume;   // 0 to 1, before the section's volume curve
        float duration; // beats
        NoteLabel::Type label;

        Note(signed char parDegree, float parVolume, float parDuration, NoteLabel::Type parLabel);
        Note(signed char parDegree, signed char parAccidental, float parVolume, float parDuration,
             NoteLabel::Type parLabel);
    };

    // The notes that start together at one instant of a pattern.
    struct State
    {
        float time_in_beats; // from the start of the pattern
        std::vector<Note> notes;
        // Sustain pedal: 1 presses it, 2 releases it, 3 releases and presses
        // it again (the release is applied first).
        unsigned char flags;

        State(float parTime, Note const& parA, unsigned char parFlags);
        State(float parTime, Note const& parA, Note const& parB, unsigned char parFlags);
        State(float parTime, Note const& parA, Note const& parB, Note const& parC, unsigned char parFlags);
        State(float parTime, std::vector<Note> const& parNotes, unsigned char parFlags);
    };

    // A reusable phrase; states in rising time order.
    struct Pattern
    {
        std::vector<State> states;
        int loop;                // melody patterns: 1 repeats until the list entry is filled
        float duration_in_beats; // length of one pass
        unsigned char octave;    // added to each note's own octave

        Pattern();
    };

    // A chord sequence, played one chord after the other.
    struct BassPart
    {
        std::vector<Chord> chords;
        int loop; // 1: starts again until the list entry is filled

        BassPart();
    };

    // Length in beats of each chord of a bass part, in the same order.
    struct ChordDuration
    {
        std::vector<float> durations;
    };

    // What a bass list entry plays: chord i of the bass part is played with
    // pattern bassPatternIds[i % count].
    struct BassInfos
    {
        unsigned int bassPartId;
        unsigned int chordDurationId;
        std::vector<unsigned int> bassPatternIds;

        BassInfos();
        BassInfos(unsigned int parBassPartId, unsigned int parChordDurationId,
                  std::vector<unsigned int> parBassPatternIds);
    };

    // A volume segment, moving linearly from `start` to `end`.
    struct Volume
    {
        float start;
        float end;

        Volume();
        Volume(float parStart, float parEnd);
    };

    struct MusicProperties
    {
        unsigned char key; // pitch of the key, 0 = A; may be raised past 11
        Mode::Type mode;
        unsigned char tempo; // beats per minute
        unsigned char beats_per_measure;
        unsigned int nbMeasures;

        MusicProperties();
    };

    // One section. Each list is laid out from the section's start, each
    // entry (id or record, length in beats) where the previous one ended.
    struct MicroStructure
    {
        MusicProperties properties;
        std::vector<std::pair<BassInfos, float>> bass;
        std::vector<std::pair<unsigned int, float>> melody;
        std::vector<std::pair<unsigned int, float>> secondMelody;
        std::vector<std::pair<unsigned int, float>> volumeIds;
    };

    // The material shared by all sections, addressed by index.
    struct Datas
    {
        std::vector<BassPart> bass;
        std::vector<ChordDuration> chordDurations;
        std::vector<Pattern> bassPatterns;
        std::vector<Pattern> melody;
        std::vector<Volume> volumes;
    };

    // A composed piece: sections in playing order over shared material.
    struct Structure
    {
        std::vector<MicroStructure> microStructures;
        Datas datas;
    };

    // One key to strike in the played piece.
    struct PlayerNote
    {
        unsigned char key; // piano key id, 0 = lowest A, 0 to 87
        float volume;      // gain 0 to 1
        float duration;    // seconds
        NoteLabel::Type label;
    };

    // What happens at one instant of the played piece.
    struct PlayerState
    {
        float time; // seconds from the start of the piece
        std::vector<PlayerNote> notes;
        unsigned char flags; // sustain pedal, as in State

        PlayerState();
    };

    // Where a section starts, with its tempo and metre.
    struct PlayerProperties
    {
        float time; // seconds
        unsigned char tempo;
        unsigned char beats_per_measure;
    };

    // The played piece: states in strictly rising time, one properties
    // record per section.
    struct PlayerStructure
    {
        std::vector<PlayerState> states;
        std::vector<PlayerProperties> properties;
    };

    // Length of a piece in seconds: the last state's time plus its longest
    // note (notes of earlier states are not considered).
    float GetMusicDuration(std::vector<PlayerState> const& parStates);
} // namespace Music
} // namespace Global
