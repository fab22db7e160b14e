// Draws the keyboard with two versions of its shader program and tells how
// far the pictures differ: per channel, the largest and the mean difference
// in levels of 255, over the whole 1600 x 900 window, blended over the
// cleared frame as on the piano screen. The keys are laid out as
// UIPianoVAO lays them (a box placed as on the piano screen, and one off the
// pixel grid), a third of them pressed with every label and a range of
// strike times, so that bands flash, fade and have faded. Each folder holds
// the program's vertex.glsl, geometry.glsl and fragment.glsl.
//
// Usage: render_keyboard_picture_diff <folder A> <folder B>
// Needs a display (run under scripts/test_env.sh).
#include "app/Sources/Music/MusicHelper.h"
#include "app/Sources/Render/PianoScreen/PianoKeyboardLayout.h"
#include "bench/Render/PictureDiffSupport.h"

namespace
{
using namespace Global;
using namespace PictureDiff;

constexpr float kNoteDurationInSec = 5.0f;

GLuint Buffer(GLenum parTarget, std::size_t parBytes, void const* parData)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(parTarget, buffer);
    glBufferData(parTarget, GLsizeiptr(parBytes), parData, GL_STATIC_DRAW);
    return buffer;
}

void Attribute(GLuint parLocation, int parComponents, std::size_t parBytes, float const* parData)
{
    Buffer(GL_ARRAY_BUFFER, parBytes, parData);
    glEnableVertexAttribArray(parLocation);
    glVertexAttribPointer(parLocation, parComponents, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// The keys' vertex array for a box in window pixels, as UIPianoVAO fills it.
GLuint Keys(BoundingBox const& parBox)
{
    GLuint array = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    std::array<uint32_t, PianoKeyboard::NbKeys> const& order = PianoKeyboard::DrawOrder();
    Buffer(GL_ELEMENT_ARRAY_BUFFER, sizeof(order), order.data());
    PianoKeyboard::KeyGeometry geometry;
    PianoKeyboard::ComputeKeyGeometry(parBox, geometry);
    Attribute(0, 4, sizeof(geometry.positions), geometry.positions.data());
    Attribute(1, 4, sizeof(geometry.notches), geometry.notches.data());
    std::vector<float> colors;
    std::vector<float> pressed;
    for (unsigned key = 0; key < PianoKeyboard::NbKeys; ++key)
    {
        float const base = Music::IsWhiteKey(static_cast<uint8_t>(key)) ? 1.f : 0.f;
        colors.insert(colors.end(), {base, base, base});
        if (key % 3 == 0)
        {
            auto const label = static_cast<Music::NoteLabel::Type>(key % 4);
            ColorRGBf const color = PianoKeyboard::PressedColor(uint8_t(key), float(key % 10) / 10.f, label);
            // Struck from 0 to 8.7 s: at 6 s some bands flash, some have faded.
            pressed.insert(pressed.end(), {color.r, color.g, color.b, float(key) * 100000.f});
        }
        else
            pressed.insert(pressed.end(), {0.f, 0.f, 0.f, 0.f});
    }
    Attribute(2, 3, colors.size() * sizeof(float), colors.data());
    Attribute(3, 4, pressed.size() * sizeof(float), pressed.data());
    return array;
}

std::vector<unsigned char> Draw(GLuint parProgram, GLuint parKeys, float parSeconds, float parTransparency)
{
    Target::Clear();
    glUseProgram(parProgram);
    glUniform2f(glGetUniformLocation(parProgram, "uFramePosition"), 0.0f, 0.0f);
    glUniform2f(glGetUniformLocation(parProgram, "uFrameSize"), float(kWidth), float(kHeight));
    glUniform1f(glGetUniformLocation(parProgram, "uTransparency"), parTransparency);
    glUniform1f(glGetUniformLocation(parProgram, "uTime"), parSeconds * 1000000.0f);
    glUniform1f(glGetUniformLocation(parProgram, "uNoteDurationInSec"), kNoteDurationInSec);
    glBindVertexArray(parKeys);
    glDrawElements(GL_POINTS, GLsizei(PianoKeyboard::NbKeys), GL_UNSIGNED_INT, nullptr);
    return Target::Read();
}

// Both boxes at every time and transparency; answers the largest difference.
int CompareAll(GLuint parFirst, GLuint parSecond)
{
    struct
    {
        char const* name;
        BoundingBox box;
    } const boxes[] = {{"piano screen's keyboard", BoundingBox(float2(206.0f, 728.0f), float2(1188.0f, 100.0f))},
                       {"keyboard off the pixel grid", BoundingBox(float2(206.3f, 731.7f), float2(1187.5f, 99.6f))}};
    int worst = 0;
    for (auto const& box : boxes)
    {
        GLuint const keys = Keys(box.box);
        for (float seconds : {0.0f, 3.0f, 6.0f, 20.0f})
        {
            for (float transparency : {0.8f, 0.3f})
            {
                std::vector<unsigned char> const a = Draw(parFirst, keys, seconds, transparency);
                std::vector<unsigned char> const b = Draw(parSecond, keys, seconds, transparency);
                char label[128];
                std::snprintf(label, sizeof(label), "%s, %5.1f s, transparency %.1f", box.name, seconds, transparency);
                worst = std::max(worst, Compare(label, a, b));
            }
        }
    }
    return worst;
}
} // namespace

int main(int parArgc, char** parArgv)
{
    return PictureDiff::Main(parArgc, parArgv, {"position", "blackPosition", "color", "pcolor"}, CompareAll);
}
