// What the picture-difference tools share: an off-screen 1600 x 900 target
// (the window's size) under a hidden window, shader programs linked from a
// folder's vertex.glsl, geometry.glsl and fragment.glsl, a point carrying a
// box, the comparison of two pictures per channel, and the frame of every
// tool's main (command line, target, the two programs, exit code). Needs a
// display (run under scripts/test_env.sh).
#pragma once

#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace PictureDiff
{
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

inline std::string ReadFile(std::string const& parPath)
{
    std::ifstream file(parPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline GLuint Compile(GLenum parKind, std::string const& parPath)
{
    std::string const source = ReadFile(parPath);
    char const* const text = source.c_str();
    GLuint const shader = glCreateShader(parKind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[4096];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "%s: %s\n", parPath.c_str(), log);
        std::exit(1);
    }
    return shader;
}

// The folder's program, its attributes bound to the locations given in order.
inline GLuint Link(std::string const& parFolder, std::initializer_list<char const*> parAttributes)
{
    GLuint const program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, parFolder + "/vertex.glsl"));
    glAttachShader(program, Compile(GL_GEOMETRY_SHADER, parFolder + "/geometry.glsl"));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, parFolder + "/fragment.glsl"));
    GLuint location = 0;
    for (char const* attribute : parAttributes)
        glBindAttribLocation(program, location++, attribute);
    glBindFragDataLocation(program, 0, "outColor");
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        std::fprintf(stderr, "%s: the program does not link\n", parFolder.c_str());
        std::exit(1);
    }
    return program;
}

// A hidden window whose context draws into an off-screen target of the
// window's size, blending as the program's windows do.
class Target
{
public:
    bool Open()
    {
        if (!glfwInit())
            return false;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        FWindow = glfwCreateWindow(64, 64, "picture difference", nullptr, nullptr);
        if (FWindow == nullptr)
            return false;
        glfwMakeContextCurrent(FWindow);
        GLuint framebuffer = 0;
        GLuint colour = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        return true;
    }

    ~Target()
    {
        if (FWindow != nullptr)
            glfwDestroyWindow(FWindow);
        glfwTerminate();
    }

    // The background of the program's frames.
    static void Clear()
    {
        glClearColor(0.6588f, 0.6588f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static std::vector<unsigned char> Read()
    {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    GLFWwindow* FWindow = nullptr;
};

// A vertex array of one point whose attribute 0 carries parBox (four
// floats), left bound for the draws that follow.
inline void BindBoxPoint(std::array<float, 4> const& parBox)
{
    GLuint array = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(parBox), parBox.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// Prints how far two pictures differ (largest and mean difference per
// channel in levels of 255, how many pixels differ) after parLabel, and
// answers the largest difference of any channel. PICTURE_DIFF_WHERE=1 in the
// environment also lists every pixel that differs.
inline int Compare(char const* parLabel, std::vector<unsigned char> const& parA, std::vector<unsigned char> const& parB)
{
    std::array<int, 3> largest = {0, 0, 0};
    std::array<double, 3> sum = {0.0, 0.0, 0.0};
    long long differing = 0;
    for (std::size_t p = 0; p + 3 < parA.size() && p + 3 < parB.size(); p += 4)
    {
        bool differs = false;
        for (int c = 0; c < 3; ++c)
        {
            int const d = std::abs(int(parA[p + c]) - int(parB[p + c]));
            largest[c] = std::max(largest[c], d);
            sum[c] += d;
            differs = differs || d != 0;
        }
        differing += differs ? 1 : 0;
        if (differs && std::getenv("PICTURE_DIFF_WHERE") != nullptr)
            std::printf("  differs at x %zu, y from the top %zu: %d %d %d vs %d %d %d\n", (p / 4) % kWidth,
                        kHeight - 1 - (p / 4) / kWidth, parA[p], parA[p + 1], parA[p + 2], parB[p], parB[p + 1],
                        parB[p + 2]);
    }
    double const pixels = double(kWidth) * kHeight;
    std::printf("%s: largest difference R %d G %d B %d; mean R %.5f G %.5f B %.5f; %lld of %.0f pixels differ\n",
                parLabel, largest[0], largest[1], largest[2], sum[0] / pixels, sum[1] / pixels, sum[2] / pixels,
                differing, pixels);
    return std::max({largest[0], largest[1], largest[2]});
}

// A tool's main around its comparison: checks that the command line names
// folder A and folder B (and no more, unless parMoreUsage names what may
// follow them in the usage line), opens the target, links both folders'
// programs with parAttributes and calls parCompareAll(first, second), which
// draws with both and answers the largest difference it found. Answers the
// exit code: 2 for a wrong command line, 1 when no target opens or a
// difference is larger than 2 levels, 0 otherwise.
template <typename CompareAll>
int Main(int parArgc, char** parArgv, std::initializer_list<char const*> parAttributes, CompareAll parCompareAll,
         char const* parMoreUsage = nullptr)
{
    if (parMoreUsage == nullptr ? parArgc != 3 : parArgc < 3)
    {
        if (parMoreUsage == nullptr)
            std::fprintf(stderr, "usage: %s <folder A> <folder B>\n", parArgv[0]);
        else
            std::fprintf(stderr, "usage: %s <folder A> <folder B> %s\n", parArgv[0], parMoreUsage);
        return 2;
    }
    Target target;
    if (!target.Open())
        return 1;
    GLuint const first = Link(parArgv[1], parAttributes);
    GLuint const second = Link(parArgv[2], parAttributes);
    return parCompareAll(first, second) <= 2 ? 0 : 1;
}
} // namespace PictureDiff
