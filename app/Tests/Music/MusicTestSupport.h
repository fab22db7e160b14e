// Helpers shared by the music tests: capturing the assertion reports that a
// piece of code writes on the standard error.
#pragma once

#include "utility/Tests/Support/AssertReports.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace MusicTest
{
using Report = TestSupport::Report;

// Splits the standard error text into assertion reports; any other text is
// kept as a report of level "?" so that a test notices it.
inline std::vector<Report> ParseReports(std::string const& parText)
{
    std::vector<Report> reports;
    for (TestSupport::Entry const& entry : TestSupport::ParseEntries(parText))
    {
        if (entry.kind == TestSupport::Entry::Kind::Report)
            reports.push_back(entry.report);
        else if (entry.kind == TestSupport::Entry::Kind::Malformed || !entry.text.empty())
            reports.push_back(Report{"?", "", 0, entry.text, ""});
    }
    return reports;
}

// Runs parWork and returns the reports it made.
template <typename Work>
std::vector<Report> ReportsOf(Work&& parWork)
{
    return ParseReports(TestSupport::StderrOf(std::forward<Work>(parWork)));
}

// Runs parWork and returns what it printed on the standard output.
template <typename Work>
std::string OutputOf(Work&& parWork)
{
    testing::internal::CaptureStdout();
    parWork();
    return testing::internal::GetCapturedStdout();
}

// Level and condition of every report, in order, for compact comparisons.
inline std::vector<std::string> Summaries(std::vector<Report> const& parReports)
{
    std::vector<std::string> summaries;
    for (Report const& report : parReports)
        summaries.push_back(report.level + ": " + report.condition);
    return summaries;
}
} // namespace MusicTest
