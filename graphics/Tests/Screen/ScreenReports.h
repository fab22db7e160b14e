// Reports as the screen tests compare them: level, condition and message
// exactly, the file by its ending.
#pragma once

#include "utility/Tests/Support/AssertReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScreenTests
{
// One report a test expects to see; fileEnd is matched against the end of the reported file's
// path, so the path's leading directories never matter, and message defaults to empty so a
// three-value brace list expects a report with no message.
struct Expected
{
    std::string level;
    std::string fileEnd;
    std::string condition;
    std::string message = "";
};

// Compares actual reports with expected ones position by position; a count mismatch stops the test
// at once, and every failure message carries the whole list of actual reports as "level file
// (condition) message" lines.
inline void ExpectReports(std::vector<TestSupport::Report> const& parActual, std::vector<Expected> const& parExpected)
{
    std::string all;
    for (TestSupport::Report const& report : parActual)
        all += report.level + " " + report.file + " (" + report.condition + ") " + report.message + "\n";
    ASSERT_EQ(parActual.size(), parExpected.size()) << all;
    for (std::size_t i = 0; i < parActual.size(); ++i)
    {
        TestSupport::Report const& actual = parActual[i];
        Expected const& expected = parExpected[i];
        EXPECT_EQ(actual.level, expected.level) << all;
        EXPECT_EQ(actual.condition, expected.condition) << all;
        EXPECT_EQ(actual.message, expected.message) << all;
        // The length check comes first because the start offset is an unsigned subtraction: a file
        // name shorter than fileEnd would otherwise give a huge offset and make compare throw.
        EXPECT_TRUE(actual.file.size() >= expected.fileEnd.size() &&
                    actual.file.compare(actual.file.size() - expected.fileEnd.size(), expected.fileEnd.size(),
                                        expected.fileEnd) == 0)
            << actual.file << " does not end with " << expected.fileEnd;
    }
}
} // namespace ScreenTests
