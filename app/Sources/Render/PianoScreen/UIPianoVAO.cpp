// The keyboard's vertex arrays.
#include "app/Sources/Render/PianoScreen/UIPianoVAO.h"

#include "app/Sources/Music/MusicHelper.h"
#include "utility/Sources/Assert.h"

#include <GLFW/glfw3.h>

namespace Global
{
// The box is stored before InitVAO runs, because VirtualInitVAO ends with SetBBox(FBox) to lay the
// keys out in it; the buffer ids stay 0 until then.
UIPianoVAO::UIPianoVAO(unsigned int parProgramID, BoundingBox const& parBox)
    : VAO(parProgramID, 1)
    , FBox(parBox)
    , FKeyColors{}
    , FPressedColors{}
    , FEBO(0)
    , FPositionVBO(0)
    , FBlackPositionVBO(0)
    , FColorVBO(0)
    , FPressedColorVBO(0)
{
    InitVAO();
}

UIPianoVAO::~UIPianoVAO() {}

void UIPianoVAO::VirtualInitVAO()
{
    // Base colours are 1 for white keys and 0 for black, three equal floats per key: key k fills
    // floats 3k to 3k+2, so key 10 uses floats 30 to 32.
    for (unsigned key = 0; key < PianoKeyboard::NbKeys; ++key)
    {
        float const base = Music::IsWhiteKey(static_cast<uint8_t>(key)) ? 1.f : 0.f;
        FKeyColors[key * 3 + 0] = base;
        FKeyColors[key * 3 + 1] = base;
        FKeyColors[key * 3 + 2] = base;
    }
    // After any (re)initialisation every key is shown up, so keys lit before a context change go
    // dark.
    FPressedColors.fill(0.f);
    std::array<uint32_t, PianoKeyboard::NbKeys> const& order = PianoKeyboard::DrawOrder();

    Bind();
    // The index buffer holds the draw order, which is what puts black keys over white ones in
    // Render's single draw; the two position buffers are only created here and get their data from
    // SetBBox below.
    FEBO = LoadEBO(sizeof(order), order.data(), GL_STATIC_DRAW);
    FPositionVBO = CreateVBO(GL_FLOAT, 0, "position", 4);
    FBlackPositionVBO = CreateVBO(GL_FLOAT, 1, "blackPosition", 4);
    FColorVBO = LoadVBO(sizeof(FKeyColors), FKeyColors.data(), GL_FLOAT, 2, "color", 3, GL_STATIC_DRAW);
    FPressedColorVBO =
        LoadVBO(sizeof(FPressedColors), FPressedColors.data(), GL_FLOAT, 3, "pcolor", 4, GL_DYNAMIC_DRAW);
    SetBBox(FBox);
}

// Recomputes every rectangle and notch from the new box and rewrites both position buffers; the
// base and pressed colours are left untouched.
void UIPianoVAO::SetBBox(BoundingBox const& parBox)
{
    FBox = parBox;
    PianoKeyboard::KeyGeometry geometry;
    PianoKeyboard::ComputeKeyGeometry(FBox, geometry);

    Bind();
    UpdateBufferData(GL_ARRAY_BUFFER, FPositionVBO, sizeof(geometry.positions), geometry.positions.data());
    UpdateBufferData(GL_ARRAY_BUFFER, FBlackPositionVBO, sizeof(geometry.notches), geometry.notches.data());
}

void UIPianoVAO::PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel,
                          uint64_t parStartTime)
{
    // Ids of 88 and above are refused before indexing the pressed colours; a volume outside 0 to 1
    // only raises a warning and is still drawn.
    if (!ASSERT_FATAL(parNoteId < 88))
        return;
    ASSERT_WARNING(parVolume >= 0.f && parVolume <= 1.f);

    ColorRGBf const color = PianoKeyboard::PressedColor(parNoteId, parVolume, parNoteLabel);
    // Key n's entry starts at float 4n: key 39 uses floats 156 to 159, the last of them holding
    // the strike time.
    float* const entry = &FPressedColors[parNoteId * 4u];
    entry[0] = color.r;
    entry[1] = color.g;
    entry[2] = color.b;
    entry[3] = static_cast<float>(parStartTime);
    // The whole pressed-colour buffer is uploaded again on every note on or off.
    UploadPressedColors();
}

void UIPianoVAO::StopNote(uint8_t parNoteId)
{
    if (!ASSERT_FATAL(parNoteId < 88))
        return;
    // All four floats return to zero, strike time included, which is the state of a key that is
    // up.
    for (unsigned i = 0; i < 4; ++i)
        FPressedColors[parNoteId * 4u + i] = 0.f;
    UploadPressedColors();
}

std::array<float, 4> UIPianoVAO::GetPressedColor(uint8_t parNoteId) const
{
    // An invalid id gives four zeros, the same as a key that is up.
    if (!ASSERT_FATAL(parNoteId < 88))
        return {};
    float const* const entry = &FPressedColors[parNoteId * 4u];
    return {entry[0], entry[1], entry[2], entry[3]};
}

void UIPianoVAO::UploadPressedColors() const
{
    Bind();
    UpdateBufferData(GL_ARRAY_BUFFER, FPressedColorVBO, sizeof(FPressedColors), FPressedColors.data());
}

void UIPianoVAO::Render() const
{
    Bind();
    // Draws NbKeys points through the bound index buffer, so in PianoKeyboard::DrawOrder.
    glDrawElements(GL_POINTS, static_cast<GLsizei>(PianoKeyboard::NbKeys), GL_UNSIGNED_INT, nullptr);
}
} // namespace Global
