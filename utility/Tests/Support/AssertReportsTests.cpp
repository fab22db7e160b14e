// The report reader every test area relies on: it must split the standard
// error exactly, or their checks compare the wrong things.
#include "utility/Tests/Support/AssertReports.h"

#include "utility/Sources/Assert.h"

#include <gtest/gtest.h>

namespace
{
using TestSupport::Entry;

// Same header text as the parser's own, so the hand-made reports below read like real ones.
std::string const kHead = "/!\\ Assertion failed /!\\ (";

TEST(AssertReports, ReadsWhatTheChecksWrite)
{
    int const value = 7;
    // ReportsOf captures the standard error while the lambda runs. The warning's message parts
    // "value: " and 7 come back joined as "value: 7", and the error, which has no message, reads
    // back as an empty one.
    auto const reports = TestSupport::ReportsOf([&] {
        ASSERT_WARNING(value < 3, "value: ", value);
        ASSERT_ERROR(value == 0);
    });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].level, "Warning");
    EXPECT_EQ(reports[0].condition, "value < 3");
    EXPECT_EQ(reports[0].message, "value: 7");
    EXPECT_NE(reports[0].file.find("AssertReportsTests.cpp"), std::string::npos) << reports[0].file;
    EXPECT_GT(reports[0].line, 0u);
    EXPECT_EQ(reports[1].level, "Error");
    EXPECT_EQ(reports[1].condition, "value == 0");
    EXPECT_EQ(reports[1].message, "");
}

TEST(AssertReports, SplitsTextIntoReportsAndStrayLines)
{
    // Six entries are expected. "noise" and "tail" are stray lines. The A report's condition keeps
    // its inner parentheses, because it runs from the first " (" after ": line " to the final ')'.
    // "not a location" and the line number "x1" each make a header Malformed.
    std::string const text = "noise\n"                                                //
                             + kHead + "Fatal)\n\tSources/A.cpp: line 12 (a (b) c)\n" // no message
                             + kHead + "Error)\n\tSources/B.cpp: line 3 (x)\n\t - Map: \n0x10 (4 bytes)\n\n" //
                             + kHead + "Warning)\n\tnot a location\n"                                        //
                             + kHead + "Error)\n\tSources/C.cpp: line x1 (y)\n"                              //
                             + "tail";
    auto const entries = TestSupport::ParseEntries(text);
    ASSERT_EQ(entries.size(), 6u);

    EXPECT_EQ(entries[0].kind, Entry::Kind::Stray);
    EXPECT_EQ(entries[0].text, "noise");

    EXPECT_EQ(entries[1].kind, Entry::Kind::Report);
    EXPECT_EQ(entries[1].report.file, "Sources/A.cpp");
    EXPECT_EQ(entries[1].report.line, 12u);
    EXPECT_EQ(entries[1].report.condition, "a (b) c");
    EXPECT_EQ(entries[1].report.message, "");

    // a message runs up to the next header, its own line breaks kept
    EXPECT_EQ(entries[2].kind, Entry::Kind::Report);
    // The message ran up to the newline before the next header, and that one newline is dropped,
    // so one of the two trailing line ends is kept.
    EXPECT_EQ(entries[2].report.message, "Map: \n0x10 (4 bytes)\n");

    EXPECT_EQ(entries[3].kind, Entry::Kind::Malformed);
    EXPECT_EQ(entries[3].report.level, "Warning");
    EXPECT_EQ(entries[3].text, "\tnot a location");
    EXPECT_EQ(entries[4].kind, Entry::Kind::Malformed);
    // The location parse fails on "x" before it assigns anything, so the condition stays empty.
    EXPECT_EQ(entries[4].report.condition, "");

    EXPECT_EQ(entries[5].kind, Entry::Kind::Stray);
    EXPECT_EQ(entries[5].text, "tail");

    // stray lines drop out; unreadable reports still count
    EXPECT_EQ(TestSupport::ParseReports(text).size(), 4u);
}

TEST(AssertReports, CutTextNeverReadsPastTheEnd)
{
    std::string const whole = kHead + "Error)\n\tSources/B.cpp: line 3 (x)\n\t - m\n";
    // Every prefix of a whole report, cut anywhere in the header, location or message, must give
    // at most one report.
    for (std::size_t size = 0; size <= whole.size(); ++size)
    {
        auto const reports = TestSupport::ParseReports(whole.substr(0, size));
        EXPECT_LE(reports.size(), 1u) << size;
    }
    // A header with nothing after it still counts as one Malformed report.
    EXPECT_EQ(TestSupport::ParseReports(kHead + "Error)").size(), 1u);
}
} // namespace
