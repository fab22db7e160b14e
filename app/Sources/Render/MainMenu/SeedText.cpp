// Filtering and splitting of the seed text.
#include "app/Sources/Render/MainMenu/SeedText.h"

namespace Global
{
namespace SeedText
{
    namespace
    {
        bool IsDigit(wchar_t parCharacter)
        {
            return parCharacter >= L'0' && parCharacter <= L'9';
        }

        // Reads a number from parText at parStart: spaces, then digits.
        // parSpaces and parDigits get their counts; the value saturates at
        // MaxNumber + 1.
        unsigned int ReadNumber(std::wstring const& parText, std::size_t parStart, std::size_t& parSpaces,
                                std::size_t& parDigits)
        {
            std::size_t position = parStart;
            while (position < parText.size() && parText[position] == L' ')
                ++position;
            parSpaces = position - parStart;
            unsigned int value = 0;
            while (position < parText.size() && IsDigit(parText[position]))
            {
                value = value * 10 + static_cast<unsigned int>(parText[position] - L'0');
                if (value > MaxNumber)
                    value = MaxNumber + 1;
                ++position;
            }
            parDigits = position - parStart - parSpaces;
            return value;
        }

        // How many leading digits of the run at parStart read as a number at
        // or below MaxNumber (at least 4, since 9999 always fits).
        std::size_t KeptDigits(std::wstring const& parText, std::size_t parStart, std::size_t parDigits)
        {
            unsigned int value = 0;
            std::size_t kept = 0;
            while (kept < parDigits)
            {
                unsigned int const next = value * 10 + static_cast<unsigned int>(parText[parStart + kept] - L'0');
                if (next > MaxNumber)
                    break;
                value = next;
                ++kept;
            }
            return kept;
        }
    } // namespace

    bool IsSeedCharacter(unsigned int parCodePoint)
    {
        return parCodePoint == 32 || (parCodePoint >= 48 && parCodePoint <= 57);
    }

    unsigned int SplitNumbers(std::wstring& parText)
    {
        std::wstring const copy = parText;
        unsigned int inserted = 0;
        std::size_t position = 0;
        while (position < copy.size())
        {
            std::size_t spaces = 0;
            std::size_t digits = 0;
            unsigned int const value = ReadNumber(copy, position, spaces, digits);
            if (digits == 0)
                break;
            if (value <= MaxNumber)
            {
                position += spaces + digits;
                continue;
            }
            std::size_t const kept = spaces + KeptDigits(copy, position + spaces, digits);
            parText.insert(position + kept + inserted, 1, L' ');
            ++inserted;
            position += kept;
        }
        return inserted;
    }
} // namespace SeedText
} // namespace Global
