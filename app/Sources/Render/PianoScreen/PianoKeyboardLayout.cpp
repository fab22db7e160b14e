// The drawn keyboard's numbers: geometry, draw order, pressed colour, hit test.
#include "app/Sources/Render/PianoScreen/PianoKeyboardLayout.h"

#include "app/Sources/Music/MusicHelper.h"

namespace Global
{
namespace PianoKeyboard
{
    namespace
    {
        // Single precision on purpose: the hit test compares against exactly
        // these values, equality included.
        constexpr float OneThird = 1.f / 3.f;
        constexpr float TwoThirds = 2.f / 3.f;

        bool IsBlack(unsigned parKey)
        {
            return Music::IsBlackKey(static_cast<uint8_t>(parKey));
        }
    } // namespace

    // Walks the keys left to right with a cursor x. A white key starts at x and spans a full white
    // width; any part of it under a black key is covered later, because DrawOrder draws the black
    // keys last. Notch offsets are measured from the key's own left edge. A black key on its left
    // covers the first third of the white key, and a black key on its right starts at two thirds,
    // both to the depth of a black key.
    void ComputeKeyGeometry(BoundingBox const& parBox, KeyGeometry& parout)
    {
        float const x0 = parBox.GetPosition()[0];
        float const y0 = parBox.GetPosition()[1];
        float const h = parBox.GetSize()[1];
        float const whiteWidth = parBox.GetSize()[0] / static_cast<float>(NbWhiteKeys);
        float const thirdWidth = whiteWidth / 3.f;
        float const twoThirdsWidth = (whiteWidth + whiteWidth) / 3.f;
        float const blackHeight = (2.f * h) / 3.f;

        float x = x0;
        for (unsigned key = 0; key < NbKeys; ++key)
        {
            bool const black = IsBlack(key);
            bool const blackBefore = !black && key > 0 && IsBlack(key - 1);
            bool const blackAfter = !black && key + 1 < NbKeys && IsBlack(key + 1);

            float* const position = &parout.positions[key * 4];
            position[0] = x;
            position[1] = y0;
            position[2] = black ? twoThirdsWidth : whiteWidth;
            position[3] = black ? blackHeight : h;

            float* const notch = &parout.notches[key * 4];
            notch[0] = blackBefore ? thirdWidth : 0.f;
            notch[1] = blackBefore ? blackHeight : 0.f;
            notch[2] = blackAfter ? twoThirdsWidth : 0.f;
            notch[3] = blackAfter ? blackHeight : 0.f;

            // With whiteWidth 10 and a white key at 0 followed by a black one, x moves 6.67 and
            // the black key spans 6.67 to 13.33. It then moves 3.33, so the next white key starts
            // at 10. The black key straddles the boundary and the white keys stay 10 apart.
            if (black)
                x += thirdWidth;
            else if (blackAfter)
                x += twoThirdsWidth;
            else
                x += whiteWidth;
        }
    }

    std::array<uint32_t, NbKeys> const& DrawOrder()
    {
        // Built on the first call only and returned by reference, so every caller shares one
        // array.
        static std::array<uint32_t, NbKeys> const order = [] {
            std::array<uint32_t, NbKeys> keys{};
            unsigned next = 0;
            for (unsigned pass = 0; pass < 2; ++pass)
            {
                for (unsigned key = 0; key < NbKeys; ++key)
                {
                    // The first pass keeps the white keys and the second keeps the black ones,
                    // each in ascending key order.
                    if (IsBlack(key) == (pass == 1))
                        keys[next++] = key;
                }
            }
            return keys;
        }();
        return order;
    }

    ColorRGBf PressedColor(uint8_t parKey, float parVolume, Music::NoteLabel::Type parLabel)
    {
        // Volume 0 still gives one eighth of the label's colour, and volume 1 gives the label's
        // colour alone. For a white key at volume 0.5, mix is 0.5625, so each channel is 0.4375 +
        // 0.5625 × label.
        float const mix = 0.875f * parVolume + 0.125f;
        float const base = Music::IsBlackKey(parKey) ? 0.5f : 1.f;
        ColorRGBf const label = Color::HSLtoRGB(Music::GetColorFromLabel(parLabel));
        return ColorRGBf(base * (1.f - mix) + label.r * mix, base * (1.f - mix) + label.g * mix,
                         base * (1.f - mix) + label.b * mix);
    }

    uint8_t KeyAtPosition(BoundingBox const& parBox, float2 const& parPoint)
    {
        if (!parBox.IsPositionInBox(parPoint))
            return NoKey;
        float const whiteWidth = parBox.GetSize()[0] / static_cast<float>(NbWhiteKeys);
        float const height = parBox.GetSize()[1];
        // The negated tests also catch NaN, and they avoid dividing by a zero width or height.
        if (!(whiteWidth > 0.f) || !(height > 0.f))
            return NoKey;

        float const u = (parPoint[0] - parBox.GetPosition()[0]) / whiteWidth;
        // The right edge gives index 52, past the last white key: it is key 87's.
        unsigned whiteIndex = static_cast<unsigned>(u);
        if (whiteIndex >= NbWhiteKeys)
            whiteIndex = NbWhiteKeys - 1;
        uint8_t const key = Music::GetKeyFromWhitePos(static_cast<uint8_t>(whiteIndex));
        // f is the point's fraction across its white key's column, and v is its fraction of the
        // height from the box's y position, the side where the black keys start.
        float const f = u - static_cast<float>(whiteIndex);
        float const v = (parPoint[1] - parBox.GetPosition()[1]) / height;

        // The checks mirror the notches: the right third and the left third of a white column,
        // both within the top 2/3. Equality goes to the black key. For whiteWidth 10 and x = 8, f
        // is 0.8, so the key to the right is returned if it is black and v ≤ 2/3. The bounds
        // checks keep key ± 1 within 0 to 87.
        if (key < NbKeys - 1 && IsBlack(key + 1u) && f >= TwoThirds && v <= TwoThirds)
            return static_cast<uint8_t>(key + 1);
        if (key > 0 && IsBlack(key - 1u) && f <= OneThird && v <= TwoThirds)
            return static_cast<uint8_t>(key - 1);
        return key;
    }
} // namespace PianoKeyboard
} // namespace Global
