// One key at a time from the standard input, without waiting, through the
// foundation's kbhit (which leaves a terminal's modes and the input's file
// flags as it found them). Once the input has ended (end of file, a closed or
// hung-up terminal) the reader stops polling it for good. Keys typed on the
// terminal before the reader was made are dropped: they were meant for no
// reader.
//
// Used by one thread at a time.
#pragma once

namespace Global
{
class TerminalKeyReader
{
public:
    static constexpr int NoKey = -1;

    TerminalKeyReader();

    // The next character typed, or NoKey when none waits.
    int ReadKey();

    bool HasEnded() const { return FEnded; }
    // How many times the input was polled (for the tests).
    unsigned long long GetPollCount() const { return FPollCount; }

private:
    bool Poll();
    // Called when nothing waits: whether the input is over for good.
    bool InputEnded();

    bool FEnded = false;
    unsigned long long FPollCount = 0;
};
} // namespace Global
