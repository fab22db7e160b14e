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
#include "bench/Render/PictureDiffSupport.h"

namespace
{
using namespace PictureDiff;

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
    return Target::Read();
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

// Every value of uTime; answers the largest difference.
int CompareAll(GLuint parFirst, GLuint parSecond, std::vector<float> const& parTimes)
{
    BindBoxPoint({0.0f, 0.0f, 1.6f, 0.9f});
    int worst = 0;
    for (float time : parTimes)
    {
        std::vector<unsigned char> const a = Draw(parFirst, time);
        std::vector<unsigned char> const b = Draw(parSecond, time);
        char label[32];
        std::snprintf(label, sizeof(label), "uTime %8.2f", time);
        worst = std::max(worst, Compare(label, a, b));
        // The background is opaque: drawn without blending, it must look as
        // it does blended over the cleared frame.
        std::vector<unsigned char> const blended = Draw(parSecond, time, true);
        int const blendLargest = Largest(blended, b);
        std::printf("uTime %8.2f: B blended over the cleared frame against B alone: largest difference %d\n", time,
                    blendLargest);
        worst = std::max(worst, blendLargest);
    }
    return worst;
}
} // namespace

int main(int parArgc, char** parArgv)
{
    std::vector<float> times;
    for (int i = 3; i < parArgc; ++i)
        times.push_back(std::strtof(parArgv[i], nullptr));
    if (times.empty())
        times = {0.0f, 1.5f, 37.25f, 600.0f, 3600.0f};
    return PictureDiff::Main(
        parArgc, parArgv, {"bbox"},
        [&times](GLuint parFirst, GLuint parSecond) { return CompareAll(parFirst, parSecond, times); }, "[uTime ...]");
}
