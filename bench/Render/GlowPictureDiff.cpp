// Draws the piano panel's glow with two versions of its shader program and
// tells how far the pictures differ: per channel, the largest and the mean
// difference in levels of 255, over the whole 1600 x 900 window, blended
// over the cleared frame as on the piano screen. The glow covers the
// keyboard's box as the panel places it; its 32 slots hold notes spread over
// the keyboard, held, released, fading and not yet started, at several
// times. Each folder holds the program's vertex.glsl, geometry.glsl and
// fragment.glsl.
//
// Usage: render_glow_picture_diff <folder A> <folder B>
// Needs a display (run under scripts/test_env.sh).
#include "bench/Render/PictureDiffSupport.h"

namespace
{
using namespace PictureDiff;

// Slot i: (start s, key x 3.5 + 10, volume, stop s or -1), as the glow fills
// them: keys spread over the keyboard, some close together, some repeated.
std::vector<float> Slots()
{
    std::vector<float> slots;
    for (int i = 0; i < 32; ++i)
    {
        int const key = (i * 29 + (i / 4) * 3) % 88;
        float const start = 0.25f * float(i);
        float const volume = float(1 + i % 10) / 10.0f;
        float const stop = (i % 3 == 0) ? -1.0f : start + 0.5f + 0.1f * float(i % 7);
        slots.insert(slots.end(), {start, float(key) * 3.5f + 10.0f, volume, stop});
    }
    return slots;
}

std::vector<unsigned char> Draw(GLuint parProgram, std::vector<float> const& parSlots, float parTime,
                                float parTransparency)
{
    Target::Clear();
    glUseProgram(parProgram);
    glUniform4fv(glGetUniformLocation(parProgram, "uNotesAll[0]"), 32, parSlots.data());
    glUniform2f(glGetUniformLocation(parProgram, "uFrameSize"), 2560.0f, 1440.0f);
    glUniform1f(glGetUniformLocation(parProgram, "uTransparency"), parTransparency);
    glUniform1f(glGetUniformLocation(parProgram, "uTime"), parTime);
    glUniform4f(glGetUniformLocation(parProgram, "uColor"), 0.0f, 0.0f, 1.0f, 26.0f / 255.0f);
    glDrawArrays(GL_POINTS, 0, 1);
    return Target::Read();
}

// Every time and transparency; answers the largest difference.
int CompareAll(GLuint parFirst, GLuint parSecond)
{
    // The keyboard's box (1900 x 160 UI units, centred, above the bottom
    // panel), divided by the UI space's width on both axes.
    BindBoxPoint({330.0f / 2560.0f, 1165.0f / 2560.0f, 2230.0f / 2560.0f, 1325.0f / 2560.0f});
    std::vector<float> const slots = Slots();
    int worst = 0;
    for (float time : {0.0f, 0.3f, 2.0f, 4.1f, 7.77f, 8.5f, 30.0f})
    {
        for (float transparency : {1.0f, 0.4f})
        {
            std::vector<unsigned char> const a = Draw(parFirst, slots, time, transparency);
            std::vector<unsigned char> const b = Draw(parSecond, slots, time, transparency);
            char label[96];
            std::snprintf(label, sizeof(label), "uTime %6.2f s, transparency %.1f", time, transparency);
            worst = std::max(worst, Compare(label, a, b));
        }
    }
    return worst;
}
} // namespace

int main(int parArgc, char** parArgv)
{
    return PictureDiff::Main(parArgc, parArgv, {"bbox"}, CompareAll);
}
