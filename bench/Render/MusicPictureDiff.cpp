// Draws the music view with two versions of its shader program and tells how
// far the pictures differ: per channel, the largest and the mean difference
// in levels of 255, at several playback times, over the whole 1600 x 900
// window. The view shows the piece of seed "16" ("Random") with its beat
// stripes and bar lines as UIMusicVAO builds them, in a view box placed as on
// the piano screen and in one whose edges lie off the pixel grid, at full and
// half transparency. PICTURE_DIFF_WHERE=1 in the environment lists every
// pixel that differs. Each folder holds the program's vertex.glsl,
// geometry.glsl and fragment.glsl.
//
// Usage: render_music_picture_diff <folder A> <folder B>
// Needs a display (run under scripts/test_env.sh).
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"
#include "app/Sources/Render/PianoScreen/UIMusicVAO.h"
#include "bench/Render/PictureDiffSupport.h"
#include "utility/Sources/NewOverload.h"

#include <cmath>
#include <iostream>

namespace
{
using namespace Global;
using namespace PictureDiff;

constexpr float kSecondsVisible = 6.0f * 60.0f / 74.0f; // 6 beats at the piece's tempo
constexpr unsigned char kTempo = 74;

std::vector<Music::PlayerState> PieceOfSeed16()
{
    std::ostringstream swallowed;
    std::streambuf* const out = std::cout.rdbuf(swallowed.rdbuf());
    scopedptr<Music::PatternGenerator> patterns = TRACKED_NEW Music::PatternGenerator();
    patterns->SetSeedForNextMusic(L"16");
    patterns->Random();
    scopedptr<Music::MusicGenerator> music = TRACKED_NEW Music::MusicGenerator();
    music->GenerateMusic(patterns.Get());
    std::vector<Music::PlayerState> states = music->GetMusic().states;
    std::cout.rdbuf(out);
    return states;
}

// One array of lines (two vertices per rectangle) ready to draw.
class LineArray
{
public:
    explicit LineArray(UIMusicVAO::Lines const& parLines)
        : FCount(static_cast<GLsizei>(parLines.FIndices.size()))
    {
        glGenVertexArrays(1, &FArray);
        glBindVertexArray(FArray);
        GLuint buffers[3];
        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(parLines.FPositions.size() * sizeof(float)),
                     parLines.FPositions.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(parLines.FColors.size() * sizeof(float)), parLines.FColors.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(parLines.FIndices.size() * sizeof(uint32_t)),
                     parLines.FIndices.data(), GL_STATIC_DRAW);
    }

    void Draw() const
    {
        glBindVertexArray(FArray);
        glDrawElements(GL_LINES, FCount, GL_UNSIGNED_INT, nullptr);
    }

private:
    GLuint FArray = 0;
    GLsizei FCount = 0;
};

struct View
{
    char const* name;
    BoundingBox box; // window pixels
};

// The view as the component draws it: stripes and bar lines, then the notes.
std::vector<unsigned char> Draw(GLuint parProgram, View const& parView, LineArray const& parBeats,
                                LineArray const& parNotes, float parTimer, float parTransparency)
{
    Target::Clear();
    glUseProgram(parProgram);
    float const framePosition[2] = {0.0f, 0.0f};
    float const frameSize[2] = {float(kWidth), float(kHeight)};
    float const top = parView.box.GetPosition().y();
    float const height = parView.box.GetSize().y();
    glUniform1f(glGetUniformLocation(parProgram, "uTransparency"), parTransparency);
    glUniform2fv(glGetUniformLocation(parProgram, "uFramePosition"), 1, framePosition);
    glUniform2fv(glGetUniformLocation(parProgram, "uFrameSize"), 1, frameSize);
    glUniform2f(glGetUniformLocation(parProgram, "uVerticalLimits"), top, top + height);
    glUniform1f(glGetUniformLocation(parProgram, "uVerticalOffset"),
                roundf(((parTimer * (float(kTempo) / 60.0f)) * height) / 6.0f));
    parBeats.Draw();
    parNotes.Draw();
    return Target::Read();
}

// Both views at every timer and transparency; answers the largest difference.
int CompareAll(GLuint parFirst, GLuint parSecond)
{
    std::vector<Music::PlayerState> const piece = PieceOfSeed16();
    float const duration = Music::GetMusicDuration(piece);
    // As on the piano screen at 1600 x 900, and with edges off the pixel grid.
    View const views[] = {{"piano screen's view", BoundingBox(float2(206.0f, 278.0f), float2(1188.0f, 450.0f))},
                          {"view off the pixel grid", BoundingBox(float2(205.3f, 270.3f), float2(1190.4f, 455.4f))}};
    int worst = 0;
    for (View const& view : views)
    {
        UIMusicVAO::Lines notes;
        UIMusicVAO::BuildNotes(piece, view.box, kSecondsVisible, notes);
        UIMusicVAO::Lines beats;
        UIMusicVAO::BuildBeats(duration, kTempo, view.box, kSecondsVisible, beats);
        LineArray const noteArray(notes);
        LineArray const beatArray(beats);
        for (float timer : {-2.0f * kSecondsVisible, -1.0f, 0.0f, 3.3f, 17.85f, 42.0f, duration - 1.0f})
        {
            for (float transparency : {1.0f, 0.5f})
            {
                std::vector<unsigned char> const a = Draw(parFirst, view, beatArray, noteArray, timer, transparency);
                std::vector<unsigned char> const b = Draw(parSecond, view, beatArray, noteArray, timer, transparency);
                char label[160];
                std::snprintf(label, sizeof(label), "%s, timer %7.2f s, transparency %.1f", view.name, timer,
                              transparency);
                worst = std::max(worst, Compare(label, a, b));
            }
        }
    }
    return worst;
}
} // namespace

int main(int parArgc, char** parArgv)
{
    return PictureDiff::Main(parArgc, parArgv, {"position", "color"}, CompareAll);
}
