// Fuzz harness: any seed text, and any hand-made structure, composes, lays out
// and describes without a crash, and every played key stays on the keyboard.
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>

using namespace Global;
using namespace Global::Music;

namespace
{
// Swallows every character: overflow returns the character it gets, which is not EOF, and xsputn
// claims the whole count was written, so std::cout never enters a failed state while it points
// here.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int parCharacter) override { return parCharacter; }
    std::streamsize xsputn(char const*, std::streamsize parCount) override { return parCount; }
};

// Reads the input a byte at a time; past its end every byte is 0.
class Reader
{
public:
    Reader(std::uint8_t const* parData, std::size_t parSize)
        : FData(parData)
        , FSize(parSize)
    {
    }

    // Past the input's end every read gives 0, so a short input still builds a complete structure,
    // with zero counts and zero values filling the rest.
    std::uint8_t Byte() { return FPosition < FSize ? FData[FPosition++] : 0; }
    signed char Signed() { return static_cast<signed char>(Byte()); }
    // Gives 0 to parMax inclusive; for example byte 13 with parMax 5 gives 13 % 6 = 1.
    std::size_t Count(std::size_t parMax) { return Byte() % (parMax + 1); }
    // Lengths and times in quarter beats, negative ones included.
    float Beats() { return static_cast<float>(Signed()) / 4.0f; }
    // True once every input byte has been read; later reads keep returning 0.
    bool Done() const { return FPosition >= FSize; }

private:
    std::uint8_t const* FData;
    std::size_t FSize;
    std::size_t FPosition = 0;
};

// Lets the harness fill FStructure, a member reachable from a derived class, directly instead of
// composing it.
class FuzzGenerator : public PatternGenerator
{
public:
    Structure& Edit() { return FStructure; }
};

// Loop is read as 0 to 2 and octave as 0 to 8, with up to five states of up to three notes each; a
// note's degree is a whole signed byte, its second value -2 to 2, its volume 0 to 1 and its label
// one of five values.
Pattern ReadPattern(Reader& parIn)
{
    Pattern pattern;
    pattern.loop = parIn.Byte() % 3;
    pattern.duration_in_beats = parIn.Beats();
    pattern.octave = parIn.Byte() % 9;
    for (std::size_t s = parIn.Count(5); s > 0; --s)
    {
        std::vector<Note> notes;
        for (std::size_t n = parIn.Count(3); n > 0; --n)
            notes.push_back(Note(parIn.Signed(), static_cast<signed char>(parIn.Byte() % 5 - 2),
                                 static_cast<float>(parIn.Byte()) / 255.0f, parIn.Beats(),
                                 static_cast<NoteLabel::Type>(parIn.Byte() % 5)));
        pattern.states.push_back(State(parIn.Beats(), notes, parIn.Byte() % 4));
    }
    return pattern;
}

// Ids run 0 to 3, so entries can name melodies or volumes that the structure does not hold.
std::vector<std::pair<unsigned int, float>> ReadEntries(Reader& parIn)
{
    std::vector<std::pair<unsigned int, float>> entries;
    for (std::size_t e = parIn.Count(3); e > 0; --e)
        entries.push_back({parIn.Byte() % 4, parIn.Beats()});
    return entries;
}

// Tables are read in this order: bass parts, chord durations, bass patterns, melodies, volumes,
// then sections. Counts stay small, so ids often point past a table's end.
void ReadStructure(Reader& parIn, Structure& parout)
{
    Datas& datas = parout.datas;
    for (std::size_t b = parIn.Count(2); b > 0; --b)
    {
        BassPart bassPart;
        bassPart.loop = parIn.Byte() % 3;
        for (std::size_t c = parIn.Count(4); c > 0; --c)
        {
            // Built with four degrees and then resized to 0 to 4, so a chord can have no degrees
            // at all.
            Chord chord(Degree(parIn.Signed(), static_cast<signed char>(parIn.Byte() % 3 - 1)), Degree(2, 0),
                        Degree(4, 0), Degree(6, 0));
            chord.GetDegrees().resize(parIn.Count(4));
            bassPart.chords.push_back(chord);
        }
        datas.bass.push_back(bassPart);
    }
    for (std::size_t d = parIn.Count(2); d > 0; --d)
    {
        ChordDuration durations;
        for (std::size_t n = parIn.Count(4); n > 0; --n)
            durations.durations.push_back(parIn.Beats());
        datas.chordDurations.push_back(durations);
    }
    for (std::size_t p = parIn.Count(2); p > 0; --p)
        datas.bassPatterns.push_back(ReadPattern(parIn));
    for (std::size_t p = parIn.Count(3); p > 0; --p)
        datas.melody.push_back(ReadPattern(parIn));
    for (std::size_t v = parIn.Count(2); v > 0; --v)
        datas.volumes.push_back(Volume(parIn.Byte() / 128.0f, parIn.Byte() / 128.0f));
    for (std::size_t s = parIn.Count(3); s > 0; --s)
    {
        MicroStructure section;
        // Key is any byte, beats_per_measure and nbMeasures can be 0, and the mode is one of three
        // values.
        section.properties.key = parIn.Byte();
        section.properties.mode = static_cast<Mode::Type>(parIn.Byte() % 3);
        section.properties.tempo = parIn.Byte();
        section.properties.beats_per_measure = parIn.Byte() % 8;
        section.properties.nbMeasures = parIn.Byte() % 16;
        for (std::size_t e = parIn.Count(3); e > 0; --e)
        {
            BassInfos infos(parIn.Byte() % 3, parIn.Byte() % 3, {});
            for (std::size_t i = parIn.Count(3); i > 0; --i)
                infos.bassPatternIds.push_back(parIn.Byte() % 3);
            section.bass.push_back({infos, parIn.Beats()});
        }
        section.melody = ReadEntries(parIn);
        section.secondMelody = ReadEntries(parIn);
        section.volumeIds = ReadEntries(parIn);
        parout.microStructures.push_back(section);
    }
}

// 87 is the highest key accepted; a higher one traps, and the fuzzer records it as a crash.
void CheckKeys(MusicGenerator const& parGenerator)
{
    for (PlayerState const& state : parGenerator.GetMusic().states)
        for (PlayerNote const& note : state.notes)
            if (note.key > 87)
                __builtin_trap();
}
} // namespace

// The first byte picks the path: an even byte composes from seed text, with bit 1 choosing
// PatternRepeat over Random and bits 2 to 4 giving 0 to 7 Minor runs; an odd byte lays out a
// hand-made structure, and bit 1 adds one Minor run.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* parData, std::size_t parSize)
{
    static NullBuffer null;
    // Being static, std::cout is redirected only once per process, and the old buffer is never put
    // back.
    static std::streambuf* const previous = std::cout.rdbuf(&null);
    (void)previous;

    Reader in(parData, parSize);
    std::uint8_t const mode = in.Byte();
    FuzzGenerator patterns;
    MusicGenerator generator;
    if (mode % 2 == 0)
    {
        // A seed text of any characters, then a composition and minor variants.
        std::wstring text;
        while (!in.Done() && text.size() < 40)
            text.push_back(static_cast<wchar_t>(in.Byte() | (in.Byte() % 8 == 0 ? 0x100 : 0)));
        patterns.SetSeedForNextMusic(text);
        if (mode & 2)
            patterns.PatternRepeat();
        else
            patterns.Random();
        for (int variant = (mode >> 2) % 8; variant > 0; --variant)
            patterns.Minor();
    }
    else
    {
        ReadStructure(in, patterns.Edit());
        if (mode & 2)
            patterns.Minor();
    }
    generator.GenerateMusic(&patterns);
    CheckKeys(generator);
    (void)GetMusicDuration(generator.GetMusic().states);
    (void)patterns.GetPropertiesAsString();
    return 0;
}
