// A small program that the foundation tests run as a subprocess, for what can
// only be seen from outside: the leak report at exit, the executable's folder,
// and a report made while a tracer watches. The first argument names the
// scenario.
#include <cstdio>
#include <cstring>

#include "utility/Sources/Assert.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Singleton.h"
#include "utility/Sources/SmartPointer.h"

// Blocks are leaked on purpose here: the tracker reports them, the leak
// sanitizer need not.
extern "C" char const* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
class Registry : public Global::Singleton<Registry>
{
public:
    static void CreateInstance()
    {
        ASSERT_ERROR(FInstance == nullptr);
        FInstance = TRACKED_NEW Registry();
    }
};

class Part : public virtual Global::SmartPointer
{
};

// Everything made is released again: the exit reports no leak.
int Clean()
{
    Global::scopedptr<Part> owned = TRACKED_NEW Part();
    Global::refptr<Part> shared = TRACKED_NEW Part();
    int* array = TRACKED_NEW int[16];
    Global::TrackedDeleteArray(array);
    Registry::CreateInstance();
    Registry::DeleteInstance();
    return 0;
}

// Two blocks left at exit, one of them asked with 0 bytes.
int TwoLeaks()
{
    int const firstLine = __LINE__ + 1;
    int* const first = TRACKED_NEW int(7);
    int const secondLine = __LINE__ + 1;
    char* const second = TRACKED_NEW char[0];
    std::printf("blocks: %lx %d %lx %d\n", reinterpret_cast<unsigned long>(first), firstLine,
                reinterpret_cast<unsigned long>(second), secondLine);
    return 0;
}

// A singleton its owner forgot: released at exit, without touching a
// destroyed tracker.
int SingletonLeftOver()
{
    Registry::CreateInstance();
    return 0;
}

int PrintPath()
{
    Global::LoadGlobalPath();
    std::printf("path: %s\n", Global::gGlobalPath.c_str());
    return 0;
}

int ReportAndGoOn()
{
    std::printf("traced: %d\n", Global::IsInDebugger() ? 1 : 0);
    std::fflush(stdout);
    ASSERT_WARNING(1 + 1 == 3, "still running");
    std::printf("after the report\n");
    return 0;
}
} // namespace

int main(int parArgc, char** parArgv)
{
    char const* const scenario = parArgc > 1 ? parArgv[1] : "";
    if (std::strcmp(scenario, "clean") == 0)
        return Clean();
    if (std::strcmp(scenario, "two-leaks") == 0)
        return TwoLeaks();
    if (std::strcmp(scenario, "singleton-left-over") == 0)
        return SingletonLeftOver();
    if (std::strcmp(scenario, "path") == 0)
        return PrintPath();
    if (std::strcmp(scenario, "report") == 0)
        return ReportAndGoOn();
    std::fprintf(stderr, "unknown scenario '%s'\n", scenario);
    return 2;
}
