// Records the end of every buffer swap of the process: the benchmark is linked
// with -Wl,--wrap=glfwSwapBuffers, so the renderer's swap comes here and the
// frame's wall time can stop at the swap rather than after the event poll.
#include "bench/Common/FrameBenchSupport.h"

#include <GLFW/glfw3.h>

namespace
{
FrameBenchSupport::SwapRecord gLastSwap;
}

extern "C" void __real_glfwSwapBuffers(GLFWwindow* parWindow);

extern "C" void __wrap_glfwSwapBuffers(GLFWwindow* parWindow)
{
    __real_glfwSwapBuffers(parWindow);
    gLastSwap.end = std::chrono::steady_clock::now();
    ++gLastSwap.count;
}

FrameBenchSupport::SwapRecord FrameBenchSupport::LastSwap()
{
    return gLastSwap;
}
