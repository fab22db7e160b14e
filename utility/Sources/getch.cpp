// Non-blocking terminal key test.
//
// While a read is in progress the terminal settings and the file status flags
// of the standard input are changed process-wide. The settings to restore are
// kept in statics, so that a terminating signal arriving meanwhile can put them
// back before the program ends (the file status flags are shared with the
// shell, which cannot live with a non-blocking terminal).
#include "utility/Sources/getch.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>       // for std::once_flag
#include <stdio_ext.h> // for __fpurge
#include <termios.h>
#include <unistd.h>

namespace
{
termios gSavedTerminal;
int gSavedFlags = 0;
std::atomic<bool> gTerminalChanged(false);
std::atomic<bool> gFlagsChanged(false);

int const gTerminatingSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

// Async-signal-safe: plain system calls on saved values. Each mark is cleared
// only once its setting is back, so that a signal arriving in between restores
// it again rather than not at all.
void RestoreInput()
{
    if (gTerminalChanged)
    {
        tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
        gTerminalChanged = false;
    }
    if (gFlagsChanged)
    {
        fcntl(STDIN_FILENO, F_SETFL, gSavedFlags);
        gFlagsChanged = false;
    }
}

void RestoreAndTerminate(int parSignal)
{
    RestoreInput();
    signal(parSignal, SIG_DFL);
    raise(parSignal);
}

// Installed once, and only for signals whose action is still the default:
// a program that handles a signal itself keeps its handler.
void InstallRestoreHandlers()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (int const signalNumber : gTerminatingSignals)
        {
            struct sigaction current = {};
            if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
                (current.sa_flags & SA_SIGINFO) != 0)
                continue;
            struct sigaction restore = {};
            restore.sa_handler = &RestoreAndTerminate;
            sigemptyset(&restore.sa_mask);
            sigaction(signalNumber, &restore, nullptr);
        }
    });
}

// Switches a terminal to non-canonical, no-echo input. False when the input is
// not a terminal.
bool EnterKeyMode()
{
    if (!isatty(STDIN_FILENO))
        return false;
    termios current;
    if (tcgetattr(STDIN_FILENO, &current) != 0)
        return false;
    InstallRestoreHandlers();
    gSavedTerminal = current;
    gTerminalChanged = true;
    termios keyMode = current;
    keyMode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    tcsetattr(STDIN_FILENO, TCSANOW, &keyMode);
    return true;
}

void EnterNonBlocking()
{
    int const flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags == -1)
        return;
    InstallRestoreHandlers();
    gSavedFlags = flags;
    gFlagsChanged = true;
    fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
}

// A program started in the background (shell "&") would be stopped by the
// terminal for touching it: it has no keys to read.
bool InBackgroundOfTerminal()
{
    if (!isatty(STDIN_FILENO))
        return false;
    pid_t const foreground = tcgetpgrp(STDIN_FILENO);
    return foreground != -1 && foreground != getpgrp();
}
} // namespace

int kbhit()
{
    if (InBackgroundOfTerminal())
        return 0;
    EnterKeyMode();
    EnterNonBlocking();
    int const character = getchar();
    RestoreInput();

    if (character == EOF)
    {
        // Nothing waiting (or the input has ended): clear the stream's
        // end-of-file and error marks so that a later key can still be read.
        clearerr(stdin);
        return 0;
    }
    ungetc(character, stdin);
    return 1;
}

void DropTypedKeys()
{
    if (!isatty(STDIN_FILENO) || InBackgroundOfTerminal())
        return;
    tcflush(STDIN_FILENO, TCIFLUSH);
    // Characters that an earlier read already took from the terminal.
    __fpurge(stdin);
    clearerr(stdin);
}
