// Terminal keys: which characters act, what each does to the player and the
// music manager (stand-ins with their operations), and the reader on a
// pseudo-terminal, a pipe and /dev/null put in place of the standard input.
#include "Reports.h"

#include "app/Sources/Render/PianoScreen/PianoTerminalInputs.h"
#include "app/Sources/Render/PianoScreen/PianoTerminalKeys.h"
#include "app/Sources/Render/PianoScreen/TerminalKeyReader.h"
#include "graphics/Sources/AUpdater.h"
#include "utility/Sources/NewOverload.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace Global;
using PianoScreenTest::Report;
using PianoScreenTest::ReportsOf;

namespace
{
// ---- keys and actions ----------------------------------------------------------

TEST(TerminalKeyTest, OnlySixLowerCaseLettersAct)
{
    // Each case pairs a character code with the action it must give. The code is an int so that 0,
    // 255, -1 and 'g' + 256 (that is, 359) can be tried; the last expects None, so ActionOf does
    // not cut the value down to its low byte.
    struct Case
    {
        int character;
        TerminalKey::Type action;
    };
    // The six letters g, m, p, q, r and s act. Their upper-case forms, the letters next to them, a
    // space and the out-of-range codes all give None.
    Case const cases[] = {
        {'g', TerminalKey::NewMusic},   {'m', TerminalKey::Minor},  {'p', TerminalKey::PlayPause},
        {'q', TerminalKey::Quit},       {'r', TerminalKey::Replay}, {'s', TerminalKey::Stop},
        {'G', TerminalKey::None},       {'M', TerminalKey::None},   {'P', TerminalKey::None},
        {'Q', TerminalKey::None},       {'R', TerminalKey::None},   {'S', TerminalKey::None},
        {'h', TerminalKey::None},       {'n', TerminalKey::None},   {'o', TerminalKey::None},
        {'f', TerminalKey::None},       {'t', TerminalKey::None},   {' ', TerminalKey::None},
        {0, TerminalKey::None},         {255, TerminalKey::None},   {-1, TerminalKey::None},
        {'g' + 256, TerminalKey::None},
    };
    // Streaming the character code names the failing case in the message.
    for (Case const& c : cases)
        EXPECT_EQ(TerminalKey::ActionOf(c.character), c.action) << c.character;
}

// Stand-ins with the player's and the manager's operations; both log calls.
struct PlayerStandIn
{
    // The player and the manager share one log, so a single vector records the calls of both in
    // the order they happened.
    std::vector<std::string>* log;
    bool playing = false;
    // Set to false to model a player that has no piece yet; BeforeThePlayerHasAPieceOnlyQuitActs
    // expects every key but quit to do nothing then.
    bool hasMusic = true;

    bool IsPlaying() const { return playing; }
    bool HasMusic() const { return hasMusic; }
    void StopMusic(bool parSustain) { log->push_back(std::string("stop ") + (parSustain ? "1" : "0")); }
    void StartMusic() { log->push_back("start"); }
    void PauseMusic() { log->push_back("pause"); }
    void ContinueMusic() { log->push_back("continue"); }
    // No terminal key may reach these.
    void Back() { log->push_back("back"); }
    // A fixed speed of 1, so a speed change would only show as a "speed" entry in the log.
    float GetSpeed() const { return 1.0f; }
    void SetSpeed(float parSpeed) { log->push_back("speed " + std::to_string(parSpeed)); }
};

struct ManagerStandIn
{
    std::vector<std::string>* log;
    PlayerStandIn* player;

    PlayerStandIn* GetMusicPlayer() const { return player; }
    void GenerateMusic() { log->push_back("generate"); }
    void MinorMusic() { log->push_back("minor"); }
};

// In the table, g, m, r and s each first log "stop 0" (StopMusic without sustain) before their own
// call. 'p' depends on the playing flag, 'q' quits without any call, and 'S' and 'x' do nothing.
TEST(TerminalKeyTest, EachKeyDrivesThePlayerAndTheManager)
{
    struct Case
    {
        char key;
        bool playing;
        std::vector<std::string> calls;
        bool quits;
    };
    std::vector<Case> const cases = {
        {'g', true, {"stop 0", "generate"}, false},
        {'m', false, {"stop 0", "minor"}, false},
        {'p', true, {"pause"}, false},
        {'p', false, {"continue"}, false},
        {'r', false, {"stop 0", "start"}, false},
        {'s', true, {"stop 0"}, false},
        {'q', true, {}, true},
        {'S', true, {}, false},
        {'x', true, {}, false},
    };
    for (Case const& c : cases)
    {
        std::vector<std::string> log;
        // Aggregate initialisation fills log and playing only, so hasMusic keeps its default of
        // true.
        PlayerStandIn player{&log, c.playing};
        ManagerStandIn manager{&log, &player};
        // Perform returns true only for Quit; the table expects false for every other key.
        EXPECT_EQ(TerminalKey::Perform(TerminalKey::ActionOf(c.key), &manager), c.quits) << c.key;
        EXPECT_EQ(log, c.calls) << c.key;
    }
}

TEST(TerminalKeyTest, WithoutAManagerOnlyQuitActsAndAMissingPlayerIsReported)
{
    ManagerStandIn* const none = nullptr;
    for (char key : {'g', 'm', 'p', 'r', 's'})
        EXPECT_FALSE(TerminalKey::Perform(TerminalKey::ActionOf(key), none)) << key;
    EXPECT_TRUE(TerminalKey::Perform(TerminalKey::Quit, none));

    std::vector<std::string> log;
    // A manager whose GetMusicPlayer returns null. The test expects one Fatal report with
    // condition "player != nullptr" and an empty message, and an empty log, so nothing is called
    // once the check fails.
    ManagerStandIn playerless{&log, nullptr};
    std::vector<Report> const reports =
        ReportsOf([&] { EXPECT_FALSE(TerminalKey::Perform(TerminalKey::NewMusic, &playerless)); });
    EXPECT_EQ(reports, (std::vector<Report>{{"Fatal", "player != nullptr", ""}}));
    EXPECT_TRUE(log.empty());
}

TEST(TerminalKeyTest, BeforeThePlayerHasAPieceOnlyQuitActs)
{
    std::vector<std::string> log;
    // The fields in order are log, playing = false and hasMusic = false.
    PlayerStandIn player{&log, false, false};
    ManagerStandIn manager{&log, &player};
    std::vector<Report> const reports = ReportsOf([&] {
        for (char key : {'g', 'm', 'p', 'r', 's'})
            EXPECT_FALSE(TerminalKey::Perform(TerminalKey::ActionOf(key), &manager)) << key;
        EXPECT_TRUE(TerminalKey::Perform(TerminalKey::Quit, &manager));
    });
    // Unlike a missing player, a player without a piece is expected to report nothing; the keys
    // are quietly skipped.
    EXPECT_EQ(reports, std::vector<Report>{});
    EXPECT_TRUE(log.empty());
}

// ---- the reader on real inputs ------------------------------------------------------

// Puts parFd in place of the standard input for the test's lifetime.
class StandardInputSwap
{
public:
    // dup keeps a copy of the current descriptor 0 before dup2 overwrites it. clearerr resets the
    // EOF and error flags of the stdin stream, so a state left by the previous input does not
    // carry over to the new one.
    explicit StandardInputSwap(int parFd)
        : FSaved(dup(STDIN_FILENO))
    {
        dup2(parFd, STDIN_FILENO);
        clearerr(stdin);
    }
    ~StandardInputSwap()
    {
        // Restores descriptor 0 from the saved copy first, then closes the copy; closing it first
        // would lose the original input.
        dup2(FSaved, STDIN_FILENO);
        close(FSaved);
        clearerr(stdin);
    }

private:
    int FSaved;
};

// Polls until parCount keys came or 500 polls passed.
std::string ReadKeys(TerminalKeyReader& parReader, std::size_t parCount)
{
    // Makes at most 500 polls with a 1 ms sleep after each empty one, so the wait is bounded at
    // roughly half a second. It may return fewer than parCount keys, and the caller's comparison
    // then shows which keys did not arrive.
    std::string keys;
    for (int i = 0; i < 500 && keys.size() < parCount; ++i)
    {
        int const key = parReader.ReadKey();
        if (key != TerminalKeyReader::NoKey)
            keys += char(key);
        else
            usleep(1000);
    }
    return keys;
}

// Opens a pseudo-terminal: the user types on parMaster, the reader reads
// parSlave.
void OpenPseudoTerminal(int& parMaster, int& parSlave)
{
    // O_NOCTTY keeps the master from becoming the test process's controlling terminal. grantpt and
    // unlockpt must succeed before ptsname's slave can be opened. A failing ASSERT returns only
    // from this void helper, which is why every caller wraps it in ASSERT_NO_FATAL_FAILURE.
    parMaster = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(parMaster, 0);
    ASSERT_EQ(grantpt(parMaster), 0);
    ASSERT_EQ(unlockpt(parMaster), 0);
    parSlave = open(ptsname(parMaster), O_RDWR | O_NOCTTY);
    ASSERT_GE(parSlave, 0);
}

bool SameTerminal(termios const& parA, termios const& parB)
{
    // Compares the four flag words and the control characters field by field rather than the whole
    // struct, so padding and any other fields of termios do not count.
    return parA.c_iflag == parB.c_iflag && parA.c_oflag == parB.c_oflag && parA.c_cflag == parB.c_cflag &&
           parA.c_lflag == parB.c_lflag && std::memcmp(parA.c_cc, parB.c_cc, sizeof(parA.c_cc)) == 0;
}

TEST(TerminalKeyReaderTest, OnAPseudoTerminalKeysComeOneByOneAndTheTerminalIsLeftAsItWas)
{
    int master = -1;
    int slave = -1;
    ASSERT_NO_FATAL_FAILURE(OpenPseudoTerminal(master, slave));
    {
        StandardInputSwap swap(slave);
        termios before;
        ASSERT_EQ(tcgetattr(STDIN_FILENO, &before), 0);
        // File status flags such as O_NONBLOCK, taken before the reader exists so any change the
        // reader makes to them can be detected.
        int const flagsBefore = fcntl(STDIN_FILENO, F_GETFL);

        TerminalKeyReader reader;
        EXPECT_EQ(reader.ReadKey(), TerminalKeyReader::NoKey);
        EXPECT_FALSE(reader.HasEnded());
        // Includes 'G' and 'x', which do not act: the reader must pass on every byte, and sorting
        // out the keys is left to ActionOf.
        std::string const typed = "gGmpxqrs";
        ASSERT_EQ(write(master, typed.data(), typed.size()), ssize_t(typed.size()));
        EXPECT_EQ(ReadKeys(reader, typed.size()), typed);
        EXPECT_EQ(reader.ReadKey(), TerminalKeyReader::NoKey);
        EXPECT_FALSE(reader.HasEnded());

        termios after;
        // Read while the reader still exists, so its reads must leave the attributes and flags as
        // they were, not only its destructor.
        ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
        EXPECT_TRUE(SameTerminal(before, after));
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL), flagsBefore);

        // The terminal hangs up: the reader stops.
        close(master);
        // With the master closed, the slave side sees a hang-up. The read gives no key, and from
        // then on HasEnded is true.
        EXPECT_EQ(reader.ReadKey(), TerminalKeyReader::NoKey);
        EXPECT_TRUE(reader.HasEnded());
    }
    close(slave);
}

TEST(TerminalKeyReaderTest, KeysTypedOnAPseudoTerminalReachThePlayerAndTheManager)
{
    int master = -1;
    int slave = -1;
    ASSERT_NO_FATAL_FAILURE(OpenPseudoTerminal(master, slave));
    {
        StandardInputSwap swap(slave);
        std::vector<std::string> log;
        PlayerStandIn player{&log, true};
        ManagerStandIn manager{&log, &player};
        TerminalKeyReader reader;
        // The nine bytes play out as follows: g logs stop 0 and generate, G does nothing, m logs
        // stop 0 and minor, p logs pause (playing stays true), M does nothing, r logs stop 0 and
        // start, S does nothing, s logs stop 0, and q ends the loop. That gives the eight expected
        // entries.
        ASSERT_EQ(write(master, "gGmpMrSsq", 9), 9);

        // As the update loop would step the reader: one key per step, q ends it.
        bool quit = false;
        // Uses the same 500-step bound as ReadKeys, so a reader that never delivers 'q' fails the
        // test instead of hanging it.
        for (int step = 0; step < 500 && !quit; ++step)
        {
            int const key = reader.ReadKey();
            if (key == TerminalKeyReader::NoKey)
                usleep(1000);
            else
                quit = TerminalKey::Perform(TerminalKey::ActionOf(key), &manager);
        }
        EXPECT_TRUE(quit);
        EXPECT_EQ(log, (std::vector<std::string>{"stop 0", "generate", "stop 0", "minor", "pause", "stop 0", "start",
                                                 "stop 0"}));
    }
    close(slave);
    close(master);
}

// Keys already waiting when a reader starts are dropped, whether or not their line was ended. Only
// bytes written after the reader exists come through.
TEST(TerminalKeyReaderTest, KeysTypedBeforeTheReaderBeganAreDropped)
{
    int master = -1;
    int slave = -1;
    ASSERT_NO_FATAL_FAILURE(OpenPseudoTerminal(master, slave));
    {
        StandardInputSwap swap(slave);
        // Typed while nothing read the terminal (a line not ended, then one
        // that is), then left over by an earlier reader that took one key
        // of a burst.
        ASSERT_EQ(write(master, "rgq", 3), 3);
        {
            TerminalKeyReader reader;
            // "rgq" is pending on the slave, yet nothing is read.
            EXPECT_EQ(ReadKeys(reader, 1), "");
        }
        ASSERT_EQ(write(master, "q\n", 2), 2);
        {
            TerminalKeyReader reader;
            EXPECT_EQ(ReadKeys(reader, 1), "");
        }
        {
            TerminalKeyReader reader;
            // Written after this reader exists, so 'g' arrives; the 'q' behind it is left unread
            // when the reader goes away.
            ASSERT_EQ(write(master, "gq", 2), 2);
            EXPECT_EQ(ReadKeys(reader, 1), "g");
        }
        TerminalKeyReader reader;
        // The 'q' the previous reader left behind is not delivered to this one.
        EXPECT_EQ(ReadKeys(reader, 1), "");

        // What is typed once the reader is there comes through.
        ASSERT_EQ(write(master, "ps", 2), 2);
        EXPECT_EQ(ReadKeys(reader, 2), "ps");
    }
    close(slave);
    close(master);
}

TEST(TerminalKeyReaderTest, OnDevNullTheReaderStopsPolling)
{
    // Reading /dev/null gives end of file at once, so the first ReadKey already ends the reader.
    int const null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    {
        StandardInputSwap swap(null);
        int const flagsBefore = fcntl(STDIN_FILENO, F_GETFL);
        TerminalKeyReader reader;
        EXPECT_EQ(reader.ReadKey(), TerminalKeyReader::NoKey);
        EXPECT_TRUE(reader.HasEnded());
        // After the end, 100 more reads must not raise the poll count: an ended reader returns
        // NoKey without polling.
        unsigned long long const polls = reader.GetPollCount();
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(reader.ReadKey(), TerminalKeyReader::NoKey);
        EXPECT_EQ(reader.GetPollCount(), polls);
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL), flagsBefore);
    }
    close(null);
}

// An empty pipe whose writer is still open means waiting, not an end. Once the writer closes, the
// buffered "ps" is still delivered before HasEnded turns true.
TEST(TerminalKeyReaderTest, AnOpenEmptyPipeWaitsAndAClosedOneEndsAfterItsKeys)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        StandardInputSwap swap(ends[0]);
        TerminalKeyReader reader;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(reader.ReadKey(), TerminalKeyReader::NoKey);
        EXPECT_FALSE(reader.HasEnded());

        ASSERT_EQ(write(ends[1], "ps", 2), 2);
        close(ends[1]);
        EXPECT_EQ(ReadKeys(reader, 2), "ps");
        EXPECT_EQ(reader.ReadKey(), TerminalKeyReader::NoKey);
        EXPECT_TRUE(reader.HasEnded());
    }
    close(ends[0]);
}

// ---- the updatable ------------------------------------------------------------------

class TestUpdater : public AUpdater
{
protected:
    // Empty hooks; this AUpdater exists only so PianoTerminalInputs has an updater to be built
    // with.
    void VirtualInit() override {}
    void VirtualStop() override {}
};

TEST(PianoTerminalInputsTest, OneKeyPerStepAndQuitWithoutAManager)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The pipe holds "gpQq" followed by end of file before the reader exists.
    ASSERT_EQ(write(ends[1], "gpQq", 4), 4);
    close(ends[1]);
    {
        StandardInputSwap swap(ends[0]);
        scopedptr<TestUpdater> updater = TRACKED_NEW TestUpdater();
        // With no manager, g and p do nothing, Q is not a key, and q asks to quit. Update returns
        // true only on the step that read q.
        scopedptr<PianoTerminalInputs> inputs = TRACKED_NEW PianoTerminalInputs(updater.Get(), nullptr);
        std::vector<bool> steps;
        for (int i = 0; i < 6; ++i)
            steps.push_back(inputs->Update());
        // Steps 1 to 4 read g, p, Q and q; steps 5 and 6 meet the end of the pipe and return
        // false.
        EXPECT_EQ(steps, (std::vector<bool>{false, false, false, true, false, false}));
        // Releases the inputs while descriptor 0 is still the pipe, before the swap restores the
        // real standard input.
        inputs = nullptr;
    }
    close(ends[0]);
}
} // namespace
