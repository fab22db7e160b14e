// The assertion report: its layout, the message builder and the check macros.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FoundationTestSupport.h"
#include "utility/Sources/Assert.h"

using Global::Assert::AssertMsgToString;
using Global::Assert::MyAssert;

namespace
{
// The name only labels a failing case; expected is the whole stderr text of one report.
struct LayoutCase
{
    char const* name;
    char const* level;
    std::string message;
    std::string expected;
};

TEST(AssertReport, LayoutOfTwoAndThreeLines)
{
    std::string const head = "/!\\ Assertion failed /!\\ (";
    // Each expected text has a header naming the level, then a tab-indented line with file, line
    // and condition. A third line with " - " appears only for a non-empty message: a single blank
    // still gets one. An embedded line feed is copied as is, and the text after it is not
    // indented.
    LayoutCase const cases[] = {
        {"no message", "Error", "", head + "Error)\n\tSources/SmartPointer: line 62 (FRefNb == 0)\n"},
        {"message", "Error", "Error: 2, bufsize: 1024",
         head + "Error)\n\tSources/SmartPointer: line 62 (FRefNb == 0)\n\t - Error: 2, bufsize: 1024\n"},
        {"single blank", "Warning", " ", head + "Warning)\n\tSources/SmartPointer: line 62 (FRefNb == 0)\n\t -  \n"},
        {"embedded line feed", "Fatal", "Error with file: A1.wav\nbad data",
         head + "Fatal)\n\tSources/SmartPointer: line 62 (FRefNb == 0)\n\t - Error with file: A1.wav\nbad data\n"},
    };
    for (LayoutCase const& layout : cases)
    {
        // Stderr is captured once per case, so that each report is compared alone.
        testing::internal::CaptureStderr();
        MyAssert(layout.level, "FRefNb == 0", "Sources/SmartPointer", 62, layout.message);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), layout.expected) << layout.name;
    }
}

// The enum has a signed char base, and the case expects it joined as the number 3, not as a
// character.
enum class ParsingError : signed char
{
    None = 0,
    BadChunk = 3,
};

TEST(AssertReport, MessageValuesAreJoinedWithoutSeparators)
{
    // Only the text up to the terminator is expected from the 512-byte buffer. The unterminated
    // array is expected in full as "abcd", and the wchar_t 233 as a number.
    char shaderLog[512] = "0:12: syntax error";
    char const unterminated[4] = {'a', 'b', 'c', 'd'};
    char const* const path = "Assets/Sounds/A1.wav";
    wchar_t const glyph = 233;
    long const overflow = -40;

    struct
    {
        std::string built;
        std::string expected;
    } const cases[] = {
        {AssertMsgToString("Error: ", 2, ", bufsize: ", 1024u), "Error: 2, bufsize: 1024"},
        {AssertMsgToString("Glyph not found: ", glyph), "Glyph not found: 233"},
        {AssertMsgToString(-1, ": ", path), "-1: Assets/Sounds/A1.wav"},
        {AssertMsgToString("PNG parsing failed, error: ", ParsingError::BadChunk), "PNG parsing failed, error: 3"},
        {AssertMsgToString("Shader log: ", shaderLog), "Shader log: 0:12: syntax error"},
        {AssertMsgToString(unterminated), "abcd"},
        {AssertMsgToString(std::string("Font: "), "x", std::string("Arial")), "Font: xArial"},
        {AssertMsgToString("overflow by ", overflow, " px", 7u), "overflow by -40 px7"},
        {AssertMsgToString(), ""},
    };
    for (auto const& messageCase : cases)
        EXPECT_EQ(messageCase.built, messageCase.expected);
}

// The report must name the condition as written, so TEST_LIMIT appears there unexpanded, not as 4.
#define TEST_LIMIT 4

TEST(AssertCheck, ReportsTheConditionAsWrittenWithFileAndLine)
{
    unsigned int parId = 4;
    char const hd[] = "AB";
    unsigned int lines[2] = {};
    auto const reports = FoundationTest::ReportsDuring([&] {
        // The next line's number is recorded so that it can be compared with the line that the
        // report names; the file is expected as the bare file name.
        lines[0] = __LINE__ + 1;
        ASSERT_FATAL(parId < TEST_LIMIT, "id: ", parId);
        lines[1] = __LINE__ + 1;
        // hd[0] is 'A', so this check fails, and without a message the report's message is empty.
        ASSERT_WARNING(hd[0] == 'B');
    });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].level, "Fatal");
    EXPECT_EQ(reports[0].condition, "parId < TEST_LIMIT");
    EXPECT_EQ(reports[0].message, "id: 4");
    EXPECT_EQ(reports[1].level, "Warning");
    EXPECT_EQ(reports[1].condition, "hd[0] == 'B'");
    EXPECT_EQ(reports[1].message, "");
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(reports[i].file, "AssertTests.cpp");
        EXPECT_EQ(reports[i].line, lines[i]);
    }
}

TEST(AssertCheck, EvaluatesConditionOnceAndMessageOnlyOnFailure)
{
    int conditionRuns = 0;
    int messageRuns = 0;
    auto message = [&] {
        ++messageRuns;
        return std::string("built");
    };

    bool held = false;
    // On the first run, ++conditionRuns gives 1, so the check holds and message() is never called.
    // On the second run it gives 2, the check fails and the message is built once. The condition
    // is reported with its ++ as written.
    auto reports = FoundationTest::ReportsDuring([&] { held = ASSERT_ERROR(++conditionRuns == 1, message()); });
    EXPECT_TRUE(held);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(conditionRuns, 1);
    EXPECT_EQ(messageRuns, 0);

    reports = FoundationTest::ReportsDuring([&] { held = ASSERT_ERROR(++conditionRuns == 1, message()); });
    EXPECT_FALSE(held);
    EXPECT_EQ(conditionRuns, 2);
    EXPECT_EQ(messageRuns, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].condition, "++conditionRuns == 1");
    EXPECT_EQ(reports[0].message, "built");
}

TEST(AssertCheck, LetsTheCallerSkipAnUnsafeStep)
{
    int const values[4] = {1, 2, 3, 4};
    auto read = [&](unsigned int parId) {
        // read(9) fails the check and returns 0 instead of indexing past values; read(2) passes
        // and returns 3.
        if (!ASSERT_FATAL(parId < 4, "id: ", parId))
            return 0;
        return values[parId];
    };
    int result = -1;
    auto const reports = FoundationTest::ReportsDuring([&] { result = read(9); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FoundationTest::Summaries(reports), std::vector<std::string>{"Fatal|parId < 4"});
    EXPECT_EQ(read(2), 3);
}

TEST(AssertDebugger, NotTracedWhileRunningAlone)
{
    EXPECT_FALSE(Global::IsInDebugger());
}

// A tracer that is not a debugger (like strace) passes every signal on to the
// program: the report's breakpoint trap must then do no harm.
TEST(AssertDebugger, ReportUnderAPassThroughTracerGoesOn)
{
    // A single pipe collects both the child's standard output and its standard error.
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t const child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(output[0]);
        // Exit code 77 means tracing was refused and turns into a skip below; 78 means exec
        // failed.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(77);
        execl(FOUNDATION_PROBE, FOUNDATION_PROBE, "report", static_cast<char*>(nullptr));
        _exit(78);
    }
    // The parent closes its write end, so the read loop below ends at the child's exit.
    close(output[1]);

    int status = 0;
    bool execStop = true;
    int traps = 0;
    // The loop continues every stop until the child exits or is killed by a signal.
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status))
    {
        int const stopSignal = WSTOPSIG(status);
        // The stop that follows exec is the tracer's own business; every
        // later signal is handed on, as strace does.
        int const deliver = (execStop && stopSignal == SIGTRAP) ? 0 : stopSignal;
        if (!execStop && stopSignal == SIGTRAP)
            ++traps;
        execStop = false;
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
    std::string text;
    char buffer[512];
    ssize_t count = 0;
    while ((count = read(output[0], buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    close(output[0]);

    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "tracing is not allowed here";
    // If the child ends by a signal, the trap was fatal there; the signal and the child's output
    // are shown.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << text;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(traps, 1) << "the report breaks into the tracer once";
    EXPECT_NE(text.find("traced: 1"), std::string::npos) << text;
    EXPECT_NE(text.find("(1 + 1 == 3)\n\t - still running\n"), std::string::npos) << text;
    EXPECT_NE(text.find("after the report"), std::string::npos) << text;
}
} // namespace
