// Shared helpers of the foundation tests: reading assertion reports back,
// a counted object that exposes its counts, and running a program as a
// subprocess with its output captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "utility/Sources/SmartPointer.h"
#include "utility/Tests/Support/AssertReports.h"

namespace FoundationTest
{
using Report = TestSupport::Report;

// Splits a captured standard error into its assertion reports. Text that is
// not a report makes the parse fail the current test.
std::vector<Report> ParseReports(std::string const& parText);

// Captures the reports made while parAction runs.
template <typename Action>
std::vector<Report> ReportsDuring(Action&& parAction)
{
    return ParseReports(TestSupport::StderrOf(std::forward<Action>(parAction)));
}

// "level|condition" of each report, for compact expectations.
std::vector<std::string> Summaries(std::vector<Report> const& parReports);

// A counted object that shows its counts and says when it dies.
class Counted : public virtual Global::SmartPointer
{
public:
    explicit Counted(int* parDestroyed = nullptr)
        : FDestroyed(parDestroyed)
    {
    }

    ~Counted() override
    {
        if (FDestroyed != nullptr)
            ++*FDestroyed;
    }

    unsigned int RefNb() const { return FRefNb; }

    unsigned int ScopedNb() const { return FScopedNb; }

    unsigned int SafeNb() const { return FSafeNb; }

private:
    int* FDestroyed;
};

struct ProcessResult
{
    int exitCode = -1;  // -1 when the process did not exit normally
    int signal = 0;     // the signal that ended it, 0 otherwise
    std::string output; // standard output
    std::string errors; // standard error
};

// Runs parProgram with its arguments, standard input from /dev/null, and
// waits for it.
ProcessResult RunProcess(std::string const& parProgram, std::vector<std::string> const& parArguments);

// The probe program built beside the tests.
ProcessResult RunProbe(std::vector<std::string> const& parArguments);
} // namespace FoundationTest
