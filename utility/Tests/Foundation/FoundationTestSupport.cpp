// Shared helpers of the foundation tests.
#include "FoundationTestSupport.h"

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Declared here for posix_spawn, so that the child gets the same environment variables as the test
// program.
extern char** environ;

namespace FoundationTest
{
namespace
{
    std::string ReadFile(std::string const& parPath)
    {
        // A file that cannot be opened gives an empty string, since nothing can be read from its
        // buffer.
        std::ifstream file(parPath, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Returns the name of a new empty file rather than an open descriptor; RunProcess reopens it
    // by name for the child.
    std::string TemporaryFile()
    {
        // Under $TMPDIR when it is set, like every other scratch file.
        std::string name = (std::filesystem::temp_directory_path() / "clavina-foundation-XXXXXX").string();
        // mkstemp writes the unique name into the buffer in place and creates the file; if it
        // fails, the name keeps its "XXXXXX" ending and is returned anyway.
        int const fd = mkstemp(name.data());
        if (fd >= 0)
            close(fd);
        return name;
    }
} // namespace

std::vector<Report> ParseReports(std::string const& parText)
{
    std::vector<Report> reports;
    for (TestSupport::Entry const& entry : TestSupport::ParseEntries(parText))
    {
        // Stops at the first entry that is not a report and returns the reports found before it;
        // ADD_FAILURE marks the test failed but lets it go on.
        if (entry.kind != TestSupport::Entry::Kind::Report)
        {
            ADD_FAILURE() << "not a report: " << entry.text;
            return reports;
        }
        reports.push_back(entry.report);
    }
    return reports;
}

std::vector<std::string> Summaries(std::vector<Report> const& parReports)
{
    std::vector<std::string> summaries;
    for (Report const& report : parReports)
        summaries.push_back(report.level + "|" + report.condition);
    return summaries;
}

// Sends the child's output and errors to two scratch files, waits for it, reads both files back
// and removes them, so nothing stays on disk after each call.
ProcessResult RunProcess(std::string const& parProgram, std::vector<std::string> const& parArguments)
{
    std::string const outputPath = TemporaryFile();
    std::string const errorsPath = TemporaryFile();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // No O_CREAT is needed, because TemporaryFile has already created both files.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_TRUNC, 0600);

    std::vector<char*> argv;
    // argv[0] is the program path itself. The const_cast is there only because posix_spawn takes
    // char*; the strings stay alive until the call returns.
    argv.push_back(const_cast<char*>(parProgram.c_str()));
    for (std::string const& argument : parArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    // environ passes this process's environment on to the child unchanged.
    int const spawned = posix_spawn(&pid, parProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // When the child ends by a signal, exitCode keeps its -1 and signal gets the number; a
        // normal exit leaves signal at 0.
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    else
    {
        ADD_FAILURE() << "cannot start " << parProgram;
    }
    // The files are read even when the spawn failed, so output and errors are then empty.
    result.output = ReadFile(outputPath);
    result.errors = ReadFile(errorsPath);
    std::remove(outputPath.c_str());
    std::remove(errorsPath.c_str());
    return result;
}

ProcessResult RunProbe(std::vector<std::string> const& parArguments)
{
    return RunProcess(FOUNDATION_PROBE, parArguments);
}
} // namespace FoundationTest
