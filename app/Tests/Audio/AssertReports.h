// Test helper: runs code while capturing the standard error and returns the
// assertion reports it printed, split into level, condition and message.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace AudioTest
{
struct Report
{
    std::string level;
    std::string condition;
    std::string message;  // empty when the report has none

    bool operator==(Report const&) const = default;
};

inline std::ostream& operator<<(std::ostream& parOut, Report const& parReport)
{
    return parOut << parReport.level << " (" << parReport.condition << ") \"" << parReport.message << "\"";
}

inline std::vector<Report> ParseReports(std::string const& parText)
{
    static std::string const head = "/!\\ Assertion failed /!\\ (";
    std::vector<Report> reports;
    size_t at = parText.find(head);
    while (at != std::string::npos)
    {
        size_t const next = parText.find(head, at + head.size());
        std::string const one = parText.substr(at, next == std::string::npos ? std::string::npos : next - at);
        Report report;
        size_t const levelEnd = one.find(")\n");
        report.level = one.substr(head.size(), levelEnd - head.size());
        // "\t<file>: line <n> (<condition>)" then optionally "\n\t - <message>"
        size_t const lineStart = levelEnd + 2;
        size_t const lineEnd = one.find('\n', lineStart);
        std::string const where = one.substr(lineStart, lineEnd - lineStart);
        size_t const open = where.find(" (", where.find(": line "));
        report.condition = where.substr(open + 2, where.size() - open - 3);
        if (one.compare(lineEnd, 5, "\n\t - ") == 0)
            report.message = one.substr(lineEnd + 5, one.size() - lineEnd - 6);
        reports.push_back(report);
        at = next;
    }
    return reports;
}

inline std::vector<Report> ReportsOf(std::function<void()> const& parCode)
{
    ::testing::internal::CaptureStderr();
    parCode();
    return ParseReports(::testing::internal::GetCapturedStderr());
}
} // namespace AudioTest
