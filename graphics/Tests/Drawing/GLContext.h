// A hidden GLFW window with an OpenGL 4.1 core context, current on the test's
// thread for a whole test suite, and an offscreen RGBA target to draw into and
// read back.
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace DrawingTests
{
// A window of the test suite; parShare gives a window whose context shares
// buffers, textures and programs with it (as a fullscreen switch does).
inline GLFWwindow* MakeHiddenWindow(GLFWwindow* parShare = nullptr)
{
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    return glfwCreateWindow(64, 64, "drawing tests", nullptr, parShare);
}

class GLTest : public testing::Test
{
public:
    static void SetUpTestSuite()
    {
        if (glfwInit() == GLFW_TRUE)
            FWindow = MakeHiddenWindow();
        if (FWindow != nullptr)
            glfwMakeContextCurrent(FWindow);
    }

    static void TearDownTestSuite()
    {
        if (FWindow != nullptr)
            glfwDestroyWindow(FWindow);
        FWindow = nullptr;
        // GLFW stays initialised: terminating it unloads the GL driver, whose
        // own allocations would then show up as leaks of an unknown module.
    }

protected:
    void SetUp() override
    {
        ASSERT_NE(FWindow, nullptr) << "no OpenGL 4.1 core context (run under scripts/test_env.sh)";
        glfwMakeContextCurrent(FWindow);
    }

    static GLFWwindow* FWindow;
};

inline GLFWwindow* GLTest::FWindow = nullptr;

// An RGBA8 framebuffer of parWidth x parHeight pixels, bound for drawing
// while it lives, cleared to transparent black.
class Target
{
public:
    Target(int parWidth, int parHeight)
        : FWidth(parWidth)
        , FHeight(parHeight)
    {
        glGenTextures(1, &FColor);
        glBindTexture(GL_TEXTURE_2D, FColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, FWidth, FHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &FFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FColor, 0);
        glViewport(0, 0, FWidth, FHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    ~Target()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &FFramebuffer);
        glDeleteTextures(1, &FColor);
    }

    bool IsComplete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

    // Rows from the top of the picture down, 4 bytes per pixel.
    std::vector<unsigned char> ReadTopDown() const
    {
        std::vector<unsigned char> bottomUp(std::size_t(FWidth) * FHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<unsigned char> topDown(bottomUp.size());
        std::size_t const row = std::size_t(FWidth) * 4;
        for (int y = 0; y < FHeight; ++y)
            std::copy_n(bottomUp.begin() + std::ptrdiff_t(row * (FHeight - 1 - y)), row,
                        topDown.begin() + std::ptrdiff_t(row * y));
        return topDown;
    }

private:
    int FWidth;
    int FHeight;
    GLuint FFramebuffer = 0;
    GLuint FColor = 0;
};
} // namespace DrawingTests
