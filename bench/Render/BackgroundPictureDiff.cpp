// Draws the lines background with two versions of its shader program and
// tells how far the pictures differ: per channel, the largest and the mean
// difference in levels of 255, at several values of uTime, over the whole
// UI box at 1600 x 900 pixels (the window's size); and how far the second
// version drawn without blending (as the component draws it) lies from the
// same drawn blended over the cleared frame. Each folder holds the program's
// vertex.glsl, geometry.glsl and fragment.glsl.
//
// Usage: render_background_picture_diff <folder A> <folder B> [uTime ...]
// Needs a display (run under scripts/test_env.sh).
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

std::string ReadFile(std::string const& parPath)
{
    std::ifstream file(parPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

GLuint Compile(GLenum parKind, std::string const& parPath)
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

GLuint Link(std::string const& parFolder)
{
    GLuint const program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, parFolder + "/vertex.glsl"));
    glAttachShader(program, Compile(GL_GEOMETRY_SHADER, parFolder + "/geometry.glsl"));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, parFolder + "/fragment.glsl"));
    glBindAttribLocation(program, 0, "bbox");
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

// The picture as the component draws it: one point carrying the UI box,
// without blending; or blended as the other components are, over the colour
// that the frame is cleared to.
std::vector<unsigned char> Draw(GLuint parProgram, float parTime, bool parBlended = false)
{
    if (parBlended)
    {
        glClearColor(0.6588f, 0.6588f, 1.0f, 1.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glDisable(GL_BLEND);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(parProgram);
    float const frameSize[2] = {2560.0f, 1440.0f};
    glUniform2fv(glGetUniformLocation(parProgram, "uFrameSize"), 1, frameSize);
    glUniform1f(glGetUniformLocation(parProgram, "uTime"), parTime);
    glUniform1f(glGetUniformLocation(parProgram, "uRandFloat"), 0.0f);
    glDrawArrays(GL_POINTS, 0, 1);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
// The largest difference of any colour channel between two pictures.
int Largest(std::vector<unsigned char> const& parA, std::vector<unsigned char> const& parB)
{
    int largest = 0;
    for (std::size_t p = 0; p < parA.size(); p += 4)
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(int(parA[p + c]) - int(parB[p + c])));
    return largest;
}
} // namespace

int main(int parArgc, char** parArgv)
{
    if (parArgc < 3)
    {
        std::fprintf(stderr, "usage: %s <folder A> <folder B> [uTime ...]\n", parArgv[0]);
        return 2;
    }
    std::vector<float> times;
    for (int i = 3; i < parArgc; ++i)
        times.push_back(std::strtof(parArgv[i], nullptr));
    if (times.empty())
        times = {0.0f, 1.5f, 37.25f, 600.0f, 3600.0f};

    if (!glfwInit())
        return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* const window = glfwCreateWindow(64, 64, "background", nullptr, nullptr);
    if (window == nullptr)
        return 1;
    glfwMakeContextCurrent(window);

    // An off-screen target of the window's size.
    GLuint framebuffer = 0;
    GLuint colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, kWidth, kHeight);

    GLuint array = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    float const box[4] = {0.0f, 0.0f, 1.6f, 0.9f};
    glBufferData(GL_ARRAY_BUFFER, sizeof(box), box, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);

    GLuint const first = Link(parArgv[1]);
    GLuint const second = Link(parArgv[2]);
    int worst = 0;
    for (float time : times)
    {
        std::vector<unsigned char> const a = Draw(first, time);
        std::vector<unsigned char> const b = Draw(second, time);
        std::array<int, 3> largest = {0, 0, 0};
        std::array<double, 3> sum = {0.0, 0.0, 0.0};
        long long differing = 0;
        for (std::size_t p = 0; p < a.size(); p += 4)
        {
            bool differs = false;
            for (int c = 0; c < 3; ++c)
            {
                int const d = std::abs(int(a[p + c]) - int(b[p + c]));
                largest[c] = std::max(largest[c], d);
                sum[c] += d;
                differs = differs || d != 0;
            }
            differing += differs ? 1 : 0;
        }
        double const pixels = double(kWidth) * kHeight;
        std::printf("uTime %8.2f: largest difference R %d G %d B %d; mean R %.5f G %.5f B %.5f; "
                    "%lld of %.0f pixels differ\n",
                    time, largest[0], largest[1], largest[2], sum[0] / pixels, sum[1] / pixels, sum[2] / pixels,
                    differing, pixels);
        worst = std::max({worst, largest[0], largest[1], largest[2]});
        // The background is opaque: drawn without blending, it must look as
        // it does blended over the cleared frame.
        std::vector<unsigned char> const blended = Draw(second, time, true);
        int const blendLargest = Largest(blended, b);
        std::printf("uTime %8.2f: B blended over the cleared frame against B alone: largest difference %d\n", time,
                    blendLargest);
        worst = std::max(worst, blendLargest);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return worst <= 2 ? 0 : 1;
}
