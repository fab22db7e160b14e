// The rules of the seed text: only decimal digits and spaces, and no number
// above 65535 (a longer number is split by a space). Pure functions without
// exceptions, for any text and any length of digit runs.
// The seed entry of the main menu (UISeedTextEntry) applies them as the user
// types. The text is read into the four seeds by
// Music::PatternGenerator::GetSeedFromString (Music/PatternGenerator.cpp),
// which does not rely on these rules: it accepts any text and reports a text
// it cannot read.
#pragma once

#include <string>

namespace Global
{
namespace SeedText
{
    constexpr unsigned int MaxNumber = 65535;

    // True for the digits 0 to 9 and the space.
    bool IsSeedCharacter(unsigned int parCodePoint);

    // Scans parText from its start: each number (spaces skipped, then its
    // digits) above MaxNumber keeps its longest prefix at or below MaxNumber
    // (four or five digits), a space is inserted after it, and the rest is
    // read as the next number. Returns the number of spaces inserted. Values
    // saturate, so runs of any length are read safely.
    unsigned int SplitNumbers(std::wstring& parText);
} // namespace SeedText
} // namespace Global
