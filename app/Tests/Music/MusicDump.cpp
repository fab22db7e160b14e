// A text dump of a composed piece, exact to the last bit of every float.
#include "app/Tests/Music/MusicDump.h"

#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"

#include <cstdio>
#include <iostream>
#include <sstream>

using namespace Global::Music;

namespace MusicTest
{
namespace
{
    // Nine significant digits read back as the same float.
    std::string F(float parValue)
    {
        char text[32];
        // %g drops trailing zeros, so 0.5 prints as 0.5 while every bit of the float still
        // survives.
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(parValue));
        return text;
    }

    // Characters outside 0 to 127, including negative values where wchar_t is signed, become '?'
    // so that the dump stays plain ASCII.
    std::string Narrow(std::wstring const& parText)
    {
        std::string text;
        for (wchar_t const character : parText)
            text.push_back(character >= 0 && character < 0x80 ? static_cast<char>(character) : '?');
        return text;
    }

    void DumpPattern(std::ostringstream& parOut, char const* parKind, std::size_t parId, Pattern const& parPattern)
    {
        // The int() casts make char-sized fields print as numbers rather than characters. After
        // the header, each state gets one line listing its notes as
        // degree/accidental/volume/duration/label.
        parOut << parKind << ' ' << parId << ": octave " << int(parPattern.octave) << " loop " << parPattern.loop
               << " duration " << F(parPattern.duration_in_beats) << '\n';
        for (State const& state : parPattern.states)
        {
            parOut << "  " << F(state.time_in_beats) << " flags " << int(state.flags) << ':';
            for (Note const& note : state.notes)
                parOut << ' ' << int(note.degree) << '/' << int(note.accidental) << '/' << F(note.volume) << '/'
                       << F(note.duration) << '/' << note.label;
            parOut << '\n';
        }
    }

    template <typename Entries>
    void DumpEntries(std::ostringstream& parOut, char const* parName, Entries const& parEntries)
    {
        // Each pair prints as first@second on one indented line, with the second value passed
        // through F.
        parOut << "  " << parName << ':';
        for (auto const& entry : parEntries)
            parOut << ' ' << entry.first << '@' << F(entry.second);
        parOut << '\n';
    }

    void DumpStructure(std::ostringstream& parOut, Structure const& parStructure)
    {
        // Data prints in a fixed order: bass parts with their chords, chord durations, volumes,
        // bass patterns and melodies, then each section's properties and its bass, melody, second
        // melody and volume entries.
        Datas const& datas = parStructure.datas;
        for (std::size_t i = 0; i < datas.bass.size(); ++i)
        {
            parOut << "bass " << i << ": loop " << datas.bass[i].loop << " chords";
            for (Chord const& chord : datas.bass[i].chords)
            {
                parOut << " [";
                for (Degree const& degree : chord.GetDegrees())
                    parOut << ' ' << int(degree.degree) << '/' << int(degree.accidental);
                parOut << " ]";
            }
            parOut << '\n';
        }
        for (std::size_t i = 0; i < datas.chordDurations.size(); ++i)
        {
            parOut << "durations " << i << ':';
            for (float const duration : datas.chordDurations[i].durations)
                parOut << ' ' << F(duration);
            parOut << '\n';
        }
        for (std::size_t i = 0; i < datas.volumes.size(); ++i)
            parOut << "volume " << i << ": " << F(datas.volumes[i].start) << ' ' << F(datas.volumes[i].end) << '\n';
        for (std::size_t i = 0; i < datas.bassPatterns.size(); ++i)
            DumpPattern(parOut, "bass pattern", i, datas.bassPatterns[i]);
        for (std::size_t i = 0; i < datas.melody.size(); ++i)
            DumpPattern(parOut, "melody", i, datas.melody[i]);
        for (MicroStructure const& section : parStructure.microStructures)
        {
            MusicProperties const& p = section.properties;
            parOut << "section: key " << int(p.key) << " mode " << p.mode << " tempo " << int(p.tempo) << " metre "
                   << int(p.beats_per_measure) << " measures " << p.nbMeasures << '\n';
            parOut << "  bass:";
            for (auto const& entry : section.bass)
            {
                // A bass entry prints its part id, its chord duration id and every bass pattern id
                // inside the brackets, then @ and its time.
                parOut << " (" << entry.first.bassPartId << ' ' << entry.first.chordDurationId;
                for (unsigned int const id : entry.first.bassPatternIds)
                    parOut << ' ' << id;
                parOut << ")@" << F(entry.second);
            }
            parOut << '\n';
            DumpEntries(parOut, "melody", section.melody);
            DumpEntries(parOut, "second melody", section.secondMelody);
            DumpEntries(parOut, "volumes", section.volumeIds);
        }
    }

    void DumpPlayed(std::ostringstream& parOut, MusicGenerator const& parGenerator)
    {
        // The played music prints the main tempo and total duration, then one line per section
        // start, then one line per state with each note as key/volume/duration/label.
        PlayerStructure const& music = parGenerator.GetMusic();
        parOut << "main tempo " << int(parGenerator.GetMainTempo()) << " duration " << F(GetMusicDuration(music.states))
               << '\n';
        for (PlayerProperties const& properties : music.properties)
            parOut << "section at " << F(properties.time) << " tempo " << int(properties.tempo) << " metre "
                   << int(properties.beats_per_measure) << '\n';
        for (PlayerState const& state : music.states)
        {
            parOut << F(state.time) << " flags " << int(state.flags) << ':';
            for (PlayerNote const& note : state.notes)
                parOut << ' ' << int(note.key) << '/' << F(note.volume) << '/' << F(note.duration) << '/' << note.label;
            parOut << '\n';
        }
    }
} // namespace

std::vector<DumpCase> GoldenCases()
{
    // Each case holds a seed text, the algorithm (1 runs PatternRepeat and any other value runs
    // Random) and the number of Minor calls. The seed texts include the bounds 0 and 65535.
    return {
        {L"1", 0, 0},
        {L"1", 1, 0},
        {L"1 2 3 4", 0, 0},
        {L"1 2 3 4", 1, 1},
        {L"12345 54321 999 7", 0, 2},
        {L"12345 54321 999 7", 1, 0},
        {L"65535 0 40000", 1, 3},
    };
}

std::string DumpPiece(DumpCase const& parCase)
{
    PatternGenerator patterns;
    // The seed text is set before either algorithm runs.
    patterns.SetSeedForNextMusic(parCase.seedText);
    std::ostringstream out;
    out << "=== seed text \"" << Narrow(parCase.seedText) << "\", algorithm " << parCase.algorithm << ", minor "
        << parCase.minorVariants << '\n';

    // The composition's report goes to the standard output; keep it.
    std::ostringstream report;
    // std::cout points at the report stream only while the chosen algorithm runs, and it is
    // restored before Minor. Any output of the Minor calls therefore goes to the real standard
    // output, not into the dump.
    std::streambuf* const previous = std::cout.rdbuf(report.rdbuf());
    if (parCase.algorithm == 1)
        patterns.PatternRepeat();
    else
        patterns.Random();
    std::cout.rdbuf(previous);
    for (int i = 0; i < parCase.minorVariants; ++i)
        patterns.Minor();

    out << "--- report\n" << report.str();
    out << "--- description\n" << Narrow(patterns.GetPropertiesAsString()) << '\n';
    out << "--- structure\n";
    // The structure is dumped before the MusicGenerator plays it, so both sections come from the
    // same PatternGenerator state.
    DumpStructure(out, patterns.GetStructure());
    MusicGenerator generator;
    generator.GenerateMusic(&patterns);
    out << "--- played\n";
    DumpPlayed(out, generator);
    return out.str();
}

std::string DumpGoldenCases()
{
    std::string dump;
    // The golden dump joins every case's text in list order; each piece's own header line is the
    // only separator.
    for (DumpCase const& golden : GoldenCases())
        dump += DumpPiece(golden);
    return dump;
}
} // namespace MusicTest
