// Helpers for the threading tests: a second registered thread that runs
// jobs on request, and a capture of the assertion reports.
#pragma once

#include "utility/Sources/Thread/ThreadManager.h"
#include "utility/Tests/Support/AssertReports.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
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
class ReportCapture : public TestSupport::StderrCapture
{
public:
    // Number of reports of this level and condition.
    int Count(std::string const& parLevel, std::string const& parCondition)
    {
        int count = 0;
        for (TestSupport::Report const& report : Reports())
            if (report.level == parLevel && report.condition == parCondition)
                ++count;
        return count;
    }

    // Number of reports of any kind.
    int Total() { return static_cast<int>(Reports().size()); }

    // The source path and line of the first report with this condition,
    // e.g. "Sources/Thread/SynchronisationManager.cpp: line 42".
    std::string Where(std::string const& parCondition)
    {
        for (TestSupport::Report const& report : Reports())
            if (report.condition == parCondition)
                return report.file + ": line " + std::to_string(report.line);
        return std::string();
    }
};
} // namespace ThreadTest
