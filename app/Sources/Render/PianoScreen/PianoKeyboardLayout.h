// The drawn 88-key keyboard as numbers, without OpenGL: each key's rectangle
// and notches for a box, the order the keys are drawn in, the colour of a
// pressed key, and the key under a point.
//
// Key ids run from 0 (the lowest A) to 87; 52 keys are white. NoKey (255)
// stands for no key wherever a key id is optional.
#pragma once

#include "app/Sources/Music/Music.h"
#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/ColorHelper.h"

#include <array>
#include <cstdint>

namespace Global
{
namespace PianoKeyboard
{
    constexpr unsigned NbKeys = 88;
    constexpr unsigned NbWhiteKeys = 52;
    constexpr unsigned NbBlackKeys = 36;
    constexpr uint8_t NoKey = 255;

    // Per key, in key order: (x, y, width, height) of its rectangle, and its
    // notches (x offset where the left notch ends, left depth, x offset where
    // the right notch begins, right depth), offsets from the key's left edge.
    // Units are the box's (window pixels for the keyboard view).
    struct KeyGeometry
    {
        std::array<float, NbKeys * 4> positions;
        std::array<float, NbKeys * 4> notches;
    };

    // White keys fill the box's width; a black key is 2/3 of a white key wide
    // and 2/3 of the box high and straddles the boundary of its neighbours.
    void ComputeKeyGeometry(BoundingBox const& parBox, KeyGeometry& parout);

    // The 52 white key ids ascending, then the 36 black ones: drawn in this
    // order, black keys come over the white ones.
    std::array<uint32_t, NbKeys> const& DrawOrder();

    // Pressed colour of a key: its pressed base (white, or mid grey for a
    // black key) mixed with the label's colour by 0.875 x volume + 0.125.
    ColorRGBf PressedColor(uint8_t parKey, float parVolume, Music::NoteLabel::Type parLabel);

    // Key under parPoint for a keyboard drawn in parBox (same units), NoKey
    // outside the box (edges belong to it). Never above 87: the right edge
    // belongs to key 87.
    uint8_t KeyAtPosition(BoundingBox const& parBox, float2 const& parPoint);
} // namespace PianoKeyboard
} // namespace Global
