// Captures the assertion reports printed on the standard error while a piece
// of code runs, and reads them back as (level, file, condition, message).
#pragma once

#include "utility/Tests/Support/AssertReports.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace WindowTests
{
struct Report
{
    std::string level;
    std::string file;
    std::string condition;
    std::string message;

    bool operator==(Report const&) const = default;
};

inline std::ostream& operator<<(std::ostream& parStream, Report const& parReport)
{
    return parStream << parReport.level << " " << parReport.file << " (" << parReport.condition << ") "
                     << parReport.message;
}

inline std::vector<Report> ParseReports(std::string const& parText)
{
    std::vector<Report> reports;
    for (TestSupport::Report const& report : TestSupport::ParseReports(parText))
        reports.push_back(Report{report.level, report.file, report.condition, report.message});
    return reports;
}

template <typename Action>
std::vector<Report> CaptureReports(Action&& parAction)
{
    return ParseReports(TestSupport::StderrOf(std::forward<Action>(parAction)));
}

// A report as expected: the file is matched by its ending ("Inputs/InputManager.cpp").
inline Report Expect(std::string parLevel, std::string parFileEnd, std::string parCondition,
                     std::string parMessage = "")
{
    return Report{parLevel, parFileEnd, parCondition, parMessage};
}

inline bool Matches(Report const& parActual, Report const& parExpected)
{
    auto const& file = parActual.file;
    auto const& end = parExpected.file;
    return parActual.level == parExpected.level && parActual.condition == parExpected.condition &&
           parActual.message == parExpected.message && file.size() >= end.size() &&
           file.compare(file.size() - end.size(), end.size(), end) == 0;
}

// Checks that the captured reports are exactly the expected ones, in order.
inline void ExpectReports(std::vector<Report> const& parActual, std::vector<Report> const& parExpected)
{
    ASSERT_EQ(parActual.size(), parExpected.size()) << testing::PrintToString(parActual);
    for (std::size_t i = 0; i < parActual.size(); ++i)
        EXPECT_TRUE(Matches(parActual[i], parExpected[i]))
            << "report " << i << ": " << parActual[i] << "\nexpected: " << parExpected[i];
}
} // namespace WindowTests
