// The music view's vertex arrays: notes, beat stripes and bar lines.
#include "app/Sources/Render/PianoScreen/UIMusicVAO.h"

#include "app/Sources/Music/MusicHelper.h"
#include "graphics/Sources/ColorHelper.h"

#include <GLFW/glfw3.h>

#include <cmath> // for std::ceil, std::isfinite, roundf

namespace Global
{
namespace
{
    // The box's width is split into the 52 white-key columns of an 88-key keyboard.
    constexpr float WhiteKeyNb = 52.0f;
    // A black key's column starts two thirds into its white neighbour's.
    constexpr float TwoThirds = 2.0f / 3.0f;
    // A bar line is drawn on beat 0 and on every 4th beat after it.
    constexpr unsigned int BeatsPerBar = 4;

    // Writes one RGBA colour into a 4-float array, in the order the "color" attribute reads it.
    void SetColor(float (&parout)[4], float parR, float parG, float parB, float parA)
    {
        parout[0] = parR;
        parout[1] = parG;
        parout[2] = parB;
        parout[3] = parA;
    }

    void SetColor(float (&parout)[4], ColorRGBAf const& parColor)
    {
        SetColor(parout, parColor.r, parColor.g, parColor.b, parColor.a);
    }
} // namespace

// ---- Lines ------------------------------------------------------------------

void UIMusicVAO::Lines::Reserve(std::size_t parRectangles)
{
    // Clearing before reserving starts each rebuild empty but keeps the capacity of earlier
    // rebuilds. Each rectangle needs 4 position floats, 8 colour floats and 2 indices.
    FPositions.clear();
    FColors.clear();
    FIndices.clear();
    FPositions.reserve(parRectangles * 4);
    FColors.reserve(parRectangles * 8);
    FIndices.reserve(parRectangles * 2);
}

void UIMusicVAO::Lines::Add(float parX, float parY, float parWidth, float parHeight, float const (&parFill)[4],
                            float const (&parEdge)[4])
{
    // Each rectangle is two vertices and each vertex adds one index, so the index count is also
    // the vertex count. With 2 rectangles already stored, the next one is vertices 4 and 5: vertex
    // 4 carries (x, y) and the fill, vertex 5 carries (width, height) and the edge.
    uint32_t const first = static_cast<uint32_t>(FIndices.size());
    FPositions.insert(FPositions.end(), {parX, parY, parWidth, parHeight});
    FColors.insert(FColors.end(), parFill, parFill + 4);
    FColors.insert(FColors.end(), parEdge, parEdge + 4);
    FIndices.push_back(first);
    FIndices.push_back(first + 1);
}

// ---- UIMusicVAO -------------------------------------------------------------

UIMusicVAO::UIMusicVAO(unsigned int parProgramId, BoundingBox const& parPixelBox, float parSecondsVisible)
    : VAO(parProgramId, 2)
    , FNotesIndexNb(0)
    , FBeatsIndexNb(0)
    , FPixelBox(parPixelBox)
    , FNbVerticalNotesInSec(parSecondsVisible)
    , FMusicDuration(0.0f)
    , FTempo(0)
    , FNeedUpdate(true)
    , FRebuildCount(0)
{
    InitVAO();
}

UIMusicVAO::~UIMusicVAO() {}

void UIMusicVAO::VirtualInitVAO()
{
    // Array 0 holds the notes and array 1 the beats. Each gets an element buffer plus a position
    // buffer (location 0, 2 floats) and a colour buffer (location 1, 4 floats), created while its
    // array is bound.
    Buffers* const buffers[2] = {&FNotesBuffers, &FBeatsBuffers};
    for (unsigned int array = 0; array < 2; ++array)
    {
        Bind(array);
        buffers[array]->FElements = CreateEBO();
        buffers[array]->FPositions = CreateVBO(GL_FLOAT, 0, "position", 2);
        buffers[array]->FColors = CreateVBO(GL_FLOAT, 1, "color", 4);
    }
    // The new buffers are empty: nothing is drawn until the next rebuild.
    FNotesIndexNb = 0;
    FBeatsIndexNb = 0;
    FNeedUpdate = true;
}

void UIMusicVAO::Render() const
{
    // An index count of zero draws nothing, which is the state after VirtualInitVAO until
    // UpdateIFN runs.
    Bind(1);
    glDrawElements(GL_LINES, static_cast<GLsizei>(FBeatsIndexNb), GL_UNSIGNED_INT, nullptr);
    Bind(0);
    glDrawElements(GL_LINES, static_cast<GLsizei>(FNotesIndexNb), GL_UNSIGNED_INT, nullptr);
}

void UIMusicVAO::UpdateIFN()
{
    if (!FNeedUpdate)
        return;
    // Both arrays are rebuilt together, using the duration and tempo as they stand at this moment.
    FNeedUpdate = false;
    ++FRebuildCount;

    BuildNotes(FMusic, FPixelBox, FNbVerticalNotesInSec, FNotesLines);
    Upload(0, FNotesBuffers, FNotesLines);
    // The draw counts come from the CPU-side index vectors that were just uploaded.
    FNotesIndexNb = static_cast<uint32_t>(FNotesLines.FIndices.size());

    BuildBeats(FMusicDuration, FTempo, FPixelBox, FNbVerticalNotesInSec, FBeatsLines);
    Upload(1, FBeatsBuffers, FBeatsLines);
    FBeatsIndexNb = static_cast<uint32_t>(FBeatsLines.FIndices.size());
}

// Sizes are in bytes: floats for the two vertex buffers, uint32_t for the element buffer.
void UIMusicVAO::Upload(unsigned int parArray, Buffers const& parBuffers, Lines const& parLines) const
{
    Bind(parArray);
    UpdateBufferData(GL_ARRAY_BUFFER, parBuffers.FPositions, long(parLines.FPositions.size() * sizeof(float)),
                     parLines.FPositions.data());
    UpdateBufferData(GL_ARRAY_BUFFER, parBuffers.FColors, long(parLines.FColors.size() * sizeof(float)),
                     parLines.FColors.data());
    UpdateBufferData(GL_ELEMENT_ARRAY_BUFFER, parBuffers.FElements, long(parLines.FIndices.size() * sizeof(uint32_t)),
                     parLines.FIndices.data());
}

void UIMusicVAO::SetMusic(std::vector<Music::PlayerState> const& parStates)
{
    // The states are copied, so the caller's vector may change afterwards.
    FMusic = parStates;
    FNeedUpdate = true;
}

void UIMusicVAO::SetNbVerticalNotesInSec(float parSeconds)
{
    FNbVerticalNotesInSec = parSeconds;
    FNeedUpdate = true;
}

void UIMusicVAO::SetMusicDuration(float parSeconds)
{
    FMusicDuration = parSeconds;
}

void UIMusicVAO::SetTempo(unsigned char parBeatsPerMinute)
{
    FTempo = parBeatsPerMinute;
}

void UIMusicVAO::SetBBox(BoundingBox const& parPixelBox)
{
    // The view is placed again whenever anything around it moves (a sliding
    // neighbour, a fade); only a real change of its box calls for new
    // vertices, which keeps playback at one uniform per frame.
    if (!(parPixelBox.GetPosition() != FPixelBox.GetPosition()) && !(parPixelBox.GetSize() != FPixelBox.GetSize()))
        return;
    FPixelBox = parPixelBox;
    FNeedUpdate = true;
}

void UIMusicVAO::BuildNotes(std::vector<Music::PlayerState> const& parStates, BoundingBox const& parPixelBox,
                            float parSecondsVisible, Lines& parout)
{
    // One rectangle per state is only a starting size; states with several notes grow the vectors
    // past it.
    parout.Reserve(parStates.size());
    float const x0 = parPixelBox.GetPosition().x();
    float const y0 = parPixelBox.GetPosition().y();
    float const width = parPixelBox.GetSize().x();
    float const height = parPixelBox.GetSize().y();
    // Example with a box 520 pixels wide: keys are 10 pixels apart, white notes are 9 wide and
    // black ones roundf(5.67) = 6 wide, which leaves a gap between neighbours.
    float const keyWidth = width / WhiteKeyNb;
    float const whiteWidth = roundf(keyWidth - 1.0f);
    float const blackWidth = roundf(TwoThirds * keyWidth - 1.0f);

    for (Music::PlayerState const& state : parStates)
    {
        // Time runs upward from the bottom of the box. With a height of 600 pixels and 5 seconds
        // visible, a note at 2.5 s lasting 0.5 s gets y = 300 and h = 60, so its top edge is 600 -
        // 300 - 60 = 240 pixels below y0.
        float const y = roundf((state.time * height) / parSecondsVisible);
        for (Music::PlayerNote const& note : state.notes)
        {
            bool const black = Music::IsBlackKey(note.key);
            // A black key starts two thirds into its white column. At 520 pixels, white column 3
            // gives x = 30, and black column 3.67 gives roundf(36.7) = 37.
            float column = static_cast<float>(Music::GetPosInWhiteKey(note.key));
            if (black)
                column += TwoThirds;
            float const x = roundf((column / WhiteKeyNb) * width);
            float const w = black ? blackWidth : whiteWidth;
            float const h = roundf((note.duration * height) / parSecondsVisible);

            ColorRGBf const rgb = Color::HSLtoRGB(Music::GetColorFromLabel(note.label));
            // Volume maps linearly to alpha, from 0.125 at 0 to 1 at 1, so silent notes stay
            // faintly visible; the black edge uses the same alpha.
            float const alpha = 0.875f * note.volume + 0.125f;
            float fill[4];
            SetColor(fill, rgb.r, rgb.g, rgb.b, alpha);
            float edge[4];
            SetColor(edge, 0.0f, 0.0f, 0.0f, alpha);
            parout.Add(x0 + x, y0 + height - y - h, w, h, fill, edge);
        }
    }
}

void UIMusicVAO::BuildBeats(float parMusicDuration, unsigned char parTempo, BoundingBox const& parPixelBox,
                            float parSecondsVisible, Lines& parout)
{
    // Beats of the piece, the last one partial. No tempo or no piece: none;
    // a duration that is not a finite positive number draws none either.
    float const beats = std::ceil((parMusicDuration * float(parTempo)) / 60.0f);
    // 10 s at 120 beats per minute gives 20 beats, and 10.2 s gives ceil(20.4) = 21. A tempo of
    // zero gives 0, and NaN or infinity falls to 0 through isfinite.
    unsigned int const count = (std::isfinite(beats) && beats > 0.0f) ? static_cast<unsigned int>(beats) : 0u;
    // One stripe per beat, plus a bar line on beats 0, 4, 8 and so on, which is at most count / 4
    // + 1 lines.
    parout.Reserve(count + count / BeatsPerBar + 1);
    if (count == 0)
        return;

    float const x0 = parPixelBox.GetPosition().x();
    float const y0 = parPixelBox.GetPosition().y();
    float const width = parPixelBox.GetSize().x();
    float const height = parPixelBox.GetSize().y();
    // Pixels per beat: 600 pixels showing 5 seconds at 120 beats per minute hold 10 beats, so each
    // beat is 60 pixels.
    float const beatHeight = height / ((parSecondsVisible / 60.0f) * float(parTempo));

    float even[4];
    SetColor(even, ColorRGBAf(0x8888FF44u));
    float odd[4];
    SetColor(odd, ColorRGBAf(0x5555FF44u));
    float bar[4];
    SetColor(bar, 0.0f, 0.0f, 0.0f, 0.5f);
    float none[4];
    // A transparent edge, so stripes and bar lines have no outline.
    SetColor(none, 0.0f, 0.0f, 0.0f, 0.0f);

    for (unsigned int i = 0; i < count; ++i)
    {
        // Stripe i spans from i to i + 1 beats above the bottom of the box, and the stripes
        // alternate between the two colours.
        float const yb = float(i) * beatHeight;
        parout.Add(x0, y0 + height - yb - beatHeight, width, beatHeight, (i % 2 == 0) ? even : odd, none);
        // The bar line is one pixel tall and hangs from the lower edge of the stripe that starts
        // the bar.
        if (i % BeatsPerBar == 0)
            parout.Add(x0, y0 + height - yb, width, 1.0f, bar, none);
    }
}
} // namespace Global
