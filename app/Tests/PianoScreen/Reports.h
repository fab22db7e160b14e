// Assertion reports of the piano screen's tests: level, condition and message
// of each report a piece of code made, compared whole.
#pragma once

#include "utility/Tests/Support/AssertReports.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace PianoScreenTest
{
struct Report
{
    std::string level;
    std::string condition;
    std::string message;

    bool operator==(Report const&) const = default;
};

inline std::ostream& operator<<(std::ostream& parOut, Report const& parReport)
{
    return parOut << parReport.level << " (" << parReport.condition << ") \"" << parReport.message << "\"";
}

inline std::vector<Report> ReportsOf(std::function<void()> const& parCode)
{
    std::vector<Report> reports;
    for (TestSupport::Report const& report : TestSupport::ParseReports(TestSupport::StderrOf(parCode)))
        reports.push_back(Report{report.level, report.condition, report.message});
    return reports;
}
} // namespace PianoScreenTest
