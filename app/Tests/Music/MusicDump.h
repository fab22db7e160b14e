// A text dump of a composed piece: its generation report, its structure,
// its description and the played piece, with every float written so that it
// reads back exactly. Equal dumps mean equal pieces, note for note.
#pragma once

#include <string>
#include <vector>

namespace MusicTest
{
struct DumpCase
{
    std::wstring seedText;
    int algorithm;     // 0 Random, 1 PatternRepeat
    int minorVariants; // how many times Minor runs after the composition
};

// The table of pieces that the checked-in dump holds.
std::vector<DumpCase> GoldenCases();

// The dump of one piece, its generation report included.
std::string DumpPiece(DumpCase const& parCase);

// The dump of every golden case, one after the other.
std::string DumpGoldenCases();
} // namespace MusicTest
