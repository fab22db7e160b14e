// The data of a piece, composed and played.
#include "app/Sources/Music/Music.h"

#include <algorithm> // for std::max

namespace Global
{
namespace Music
{
    // Constructors for the composed and played records of a piece, and the length of a played
    // piece. Each record is filled member by member from its arguments, or else with defaults:
    // zero counters, lengths and volumes, and properties of key 0 (A), major mode, 60 beats per
    // minute and 4 beats per measure. GetMusicDuration reads only the last played state.
    Note::Note(signed char parDegree, float parVolume, float parDuration, NoteLabel::Type parLabel)
        : degree(parDegree)
        , accidental(0)
        , volume(parVolume)
        , duration(parDuration)
        , label(parLabel)
    {
    }

    Note::Note(signed char parDegree, signed char parAccidental, float parVolume, float parDuration,
               NoteLabel::Type parLabel)
        : degree(parDegree)
        , accidental(parAccidental)
        , volume(parVolume)
        , duration(parDuration)
        , label(parLabel)
    {
    }

    // The one note becomes a one-element list; the vector overload below copies a whole list
    // instead.
    State::State(float parTime, Note const& parA, unsigned char parFlags)
        : time_in_beats(parTime)
        , notes{parA}
        , flags(parFlags)
    {
    }

    State::State(float parTime, Note const& parA, Note const& parB, unsigned char parFlags)
        : time_in_beats(parTime)
        , notes{parA, parB}
        , flags(parFlags)
    {
    }

    State::State(float parTime, Note const& parA, Note const& parB, Note const& parC, unsigned char parFlags)
        : time_in_beats(parTime)
        , notes{parA, parB, parC}
        , flags(parFlags)
    {
    }

    State::State(float parTime, std::vector<Note> const& parNotes, unsigned char parFlags)
        : time_in_beats(parTime)
        , notes(parNotes)
        , flags(parFlags)
    {
    }

    Pattern::Pattern()
        : loop(0)
        , duration_in_beats(0.0f)
        , octave(0)
    {
    }

    BassPart::BassPart()
        : loop(0)
    {
    }

    BassInfos::BassInfos()
        : bassPartId(0)
        , chordDurationId(0)
    {
    }

    // The pattern id list is taken by value and moved in, so a caller passing a temporary avoids a
    // second copy.
    BassInfos::BassInfos(unsigned int parBassPartId, unsigned int parChordDurationId,
                         std::vector<unsigned int> parBassPatternIds)
        : bassPartId(parBassPartId)
        , chordDurationId(parChordDurationId)
        , bassPatternIds(std::move(parBassPatternIds))
    {
    }

    Volume::Volume()
        : start(0.0f)
        , end(0.0f)
    {
    }

    Volume::Volume(float parStart, float parEnd)
        : start(parStart)
        , end(parEnd)
    {
    }

    MusicProperties::MusicProperties()
        : key(0)
        , mode(Mode::Major)
        , tempo(60)
        , beats_per_measure(4)
        , nbMeasures(0)
    {
    }

    PlayerState::PlayerState()
        : time(0.0f)
        , flags(0)
    {
    }

    float GetMusicDuration(std::vector<PlayerState> const& parStates)
    {
        // An empty piece lasts 0 seconds.
        if (parStates.empty())
            return 0.0f;
        PlayerState const& last = parStates.back();
        // A last state with no notes, such as a lone pedal change, ends the piece at its own time.
        if (last.notes.empty())
            return last.time;
        float duration = 0.0f;
        // The longest note of the last state sets the end: at time 10 with notes of 0.5 and 2
        // seconds, the piece lasts 12. A longer note that started in an earlier state is not
        // counted.
        for (PlayerNote const& note : last.notes)
            duration = std::max(duration, last.time + note.duration);
        return duration;
    }
} // namespace Music
} // namespace Global
