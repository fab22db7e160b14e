// Terminal keys without waiting; POSIX.
#include "app/Sources/Render/PianoScreen/TerminalKeyReader.h"

#include "utility/Sources/getch.h"

#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace Global
{
TerminalKeyReader::TerminalKeyReader()
{
    DropTypedKeys();
}

int TerminalKeyReader::ReadKey()
{
    if (FEnded)
        return NoKey;
    if (Poll())
        return getchar();
    if (InputEnded())
        FEnded = true;
    return NoKey;
}

bool TerminalKeyReader::Poll()
{
    ++FPollCount;
    return kbhit() != 0;
}

bool TerminalKeyReader::InputEnded()
{
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0)
        return false;
    // Hung up, closed or broken: nothing will ever come.
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return true;
    // A terminal says "readable" for a typed line, which kbhit reads, or when
    // the program runs in the background (kbhit then leaves it alone): its
    // end is only a hang-up.
    if (isatty(STDIN_FILENO))
        return false;
    // A file or pipe that is readable while kbhit found nothing is at its end,
    // unless a character arrived in between: look once more.
    return (input.revents & POLLIN) != 0 && !Poll();
}
} // namespace Global
