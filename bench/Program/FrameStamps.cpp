// Preloaded into the real program by loops_bench.py (LD_PRELOAD): stamps each
// frame of the render loop without touching the program. A frame's drawing
// starts with its close check (glfwWindowShouldClose, the first after the
// last swap) and ends with its buffer swap (glfwSwapBuffers). Each swapped
// frame gives one line "<close check> <end of swap>" in nanoseconds of
// CLOCK_MONOTONIC (Python's time.monotonic) in the file named by
// CLAVINA_FRAME_STAMPS; lines are written a second's worth at a time.
#include <GLFW/glfw3.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace
{
long long Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000ll + now.tv_nsec;
}

// Render thread only: both functions are called there.
long long gFrameStart = -1;
char gBuffer[64 * 48];
int gUsed = 0;
int gFrames = 0;

void Flush()
{
    static int const file = [] {
        char const* const path = std::getenv("CLAVINA_FRAME_STAMPS");
        return path == nullptr ? -1 : open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    if (file >= 0 && gUsed > 0)
    {
        ssize_t const written = write(file, gBuffer, static_cast<size_t>(gUsed));
        (void)written;
    }
    gUsed = 0;
}

template <class Function>
Function Next(char const* parName)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, parName));
}
} // namespace

extern "C" int glfwWindowShouldClose(GLFWwindow* parWindow)
{
    static auto const real = Next<int (*)(GLFWwindow*)>("glfwWindowShouldClose");
    if (gFrameStart < 0)
        gFrameStart = Now();
    return real(parWindow);
}

extern "C" void glfwSwapBuffers(GLFWwindow* parWindow)
{
    static auto const real = Next<void (*)(GLFWwindow*)>("glfwSwapBuffers");
    real(parWindow);
    long long const end = Now();
    if (gFrameStart >= 0)
        gUsed += std::snprintf(gBuffer + gUsed, sizeof(gBuffer) - static_cast<size_t>(gUsed), "%lld %lld\n",
                               gFrameStart, end);
    gFrameStart = -1;
    if (++gFrames % 60 == 0 || gUsed > static_cast<int>(sizeof(gBuffer)) - 48)
        Flush();
}
