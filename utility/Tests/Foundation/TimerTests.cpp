// The stopwatch, the time difference and the terminal key test.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "utility/Sources/Timer.h"

using Global::Timer;

namespace
{
// Each amount is handed to Reset and must then read back as at least that many microseconds
// elapsed, both as a timeval and from DiffInUsec. 999999, 1000000 and 1500000 sit just under, on
// and past a whole second, so the seconds field has to carry while tv_usec stays within 0 to
// 999999.
TEST(Timer, BackdatedResetReadsTheAmountAsElapsed)
{
    for (unsigned long long const amount : {0ull, 1ull, 999999ull, 1000000ull, 1500000ull, 3999999ull})
    {
        Timer timer;
        timer.Reset(amount);
        timeval const elapsed = timer.DiffInTimeval();
        unsigned long long const microseconds = timer.DiffInUsec();
        EXPECT_GE(elapsed.tv_usec, 0) << amount;
        EXPECT_LE(elapsed.tv_usec, 999999) << amount;
        EXPECT_GE(static_cast<unsigned long long>(elapsed.tv_sec) * 1000000ull + elapsed.tv_usec, amount);
        EXPECT_GE(microseconds, amount);
        // The upper bound allows ten seconds of delay; for 1500000 the reading must stay below
        // 11500000.
        EXPECT_LT(microseconds, amount + 10000000ull) << "more than ten seconds off";
    }
}

TEST(Timer, SecondsFollowTheMicroseconds)
{
    Timer timer;
    // A timer that has just been built reads under one second.
    EXPECT_LT(timer.DiffInSec(), 1.f);
    EXPECT_GE(timer.DiffInSec(), 0.f);
    // Backdating by 1000000 microseconds makes every unit read at least one second: 1 in DiffInSec
    // and 1000 in DiffInMilliSec.
    timer.Reset(1000000);
    EXPECT_GE(timer.DiffInSec(), 1.f);
    EXPECT_LT(timer.DiffInSec(), 11.f);
    EXPECT_GE(timer.DiffInMilliSec(), 1000.f);
    // With no argument, Reset starts over from now, so the reading drops back under a second.
    timer.Reset();
    EXPECT_LT(timer.DiffInUsec(), 1000000ull);
}

TEST(Timer, TimeDifferenceInMilliseconds)
{
    struct
    {
        timeval start;
        timeval end;
        float expected;
    } const cases[] = {
        {{10, 900000}, {11, 100000}, 200.f}, {{11, 100000}, {10, 900000}, -200.f}, {{10, 0}, {10, 0}, 0.f},
        {{0, 0}, {5, 250000}, 5250.f},       {{7, 500}, {7, 1500}, 1.f},
    };
    // Each case is end minus start in milliseconds, borrowing across seconds. {10, 900000} to {11,
    // 100000} is 1 s minus 0.8 s, which is 200 ms, and swapping the two gives -200. 500 to 1500
    // microseconds within one second is exactly 1 ms. Every expected value is exact in a float, so
    // EXPECT_EQ can compare them directly.
    for (auto const& difference : cases)
        EXPECT_EQ(timediffms(difference.start, difference.end), difference.expected);
}

// Puts parInput in place of the standard input for the life of the object.
class StandardInputSwap
{
public:
    // FSaved keeps a duplicate of the current descriptor 0, so the destructor can put it back.
    explicit StandardInputSwap(int parInput)
        : FSaved(dup(STDIN_FILENO))
    {
        // clearerr drops any end-of-file or error flag that stdin kept from the earlier input.
        dup2(parInput, STDIN_FILENO);
        clearerr(stdin);
    }

    // Restores the saved descriptor and closes the duplicate; clearerr again, so the flags from
    // the swapped-in input stay behind.
    ~StandardInputSwap()
    {
        dup2(FSaved, STDIN_FILENO);
        close(FSaved);
        clearerr(stdin);
    }

private:
    int FSaved;
};

// On a pipe, kbhit must report 0 or 1 without leaving any change in the descriptor's status flags.
TEST(TerminalKey, PipeIsReadWithoutTouchingItsFlags)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    {
        StandardInputSwap const swap(pipeEnds[0]);
        int const flags = fcntl(STDIN_FILENO, F_GETFL);
        EXPECT_EQ(kbhit(), 0);
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL), flags);

        ASSERT_EQ(write(pipeEnds[1], "q", 1), 1);
        EXPECT_EQ(kbhit(), 1);
        EXPECT_EQ(getchar(), 'q');
        // getchar has taken the only byte, so nothing is pending.
        EXPECT_EQ(kbhit(), 0);

        // A key typed after an empty read is still seen.
        ASSERT_EQ(write(pipeEnds[1], "g", 1), 1);
        EXPECT_EQ(kbhit(), 1);
        EXPECT_EQ(getchar(), 'g');
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL), flags);
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    // /dev/null reads as end of file at once, and kbhit must treat that as no key.
    int const devNull = open("/dev/null", O_RDONLY);
    {
        StandardInputSwap const swap(devNull);
        EXPECT_EQ(kbhit(), 0);
    }
    close(devNull);
}

TEST(TerminalKey, TerminalKeyIsLeftToReadAndModesAreRestored)
{
    int master = -1;
    int slave = -1;
    // Machines without pseudo-terminals skip the test instead of failing it.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    {
        StandardInputSwap const swap(slave);
        termios before;
        ASSERT_EQ(tcgetattr(STDIN_FILENO, &before), 0);
        // A fresh pseudo-terminal starts in line mode with echo, which the later checks compare
        // against.
        ASSERT_NE(before.c_lflag & ICANON, 0u);
        ASSERT_NE(before.c_lflag & ECHO, 0u);

        EXPECT_EQ(kbhit(), 0);
        termios after;
        ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
        // A check that finds no key must leave the local modes as they were and the descriptor
        // blocking.
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK, 0);

        // A single key, without a line end.
        ASSERT_EQ(write(master, "q", 1), 1);
        usleep(0); // the line discipline takes the key on the write itself
        // The key must be seen even though the terminal is in line mode and no line end was
        // written.
        EXPECT_EQ(kbhit(), 1);
        // kbhit leaves the key unread, so getchar still receives it.
        EXPECT_EQ(getchar(), 'q');
        ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
    }
    close(slave);
    close(master);
}

TEST(TerminalKey, TerminatingSignalStillEndsTheProgram)
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    // The child takes the slave as its standard input, calls kbhit, then raises SIGTERM; _exit(0)
    // is reached only if the signal does not end it.
    pid_t const child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        dup2(slave, STDIN_FILENO);
        kbhit();
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The ternary avoids reading WTERMSIG from a child that exited normally.
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, SIGTERM);
    termios settings;
    // The parent reads the slave's modes after the child is gone; line mode must still be on.
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    EXPECT_NE(settings.c_lflag & ICANON, 0u);
    close(slave);
    close(master);
}

// A program that spends its time reading keys is interrupted: whenever the
// signal lands, the terminal is left as it was found (line mode, echo,
// blocking reads), since the shell takes it back.
TEST(TerminalKey, InterruptedReadLeavesTheTerminalAsItWas)
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    // SIGINT appears again at the end, so one more child starts from the terminal the earlier
    // children left.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGINT})
    {
        // The child writes one byte here after its first kbhit, so the parent never signals a
        // child that has not yet reached the terminal.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t const child = fork();
        ASSERT_NE(child, -1);
        if (child == 0)
        {
            dup2(slave, STDIN_FILENO);
            kbhit();
            static_cast<void>(write(ready[1], "r", 1));
            while (true)
                kbhit();
        }
        char token = 0;
        ASSERT_EQ(read(ready[0], &token, 1), 1);
        close(ready[0]);
        close(ready[1]);
        // The short pause lets the child go on into its loop, so the signal lands at some point
        // inside kbhit calls.
        usleep(2000);
        kill(child, signalNumber);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signalNumber);

        termios after;
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        // Every signal is compared against the modes read once before the loop.
        EXPECT_EQ(after.c_lflag, before.c_lflag) << "signal " << signalNumber;
        EXPECT_EQ(fcntl(slave, F_GETFL) & O_NONBLOCK, 0) << "signal " << signalNumber;
    }
    close(slave);
    close(master);
}
} // namespace
