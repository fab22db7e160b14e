// Helpers for the threading tests: a second registered thread that runs
// jobs on request, and a capture of the assertion reports.
#pragma once

#include "utility/Sources/Thread/ThreadManager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

namespace ThreadTest
{
// A thread registered under a type that runs the jobs it is given, one at a
// time, each before Run() returns: the test decides exactly what runs where.
class Worker
{
public:
    explicit Worker(Global::ThreadType::Type parType)
        : FType(parType)
        , FThread([this] { Loop(); })
    {
        Run([this] { Global::ThreadManager::GetInstance()->AddThread(FType, std::this_thread::get_id()); });
    }

    ~Worker()
    {
        Run([this] { Global::ThreadManager::GetInstance()->RemoveThread(FType); });
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }

    // Runs parJob on the worker and waits for it.
    void Run(std::function<void()> parJob)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FJob = std::move(parJob);
        FWake.notify_all();
        FWake.wait(lock, [this] { return !FJob; });
    }

    std::thread::id Id() const { return FThread.get_id(); }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        while (true)
        {
            FWake.wait(lock, [this] { return FStop || FJob; });
            if (!FJob)
                return;
            std::function<void()> job = std::move(FJob);
            lock.unlock();
            job();
            lock.lock();
            FJob = nullptr;
            FWake.notify_all();
        }
    }

    Global::ThreadType::Type FType;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::function<void()> FJob;
    bool FStop = false;
    std::thread FThread;
};

// Captures the standard error (where assertion reports go) while alive.
class ReportCapture
{
public:
    ReportCapture() { testing::internal::CaptureStderr(); }
    ~ReportCapture()
    {
        if (!FDone)
            Text();
    }

    // Stops the capture (once) and returns what was written.
    std::string const& Text()
    {
        if (!FDone)
        {
            FText = testing::internal::GetCapturedStderr();
            FDone = true;
        }
        return FText;
    }

    // Number of reports of this level and condition.
    int Count(std::string const& parLevel, std::string const& parCondition)
    {
        std::string const head = "/!\\ Assertion failed /!\\ (" + parLevel + ")\n\t";
        std::string const tail = " (" + parCondition + ")";
        int count = 0;
        std::string const& text = Text();
        for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
        {
            std::size_t const lineEnd = text.find('\n', at + head.size());
            std::string const line = text.substr(at + head.size(), lineEnd - at - head.size());
            if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                ++count;
        }
        return count;
    }

    // Number of reports of any kind.
    int Total()
    {
        int count = 0;
        std::string const& text = Text();
        for (std::size_t at = text.find("/!\\ Assertion failed"); at != std::string::npos;
             at = text.find("/!\\ Assertion failed", at + 1))
            ++count;
        return count;
    }

    // The source path and line of the first report with this condition,
    // e.g. "Sources/Thread/SynchronisationManager.cpp: line 42".
    std::string Where(std::string const& parCondition)
    {
        std::smatch match;
        std::string const& text = Text();
        std::regex const pattern("\t([^\n]*): line ([0-9]+) \\(" + EscapeRegex(parCondition) + "\\)");
        if (!std::regex_search(text, match, pattern))
            return std::string();
        return match[1].str() + ": line " + match[2].str();
    }

private:
    static std::string EscapeRegex(std::string const& parText)
    {
        static std::regex const special(R"([.^$|()\[\]{}*+?\\])");
        return std::regex_replace(parText, special, R"(\$&)");
    }

    std::string FText;
    bool FDone = false;
};
} // namespace ThreadTest
