// Prints the schedule of the piece the program composes for a seed text and
// an algorithm (0 "Random", 1 "Pattern Repeat"): one line per note,
// "note <seconds from the start> <key> <volume> <seconds held>", in playing
// order. The end-to-end test compares the recording's onsets with it.
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/SmartPointer.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    using namespace Global;
    std::string const seed = argc >= 2 ? argv[1] : "";
    int const algorithm = argc >= 3 ? std::atoi(argv[2]) : 0;
    {
        scopedptr<Music::PatternGenerator> patterns = TRACKED_NEW Music::PatternGenerator();
        patterns->SetSeedForNextMusic(std::wstring(seed.begin(), seed.end()));
        if (algorithm == 1)
            patterns->PatternRepeat();
        else
            patterns->Random();
        scopedptr<Music::MusicGenerator> music = TRACKED_NEW Music::MusicGenerator();
        music->GenerateMusic(patterns.Get());
        for (Music::PlayerState const& state : music->GetMusic().states)
        {
            for (Music::PlayerNote const& note : state.notes)
                std::printf("note %.6f %u %.4f %.6f\n", static_cast<double>(state.time),
                            static_cast<unsigned>(note.key), static_cast<double>(note.volume),
                            static_cast<double>(note.duration));
        }
    }
    std::fflush(stdout);
    return 0;
}
