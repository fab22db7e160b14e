// Captures the assertion reports printed on the standard error while a piece
// of code runs, and reads them back as records.
#pragma once

#include "utility/Tests/Support/AssertReports.h"

#include <string>
#include <utility>
#include <vector>

namespace DrawingTests
{
using Report = TestSupport::Report;

using TestSupport::ParseReports;

// Runs parAction and returns the reports it printed.
template <typename Action>
std::vector<Report> CaptureReports(Action&& parAction)
{
    return TestSupport::ReportsOf(std::forward<Action>(parAction));
}

// "level condition: message" per report, one per line, to compare in one go.
inline std::vector<std::string> Summary(std::vector<Report> const& parReports)
{
    std::vector<std::string> lines;
    for (Report const& report : parReports)
    {
        std::string line = report.level + " " + report.condition;
        if (!report.message.empty())
            line += ": " + report.message;
        lines.push_back(line);
    }
    return lines;
}
} // namespace DrawingTests
