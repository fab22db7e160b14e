// The assertion report and the debugger break that follows it.
#include "utility/Sources/Assert.h"

#include <csignal>
#include <cstdio>
#include <mutex> // for std::once_flag

namespace Global
{
namespace
{
    void IgnoreTrap(int) {}

    // Breaks into an attached debugger. A debugger stops on the trap before
    // the signal is delivered; a tracer that is not a debugger (strace, a CI
    // sandbox) passes it on, and then it must not end the program: a no-op
    // handler takes the place of the default action, unless the program set
    // its own.
    void RaiseBreakpointTrap()
    {
        static std::once_flag handlerInstalled;
        std::call_once(handlerInstalled, [] {
            struct sigaction current = {};
            if (sigaction(SIGTRAP, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
                (current.sa_flags & SA_SIGINFO) == 0)
            {
                struct sigaction ignore = {};
                ignore.sa_handler = &IgnoreTrap;
                sigemptyset(&ignore.sa_mask);
                sigaction(SIGTRAP, &ignore, nullptr);
            }
        });
        std::raise(SIGTRAP);
    }
} // namespace

void Assert::MyAssert(char const* parLevel, char const* parCondition, char const* parFile, unsigned int parLine,
                      std::string parMessage)
{
    std::ostringstream report;
    report << "/!\\ Assertion failed /!\\ (" << parLevel << ")\n";
    report << '\t' << parFile << ": line " << parLine << " (" << parCondition << ")";
    if (!parMessage.empty())
        report << "\n\t - " << parMessage;
    report << '\n';

    // One write per report, so that reports of both threads never interleave.
    std::string const text = report.str();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);

    if (IsInDebugger())
        RaiseBreakpointTrap();
}
} // namespace Global
