// Test helper: runs code while capturing the standard error and returns the
// assertion reports it printed, split into level, condition and message.
#pragma once

#include "utility/Tests/Support/AssertReports.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace AudioTest
{
struct Report
{
    std::string level;
    std::string condition;
    std::string message; // empty when the report has none

    bool operator==(Report const&) const = default;
};

inline std::ostream& operator<<(std::ostream& parOut, Report const& parReport)
{
    return parOut << parReport.level << " (" << parReport.condition << ") \"" << parReport.message << "\"";
}

inline std::vector<Report> ParseReports(std::string const& parText)
{
    std::vector<Report> reports;
    for (TestSupport::Report const& report : TestSupport::ParseReports(parText))
        reports.push_back(Report{report.level, report.condition, report.message});
    return reports;
}

inline std::vector<Report> ReportsOf(std::function<void()> const& parCode)
{
    return ParseReports(TestSupport::StderrOf(parCode));
}
} // namespace AudioTest
