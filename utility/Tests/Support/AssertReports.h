// Captures what the program writes on the standard error while a piece of
// code runs, and reads the assertion reports in it back as records:
//   /!\ Assertion failed /!\ (<level>)
//   \t<file>: line <n> (<condition>)
//   \t - <message>           (only when there is a message)
// Every test area reads reports through this one parser, each keeping its own
// small record type on top of it where it needs one.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
struct Report
{
    std::string level;
    std::string file;
    unsigned int line = 0;
    std::string condition;
    std::string message; // empty when the report has no third line
};

// One piece of the standard error text, in the order it was written.
struct Entry
{
    enum class Kind
    {
        Report,    // a whole report
        Malformed, // a report header whose location line is unreadable: only the level is known
        Stray,     // a line that belongs to no report
    };

    Kind kind = Kind::Stray;
    Report report;    // Kind::Report and Kind::Malformed
    std::string text; // the unreadable line for Kind::Malformed and Kind::Stray
};

namespace Detail
{
    inline std::string const kHeader = "/!\\ Assertion failed /!\\ (";

    inline bool StartsWith(std::string const& parText, std::string const& parStart)
    {
        return parText.compare(0, parStart.size(), parStart) == 0;
    }

    // "\t<file>: line <n> (<condition>)" into parReport; false when the line does not read so.
    inline bool ParseLocation(std::string const& parLine, Report& parReport)
    {
        std::size_t const lineMark = parLine.find(": line ");
        if (parLine.empty() || parLine[0] != '\t' || lineMark == std::string::npos)
            return false;
        std::size_t const open = parLine.find(" (", lineMark);
        if (open == std::string::npos || parLine.back() != ')')
            return false;
        std::size_t const numberStart = lineMark + 7;
        if (open == numberStart)
            return false;
        unsigned long number = 0;
        for (std::size_t i = numberStart; i < open; ++i)
        {
            if (parLine[i] < '0' || parLine[i] > '9' || number > 100000000ul)
                return false;
            number = number * 10 + static_cast<unsigned long>(parLine[i] - '0');
        }
        parReport.file = parLine.substr(1, lineMark - 1);
        parReport.line = static_cast<unsigned int>(number);
        parReport.condition = parLine.substr(open + 2, parLine.size() - open - 3);
        return true;
    }
} // namespace Detail

// Splits parText into reports and the lines around them, in order. A message
// runs up to the next report header, so it may span several lines.
inline std::vector<Entry> ParseEntries(std::string const& parText)
{
    std::vector<Entry> entries;
    std::size_t position = 0;
    // The line starting at position, and the position after it.
    auto const nextLine = [&parText](std::size_t& parPosition) {
        std::size_t const end = parText.find('\n', parPosition);
        std::string line =
            parText.substr(parPosition, end == std::string::npos ? std::string::npos : end - parPosition);
        parPosition = end == std::string::npos ? parText.size() : end + 1;
        return line;
    };
    while (position < parText.size())
    {
        Entry entry;
        std::string const line = nextLine(position);
        bool const isHeader =
            Detail::StartsWith(line, Detail::kHeader) && line.size() > Detail::kHeader.size() && line.back() == ')';
        if (!isHeader)
        {
            entry.text = line;
            entries.push_back(std::move(entry));
            continue;
        }
        entry.report.level = line.substr(Detail::kHeader.size(), line.size() - Detail::kHeader.size() - 1);
        bool const hasLocation = position < parText.size();
        std::string const location = hasLocation ? nextLine(position) : std::string();
        if (!hasLocation || !Detail::ParseLocation(location, entry.report))
        {
            entry.kind = Entry::Kind::Malformed;
            entry.text = location;
            entries.push_back(std::move(entry));
            continue;
        }
        entry.kind = Entry::Kind::Report;
        std::string const messageMark = "\t - ";
        if (parText.compare(position, messageMark.size(), messageMark) == 0)
        {
            std::size_t const start = position + messageMark.size();
            std::size_t const next = parText.find("\n" + Detail::kHeader, start);
            std::size_t const end = next == std::string::npos ? parText.size() : next + 1;
            std::size_t const length = end - start - (end > start && parText[end - 1] == '\n' ? 1 : 0);
            entry.report.message = parText.substr(start, length);
            position = end;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The reports in parText, stray lines left out. A report whose location line
// cannot be read still counts, with only its level filled in.
inline std::vector<Report> ParseReports(std::string const& parText)
{
    std::vector<Report> reports;
    for (Entry const& entry : ParseEntries(parText))
        if (entry.kind != Entry::Kind::Stray)
            reports.push_back(entry.report);
    return reports;
}

// Captures the standard error from construction until Text() is first called
// (or until destruction).
class StderrCapture
{
public:
    StderrCapture() { testing::internal::CaptureStderr(); }
    StderrCapture(StderrCapture const&) = delete;
    StderrCapture& operator=(StderrCapture const&) = delete;
    ~StderrCapture()
    {
        if (!FDone)
            Text();
    }

    // Stops the capture (once) and returns what was written.
    std::string const& Text()
    {
        if (!FDone)
        {
            FText = testing::internal::GetCapturedStderr();
            FDone = true;
        }
        return FText;
    }

    std::vector<Report> Reports() { return ParseReports(Text()); }

private:
    std::string FText;
    bool FDone = false;
};

// Runs parAction and returns what it wrote on the standard error.
template <typename Action>
std::string StderrOf(Action&& parAction)
{
    StderrCapture capture;
    std::forward<Action>(parAction)();
    return capture.Text();
}

// Runs parAction and returns the reports it made.
template <typename Action>
std::vector<Report> ReportsOf(Action&& parAction)
{
    return ParseReports(StderrOf(std::forward<Action>(parAction)));
}
} // namespace TestSupport
