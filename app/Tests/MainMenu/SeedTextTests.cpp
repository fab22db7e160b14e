// The seed text rules: which characters enter, and the split of numbers
// above 65535, as a table and as a property over random edits.
#include "app/Sources/Render/MainMenu/SeedText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
using namespace Global;

// What one character event does to a text whose caret is at its end or at
// parCaret: the filter, the insertion, then the split; the caret moves one
// place for the typed character and one per inserted space.
struct Typed
{
    std::wstring text;
    unsigned int caret;
};

Typed Type(std::wstring parText, unsigned int parCaret, wchar_t parCharacter, unsigned int parMaxLength = 27)
{
    if (SeedText::IsSeedCharacter(static_cast<unsigned int>(parCharacter)) && parText.size() < parMaxLength)
    {
        parText.insert(parCaret, 1, parCharacter);
        ++parCaret;
    }
    parCaret += SeedText::SplitNumbers(parText);
    return {parText, parCaret};
}

TEST(SeedTextTest, SplitTable)
{
    struct Case
    {
        std::wstring before;
        unsigned int caret;
        wchar_t typed;
        std::wstring after;
        unsigned int caretAfter;
    };
    Case const cases[] = {
        {L"6553", 4, L'5', L"65535", 5},
        {L"6553", 4, L'6', L"6553 6", 6},
        {L"10000", 5, L'0', L"10000 0", 7},
        {L"12", 2, L'a', L"12", 2},
        {L"65536553", 8, L'x', L"6553 6553", 9},
        {L"65536553 65536553", 17, L'-', L"6553 6553 6553 6553", 19},
        {L"65535", 0, L'9', L"9655 35", 2},
        {L"", 0, L'+', L"", 0},
        {L"  99999  ", 9, L' ', L"  9999 9   ", 11},
        {L"1234567890", 10, L'.', L"12345 6789 0", 12},
        // A run of 30 digits: split into numbers of at most 65535 all along.
        {std::wstring(30, L'9'), 30, L'!', L"9999 9999 9999 9999 9999 9999 9999 99", 37},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.before.begin(), c.before.end())));
        Typed const result = Type(c.before, c.caret, c.typed);
        EXPECT_EQ(result.text, c.after);
        EXPECT_EQ(result.caret, c.caretAfter);
    }
}

TEST(SeedTextTest, TypingDigitByDigit)
{
    for (auto const& [typed, shown] : {std::pair<std::wstring, std::wstring>{L"123456", L"12345 6"},
                                       {L"99999", L"9999 9"},
                                       {L"123456abc", L"12345 6"}})
    {
        Typed state{L"", 0};
        for (wchar_t character : typed)
            state = Type(state.text, state.caret, character);
        EXPECT_EQ(state.text, shown);
        EXPECT_EQ(state.caret, shown.size());
    }
}

TEST(SeedTextTest, OnlyDigitsAndSpacesEnter)
{
    for (unsigned int code = 0; code < 0x11000; ++code)
        EXPECT_EQ(SeedText::IsSeedCharacter(code), code == 32 || (code >= 48 && code <= 57)) << code;
}

// After any sequence of character events and caret moves: only digits and
// spaces, no number above 65535, the caret inside the text.
TEST(SeedTextTest, PropertyOverRandomEdits)
{
    std::mt19937 random(1234u);
    std::wstring const alphabet = L"0123456789 9999 aZ-+.\u00e9\u4e2d";
    for (int run = 0; run < 2000; ++run)
    {
        Typed state{L"", 0};
        for (int step = 0; step < 60; ++step)
        {
            unsigned int const choice = random() % 10;
            if (choice == 0 && !state.text.empty())
            {
                // A deletion (Backspace) runs no split: runs of digits may
                // stay until the next character.
                unsigned int const at = random() % state.text.size();
                state.text.erase(at, 1);
                state.caret = std::min<unsigned int>(state.caret, state.text.size());
                continue;
            }
            if (choice == 1)
            {
                state.caret = random() % (state.text.size() + 1);
                continue;
            }
            state = Type(state.text, state.caret, alphabet[random() % alphabet.size()]);
            ASSERT_LE(state.caret, state.text.size());
            unsigned long long number = 0;
            bool inNumber = false;
            for (wchar_t character : state.text)
            {
                ASSERT_TRUE(character == L' ' || (character >= L'0' && character <= L'9'));
                if (character == L' ')
                {
                    inNumber = false;
                    number = 0;
                    continue;
                }
                number = number * 10 + static_cast<unsigned long long>(character - L'0');
                inNumber = true;
                ASSERT_LE(number, 65535u) << "in " << std::string(state.text.begin(), state.text.end());
            }
            (void)inNumber;
        }
    }
}
} // namespace
