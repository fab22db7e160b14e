// Turns a composed structure (beats, scale degrees) into the played piece
// (seconds, piano key ids): one PlayerState per instant, in rising time.
#pragma once

#include "app/Sources/Music/Music.h"
#include "utility/Sources/SmartPointer.h"

namespace Global
{
namespace Music
{
    class PatternGenerator;

    // Not thread-safe: GenerateMusic rewrites the piece in place; keeping
    // readers away meanwhile is the caller's task.
    class MusicGenerator : public virtual SmartPointer
    {
    public:
        MusicGenerator();
        virtual ~MusicGenerator();

        // Replaces the piece with the one laid out from the generator's structure.
        void GenerateMusic(PatternGenerator const* parPatternGenerator);
        // The same from a structure itself; it must not change during the call.
        void GenerateMusic(Structure const& parStructure);

        PlayerStructure const& GetMusic() const { return FMusic; }
        // Tempo of the first section of the last piece; 60 before any.
        unsigned char GetMainTempo() const { return FMainTempo; }

    private:
        void GenerateBass(MusicProperties const& parProperties, std::vector<std::pair<BassInfos, float>> const& parBass,
                          Datas const& parDatas, float parStartInSeconds, scale const& parScale);
        void GenerateMelody(MusicProperties const& parProperties,
                            std::vector<std::pair<unsigned int, float>> const& parMelody, Datas const& parDatas,
                            float parStartInSeconds, scale const& parScale);

        // Lay the states of one pass that start no later than parEndInBeats.
        void AddMelody(Pattern const& parMelody, scale const& parScale, float parStartInSeconds, float parStartInBeats,
                       float parEndInBeats, unsigned char parTempo);
        void AddBass(Chord const& parChord, Pattern const& parPattern, scale const& parScale, float parStartInSeconds,
                     float parStartInBeats, float parEndInBeats, unsigned char parTempo);

        // Melody notes are scale degrees; bass notes are chord steps.
        void AddState(State const& parState, scale const& parScale, unsigned char parOctave, float parStartInSeconds,
                      float parStartInBeats, unsigned char parTempo);
        void AddState(State const& parState, Chord const& parChord, scale const& parScale, unsigned char parOctave,
                      float parStartInSeconds, float parStartInBeats, unsigned char parTempo);
        // Merges into the state of the same time, or inserts in time order.
        void AddState(PlayerState const& parState);

        // Volume factor of the current section at a beat from its start.
        float GetVolumeAt(float parBeat) const;

        PlayerStructure FMusic;
        unsigned char FMainTempo;
        MicroStructure const* FCurrentMicroStructure; // set only during GenerateMusic
        Datas const* FCurrentDatas;                   // set only during GenerateMusic
        bool FTimesOrdered;                           // no state time of FMusic is NaN
        unsigned int FMovedKeys;                      // keys moved onto the keyboard in this piece
        // Notes below the first octave are reported once per piece: a piece
        // switched many times to its minor variant has hundreds of them.
        bool FLowOctaveReported;
    };
} // namespace Music
} // namespace Global
