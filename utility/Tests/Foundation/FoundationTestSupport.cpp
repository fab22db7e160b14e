// Shared helpers of the foundation tests.
#include "FoundationTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace FoundationTest
{
namespace
{
    std::string const gHeader = "/!\\ Assertion failed /!\\ (";

    std::string ReadFile(std::string const& parPath)
    {
        std::ifstream file(parPath, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string TemporaryFile()
    {
        char name[] = "/tmp/clavina-foundation-XXXXXX";
        int const fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return name;
    }
} // namespace

std::vector<Report> ParseReports(std::string const& parText)
{
    std::vector<Report> reports;
    std::size_t position = 0;
    while (position < parText.size())
    {
        if (parText.compare(position, gHeader.size(), gHeader) != 0)
        {
            ADD_FAILURE() << "not a report at offset " << position << ": " << parText.substr(position);
            return reports;
        }
        std::size_t const next = parText.find(gHeader, position + gHeader.size());
        std::string const chunk = parText.substr(position, next == std::string::npos ? std::string::npos : next - position);
        position = next == std::string::npos ? parText.size() : next;

        Report report;
        std::size_t const levelEnd = chunk.find(")\n\t");
        std::size_t const lineEnd = chunk.find('\n', levelEnd + 3);
        if (levelEnd == std::string::npos || lineEnd == std::string::npos)
        {
            ADD_FAILURE() << "malformed report: " << chunk;
            return reports;
        }
        report.level = chunk.substr(gHeader.size(), levelEnd - gHeader.size());
        std::string const second = chunk.substr(levelEnd + 3, lineEnd - levelEnd - 3);
        std::size_t const lineMark = second.find(": line ");
        std::size_t const open = second.find(" (", lineMark);
        if (lineMark == std::string::npos || open == std::string::npos || second.back() != ')')
        {
            ADD_FAILURE() << "malformed second line: " << second;
            return reports;
        }
        report.file = second.substr(0, lineMark);
        report.line = static_cast<unsigned int>(std::stoul(second.substr(lineMark + 7, open - lineMark - 7)));
        report.condition = second.substr(open + 2, second.size() - open - 3);
        std::string const rest = chunk.substr(lineEnd + 1);
        if (!rest.empty())
        {
            if (rest.compare(0, 4, "\t - ") != 0 || rest.back() != '\n')
            {
                ADD_FAILURE() << "malformed message: " << rest;
                return reports;
            }
            report.message = rest.substr(4, rest.size() - 5);
        }
        reports.push_back(report);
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

ProcessResult RunProcess(std::string const& parProgram, std::vector<std::string> const& parArguments)
{
    std::string const outputPath = TemporaryFile();
    std::string const errorsPath = TemporaryFile();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_TRUNC, 0600);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(parProgram.c_str()));
    for (std::string const& argument : parArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    int const spawned = posix_spawn(&pid, parProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    else
    {
        ADD_FAILURE() << "cannot start " << parProgram;
    }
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
