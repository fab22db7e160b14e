// The piano panel's numbers, without a window: key rectangles and notches,
// draw order, the key under a point, pressed colours, the glow's ring of
// slots and box, the key circles' list and arrays, and the pedal's stack.
#include "Reports.h"

#include "app/Sources/Music/MusicHelper.h"
#include "app/Sources/Render/PianoScreen/GlowNoteRing.h"
#include "app/Sources/Render/PianoScreen/KeyCircleList.h"
#include "app/Sources/Render/PianoScreen/MusicBackgroundComponent.h"
#include "app/Sources/Render/PianoScreen/PianoKeyboardLayout.h"
#include "app/Sources/Render/PianoScreen/SustainPedal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace Global;
using PianoScreenTest::Report;
using PianoScreenTest::ReportsOf;

namespace
{
constexpr auto UserLabel = static_cast<Music::NoteLabel::Type>(0);
constexpr auto MelodyLabel = static_cast<Music::NoteLabel::Type>(1);

// ---- key geometry ------------------------------------------------------------

TEST(PianoKeyGeometry, KeysAndNotchesAtTheEdgesOfA1188By100PixelBox)
{
    // The 52 white keys share the 1188-pixel width, so each white key is w = 1188 / 52 ≈ 22.85
    // pixels wide. Black keys are two thirds as wide and two thirds as tall, here about 66.67 of
    // the 100 pixels.
    float const x0 = 16.f, y0 = 40.f, h = 100.f;
    float const w = 1188.f / 52.f;
    float const third = w / 3.f, twoThirds = (w + w) / 3.f, blackHeight = (2.f * h) / 3.f;
    // ComputeKeyGeometry fills four floats per key in both arrays. Positions are x, y, width and
    // height. Notches hold a left pair (w / 3 and the black height) where a black key lies below
    // the white key, and a right pair (2w / 3 and the black height) where one lies above. Black
    // keys and unneighboured sides hold zeros.
    PianoKeyboard::KeyGeometry geometry;
    PianoKeyboard::ComputeKeyGeometry(BoundingBox(float2(x0, y0), float2(1188.f, h)), geometry);

    struct Case
    {
        unsigned key;
        float position[4];
        float notches[4];
    };
    // Key 0 has a black key only above it, keys 2 and 86 only below, and key 87 none at all. Key 1
    // starts two thirds into key 0 and so straddles the boundary at x0 + w.
    Case const cases[] = {
        {0, {x0, y0, w, h}, {0.f, 0.f, twoThirds, blackHeight}},
        {1, {x0 + twoThirds, y0, twoThirds, blackHeight}, {0.f, 0.f, 0.f, 0.f}},
        {2, {x0 + w, y0, w, h}, {third, blackHeight, 0.f, 0.f}},
        {86, {x0 + 50.f * w, y0, w, h}, {third, blackHeight, 0.f, 0.f}},
        {87, {x0 + 51.f * w, y0, w, h}, {0.f, 0.f, 0.f, 0.f}},
    };
    for (Case const& c : cases)
    {
        for (unsigned i = 0; i < 4; ++i)
        {
            // The running x adds 88 rounded steps: allow a few thousandths of a pixel.
            EXPECT_NEAR(geometry.positions[c.key * 4 + i], c.position[i], 2e-3f) << "key " << c.key << " [" << i << "]";
            // Notches are compared exactly because they come from w alone, not from the running
            // sum of x positions.
            EXPECT_FLOAT_EQ(geometry.notches[c.key * 4 + i], c.notches[i]) << "key " << c.key << " [" << i << "]";
        }
    }
    // The last key ends on the box's right edge.
    EXPECT_NEAR(geometry.positions[87 * 4] + geometry.positions[87 * 4 + 2], x0 + 1188.f, 2e-3f);
}

TEST(PianoKeyGeometry, EveryBlackKeyStraddlesItsWhiteNeighbours)
{
    PianoKeyboard::KeyGeometry geometry;
    // 520 / 52 makes white keys exactly 10 pixels wide, so a black key is 20/3 wide and 60 of the
    // 90 pixels tall.
    PianoKeyboard::ComputeKeyGeometry(BoundingBox(float2(0.f, 0.f), float2(520.f, 90.f)), geometry);
    // Keys 0 and 87 are white, so the loop reaches every black key, and each one checked has white
    // keys on both sides.
    for (unsigned key = 1; key < 87; ++key)
    {
        if (!Music::IsBlackKey(static_cast<uint8_t>(key)))
            continue;
        float const* black = &geometry.positions[key * 4];
        float const* below = &geometry.positions[(key - 1) * 4];
        float const* above = &geometry.positions[(key + 1) * 4];
        // A black key reaches w / 3 = 10/3 over each neighbour. It starts 10/3 before the lower
        // white key's right edge and ends 10/3 past the upper white key's left edge, which matches
        // the notch values checked below.
        EXPECT_NEAR(black[0], below[0] + below[2] - 10.f / 3.f, 1e-3f) << key;
        EXPECT_NEAR(black[0] + black[2], above[0] + 10.f / 3.f, 1e-3f) << key;
        EXPECT_FLOAT_EQ(black[3], 60.f) << key;
        EXPECT_FLOAT_EQ(geometry.notches[(key - 1) * 4 + 2], 20.f / 3.f) << key;
        EXPECT_FLOAT_EQ(geometry.notches[(key + 1) * 4], 10.f / 3.f) << key;
    }
}

TEST(PianoKeyGeometry, DrawOrderIsTheWhiteKeysThenTheBlackKeys)
{
    // Whites ascending then blacks ascending puts every black key after both white keys it
    // overlaps. So order[0] is key 0, order[51] is key 87 (the last white), order[52] is key 1
    // (the first black) and order[87] is key 85 (the last black).
    std::array<uint32_t, 88> const& order = PianoKeyboard::DrawOrder();
    std::vector<uint32_t> white, black;
    for (uint32_t key = 0; key < 88; ++key)
        (Music::IsBlackKey(static_cast<uint8_t>(key)) ? black : white).push_back(key);
    ASSERT_EQ(white.size(), 52u);
    std::vector<uint32_t> expected = white;
    expected.insert(expected.end(), black.begin(), black.end());
    EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.end()), expected);
    EXPECT_EQ(order[0], 0u);
    EXPECT_EQ(order[51], 87u);
    EXPECT_EQ(order[52], 1u);
    EXPECT_EQ(order[87], 85u);
}

// ---- key under a point ---------------------------------------------------------

TEST(PianoKeyHitTest, PointsInsideOnTheEdgesAndOutside)
{
    BoundingBox const box(float2(100.f, 50.f), float2(1900.f, 160.f));
    float const w = 1900.f / 52.f;
    // Maps a white-key index plus a fraction across that key, and a fraction of the height
    // measured down from the top, to a point in the box.
    auto at = [&](float parWhite, float parFraction, float parHeight) {
        return float2(100.f + (parWhite + parFraction) * w, 50.f + parHeight * 160.f);
    };
    struct Case
    {
        char const* what;
        float2 point;
        uint8_t key;
    };
    // A point in the upper two thirds of a white key's right third belongs to the black key above
    // it, and one in its left third to the black key below. In the lower third, or where no black
    // key neighbours, the point is the white key. Both box edges count as inside. Points a
    // hundredth outside, and a NaN coordinate, give NoKey.
    Case const cases[] = {
        {"70% of key 0, upper part", at(0, 0.7f, 0.3f), 1},
        {"70% of key 0, lower third", at(0, 0.7f, 0.8f), 0},
        {"20% of key 2, upper part", at(1, 0.2f, 0.3f), 1},
        {"20% of key 2, lower third", at(1, 0.2f, 0.9f), 2},
        {"left third of key 0", at(0, 0.1f, 0.1f), 0},
        {"right third of key 87", at(51, 0.9f, 0.1f), 87},
        {"middle of key 3 (C)", at(2, 0.5f, 0.5f), 3},
        {"right third of key 3, upper", at(2, 0.9f, 0.2f), 4},
        {"left edge, top", float2(100.f, 50.f), 0},
        {"right edge, top", float2(2000.f, 50.f), 87},
        {"right edge, bottom", float2(2000.f, 210.f), 87},
        {"left of the box", float2(99.99f, 100.f), PianoKeyboard::NoKey},
        {"right of the box", float2(2000.01f, 100.f), PianoKeyboard::NoKey},
        {"above the box", float2(500.f, 49.99f), PianoKeyboard::NoKey},
        {"below the box", float2(500.f, 210.01f), PianoKeyboard::NoKey},
        {"not a number", float2(NAN, 100.f), PianoKeyboard::NoKey},
    };
    for (Case const& c : cases)
        EXPECT_EQ(int(PianoKeyboard::KeyAtPosition(box, c.point)), int(c.key)) << c.what;
}

TEST(PianoKeyHitTest, ThresholdsCountEquality)
{
    // One unit per white key and 3 units high: u and v come out exact.
    BoundingBox const box(float2(0.f, 0.f), float2(52.f, 3.f));
    // Because the box is 52 by 3, x is the white-key index plus the fraction across, and y / 3 is
    // the fraction down.
    float const twoThirds = 2.f / 3.f;
    float const justOver = std::nextafter(twoThirds, 1.f);
    float const justUnder = std::nextafter(twoThirds, 0.f);
    float const v = 2.f; // v = 2 / 3 exactly
    // Exactly 2/3 across and exactly 2/3 down still hits black key 1, so both black-key thresholds
    // include equality. A hair left of 2/3 is key 0, and so is a hair below 2/3 down.
    EXPECT_EQ(PianoKeyboard::KeyAtPosition(box, float2(twoThirds, v)), 1);
    EXPECT_EQ(PianoKeyboard::KeyAtPosition(box, float2(justUnder, v)), 0);
    EXPECT_EQ(PianoKeyboard::KeyAtPosition(box, float2(justOver, std::nextafter(v, 3.f))), 0);
    // The left third: key 2 (white index 1) at f just above and below 1/3.
    EXPECT_EQ(PianoKeyboard::KeyAtPosition(box, float2(1.3333f, 1.f)), 1);
    EXPECT_EQ(PianoKeyboard::KeyAtPosition(box, float2(1.3334f, 1.f)), 2);
}

TEST(PianoKeyHitTest, AnEmptyBoxHasNoKeys)
{
    // A default-built box finds no key even at the origin, rather than giving key 0.
    EXPECT_EQ(PianoKeyboard::KeyAtPosition(BoundingBox(), float2(0.f, 0.f)), PianoKeyboard::NoKey);
}

// ---- pressed colours -------------------------------------------------------------

TEST(PianoPressedColor, MixOfTheKeysBaseAndTheLabelsColour)
{
    struct Case
    {
        uint8_t key;
        float volume;
        Music::NoteLabel::Type label;
        float r, g, b;
    };
    // All cases fit mix = 0.125 + 0.875 × volume and colour = base × (1 − mix) + label × mix, with
    // a white base of (1, 1, 1) and a black base of (0.5, 0.5, 0.5). For key 1 at volume 0.5: mix
    // = 0.5625, so r = 0.5 × 0.4375 + 0.5625 = 25/32 and g = 0.21875 = 7/32.
    Case const cases[] = {
        {0, 0.5f, UserLabel, 1.f, 7.f / 16.f, 7.f / 16.f},                 // mouse note on a white key
        {1, 0.5f, UserLabel, 25.f / 32.f, 7.f / 32.f, 7.f / 32.f},         // and on a black key
        {39, 1.f, UserLabel, 1.f, 0.f, 0.f},                               // full volume: the label's colour
        {39, 0.f, UserLabel, 1.f, 0.875f, 0.875f},                         // silent: mix 0.125
        {42, 0.f, UserLabel, 0.5625f, 0.4375f, 0.4375f},                   // black key, mix 0.125
        {39, 1.f, static_cast<Music::NoteLabel::Type>(2), 0.5f, 0.f, 1.f}, // bass: violet
    };
    for (Case const& c : cases)
    {
        ColorRGBf const color = PianoKeyboard::PressedColor(c.key, c.volume, c.label);
        EXPECT_NEAR(color.r, c.r, 1e-5f) << int(c.key) << " " << c.volume;
        EXPECT_NEAR(color.g, c.g, 1e-5f) << int(c.key) << " " << c.volume;
        EXPECT_NEAR(color.b, c.b, 1e-5f) << int(c.key) << " " << c.volume;
    }
}

// ---- the glow ---------------------------------------------------------------------

struct SlotWrite
{
    // Records one call of the ring's SlotWriter: the slot index and its four floats. The defaulted
    // == lets whole write logs be compared, and operator<< lets gtest print them when a check
    // fails.
    unsigned slot;
    std::array<float, 4> values;
    bool operator==(SlotWrite const&) const = default;
};

std::ostream& operator<<(std::ostream& parOut, SlotWrite const& parWrite)
{
    return parOut << parWrite.slot << ": " << parWrite.values[0] << " " << parWrite.values[1] << " "
                  << parWrite.values[2] << " " << parWrite.values[3];
}

class GlowRingTest : public testing::Test
{
protected:
    // The returned writer captures this and appends to FWrites, so it must not outlive the
    // fixture.
    UI::GlowNoteRing::SlotWriter Recorder()
    {
        return [this](unsigned parSlot, float const(&parValues)[4]) {
            FWrites.push_back({parSlot, {parValues[0], parValues[1], parValues[2], parValues[3]}});
        };
    }

    UI::GlowNoteRing FRing;
    std::vector<SlotWrite> FWrites;
};

TEST_F(GlowRingTest, PlaceValuesGrowWithTheKey)
{
    // The place values fit 10 + 3.5 × key. Key 40 gives 10 + 140 = 150 and key 87 gives 10 + 304.5
    // = 314.5.
    EXPECT_FLOAT_EQ(UI::GlowNoteRing::PlaceOf(0), 10.f);
    EXPECT_FLOAT_EQ(UI::GlowNoteRing::PlaceOf(40), 150.f);
    EXPECT_FLOAT_EQ(UI::GlowNoteRing::PlaceOf(87), 314.5f);
}

TEST_F(GlowRingTest, TheThirtyThirdNoteTakesTheFirstSlotAgain)
{
    // Each play writes its slot as start time, place, volume, and −1 for a note still sounding.
    // The ring has 32 slots, so key 32 lands in slot 0 with place 32 × 3.5 + 10 = 122.
    for (uint8_t key = 0; key < 33; ++key)
        FRing.PlayNote(key, 0.5f, float(key), Recorder());
    ASSERT_EQ(FWrites.size(), 33u);
    EXPECT_EQ(FWrites[0], (SlotWrite{0, {0.f, 10.f, 0.5f, -1.f}}));
    EXPECT_EQ(FWrites[31], (SlotWrite{31, {31.f, 31 * 3.5f + 10.f, 0.5f, -1.f}}));
    EXPECT_EQ(FWrites[32], (SlotWrite{0, {32.f, 32 * 3.5f + 10.f, 0.5f, -1.f}}));
    EXPECT_EQ(FRing.GetNextSlot(), 1);

    // Key 0's slot was overwritten: its note off finds nothing to close.
    FWrites.clear();
    FRing.StopNote(0, 40.f, Recorder());
    EXPECT_TRUE(FWrites.empty());
    // Closing rewrites the slot with the stop time as its fourth value and marks the slot's key as
    // FreeSlot.
    FRing.StopNote(32, 41.f, Recorder());
    EXPECT_EQ(FWrites, (std::vector<SlotWrite>{{0, {32.f, 122.f, 0.5f, 41.f}}}));
    EXPECT_EQ(FRing.GetKey(0), UI::GlowNoteRing::FreeSlot);
}

TEST_F(GlowRingTest, AReStrikeClosesTheOldSlotAndOpensTheNext)
{
    // The second strike of key 40 first closes slot 0, using the new start time 2 as its stop. It
    // then opens slot 1, giving three writes in all.
    FRing.PlayNote(40, 0.25f, 1.f, Recorder());
    FRing.PlayNote(40, 0.75f, 2.f, Recorder());
    EXPECT_EQ(FWrites,
              (std::vector<SlotWrite>{
                  {0, {1.f, 150.f, 0.25f, -1.f}}, {0, {1.f, 150.f, 0.25f, 2.f}}, {1, {2.f, 150.f, 0.75f, -1.f}}}));
    // Freed slots are not reused before the ring comes round to them.
    FWrites.clear();
    FRing.StopNote(40, 3.f, Recorder());
    // Key 41 goes to slot 2, not to a freed slot, and its place is 41 × 3.5 + 10 = 153.5.
    FRing.PlayNote(41, 1.f, 4.f, Recorder());
    EXPECT_EQ(FWrites, (std::vector<SlotWrite>{{1, {2.f, 150.f, 0.75f, 3.f}}, {2, {4.f, 153.5f, 1.f, -1.f}}}));
    // The free mark is nobody's key.
    FWrites.clear();
    // Stopping FreeSlot must match no slot, even though free slots carry that same mark as their
    // key.
    FRing.StopNote(UI::GlowNoteRing::FreeSlot, 5.f, Recorder());
    EXPECT_TRUE(FWrites.empty());
}

TEST(GlowBox, BoxValuesAreDividedByTheUISpaceWidth)
{
    float values[4];
    // BoxValues gives left, top, right and bottom, each divided by the width 2560, the vertical
    // ones included. Here 1440 / 2560 = 9/16, and the second box gives (320, 640, 1600, 800) /
    // 2560. Exact comparison holds because every result is a short binary fraction.
    MusicBackgroundVAO::BoxValues(BoundingBox(float2(0.f, 0.f), float2(2560.f, 1440.f)), values);
    EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{0.f, 0.f, 1.f, 9.f / 16.f}));
    MusicBackgroundVAO::BoxValues(BoundingBox(float2(320.f, 640.f), float2(1280.f, 160.f)), values);
    EXPECT_EQ(std::vector<float>(values, values + 4), (std::vector<float>{0.125f, 0.25f, 0.625f, 0.3125f}));
}

// ---- key circles --------------------------------------------------------------------

class CircleListTest : public testing::Test
{
protected:
    // FArrays is declared before FList, so it is built before the list that keeps its address. The
    // 0 is the circle limit, in contrast to the cap of 2 in the limit test.
    CircleListTest()
        : FList(&FArrays, 0)
    {
        // This is the same 1900-by-160 box as the hit test, moved to (100, 300), so w = 1900 / 52
        // again.
        FList.SetPianoBBox(BoundingBox(float2(100.f, 300.f), float2(1900.f, 160.f)));
    }

    UI::CircleArrays FArrays;
    UI::KeyCircleList FList;
};

TEST_F(CircleListTest, CirclesSitOverTheirKeys)
{
    float const w = 1900.f / 52.f;
    FList.PlayNote(0, 0.5f, UserLabel, 10);
    FList.PlayNote(1, 1.f, MelodyLabel, 20);
    FList.PlayNote(87, 0.25f, UserLabel, 30);

    ASSERT_EQ(FArrays.GetCount(), 3u);
    // Positions hold x and y per circle, and x is the key's centre: w / 2 for key 0, w for black
    // key 1 (which spans 2w/3 to 4w/3), and 51.5 w for key 87.
    std::vector<float> const x = {FArrays.FPositions[0], FArrays.FPositions[2], FArrays.FPositions[4]};
    EXPECT_NEAR(x[0], 100.f + w / 2.f, 1e-3f);
    EXPECT_NEAR(x[1], 100.f + w, 1e-3f);
    EXPECT_NEAR(x[2], 100.f + 51.5f * w, 1e-3f);
    for (unsigned i = 0; i < 3; ++i)
    {
        // Every circle sits on the box's top edge with size w / 2, whether its key is white or
        // black.
        EXPECT_FLOAT_EQ(FArrays.FPositions[i * 2 + 1], 300.f);
        EXPECT_FLOAT_EQ(FArrays.FSizes[i], w / 2.f);
    }
    // The first circle's colour is label 0's red, with the volume 0.5 as alpha.
    EXPECT_EQ(std::vector<float>(FArrays.FColors.begin(), FArrays.FColors.begin() + 4),
              (std::vector<float>{1.f, 0.f, 0.f, 0.5f}));
    // FTimes holds a start and a stop per circle, with 0 as the stop of a circle whose key is
    // still held.
    EXPECT_EQ(FArrays.FTimes, (std::vector<float>{10.f, 0.f, 20.f, 0.f, 30.f, 0.f}));
    ASSERT_EQ(FList.GetNoteList().size(), 3u);
    EXPECT_EQ(FList.GetNoteList()[1].key, 1);
    EXPECT_EQ(FList.GetNoteList()[1].timeStart, 20u);
    EXPECT_TRUE(FArrays.FNeedUpdateAll);
}

TEST_F(CircleListTest, ACircleGoesOnlyMoreThanFiveSecondsAfterItsRelease)
{
    FList.PlayNote(40, 1.f, UserLabel, 100);
    FList.PlayNote(41, 1.f, UserLabel, 200);
    FArrays.FNeedUpdateAll = false;
    // A release changes only that circle's stop time, so it flags FNeedUpdateTime without asking
    // for a full update.
    EXPECT_TRUE(FList.StopNote(40, 1000));
    EXPECT_FALSE(FArrays.FNeedUpdateAll);
    EXPECT_TRUE(FArrays.FNeedUpdateTime);
    EXPECT_FLOAT_EQ(FArrays.FTimes[1], 1000.f);

    // 5,000,000 time units make the five seconds of the test's name. A gap of exactly that after
    // the stop keeps the circle, and one unit more removes it.
    FList.Clean(1000 + 5000000);
    EXPECT_EQ(FList.GetNoteList().size(), 2u);
    // Removal compacts the arrays: circle 41's start 200 moves to the front and a full update is
    // flagged.
    FList.Clean(1000 + 5000001);
    ASSERT_EQ(FList.GetNoteList().size(), 1u);
    EXPECT_EQ(FList.GetNoteList()[0].key, 41);
    EXPECT_EQ(FArrays.FTimes, (std::vector<float>{200.f, 0.f}));
    EXPECT_TRUE(FArrays.FNeedUpdateAll);

    // A held circle stays however old it is.
    FList.Clean(1000000000);
    EXPECT_EQ(FList.GetNoteList().size(), 1u);
}

TEST_F(CircleListTest, AKeyStruckTwiceReleasesItsOlderCircleFirst)
{
    FList.PlayNote(40, 1.f, UserLabel, 100);
    FList.PlayNote(40, 1.f, UserLabel, 200);
    FList.StopNote(40, 300);
    // The release goes to the oldest circle of the key that still has no stop time, here the one
    // started at 100.
    EXPECT_EQ(FList.GetNoteList()[0].timeStop, 300u);
    EXPECT_EQ(FList.GetNoteList()[1].timeStop, 0u);
    FList.StopNote(40, 400);
    EXPECT_EQ(FList.GetNoteList()[1].timeStop, 400u);
}

TEST_F(CircleListTest, ALimitKeepsTheNewestCircles)
{
    UI::CircleArrays arrays;
    UI::KeyCircleList list(&arrays, 2);
    list.SetPianoBBox(BoundingBox(float2(0.f, 0.f), float2(520.f, 100.f)));
    // Start times equal the keys, 10 to 13, and no circle is released.
    for (uint8_t key = 10; key < 14; ++key)
        list.PlayNote(key, 1.f, UserLabel, key);
    // With the cap of 2, Clean drops the oldest circles even though their keys are still held.
    list.Clean(20);
    ASSERT_EQ(list.GetNoteList().size(), 2u);
    EXPECT_EQ(list.GetNoteList()[0].key, 12);
    EXPECT_EQ(list.GetNoteList()[1].key, 13);
    EXPECT_EQ(arrays.GetCount(), 2u);
    // With a limit, a release that finds no circle is no fault.
    std::vector<Report> const reports = ReportsOf([&] { EXPECT_FALSE(list.StopNote(10, 30)); });
    EXPECT_TRUE(reports.empty());
}

TEST_F(CircleListTest, FaultsAreReportedAndLeaveTheArraysWhole)
{
    // Without a limit, a release that finds no circle is reported as an Error naming the failed
    // condition, and StopNote returns false.
    std::vector<Report> reports = ReportsOf([&] { EXPECT_FALSE(FList.StopNote(40, 10)); });
    EXPECT_EQ(reports, (std::vector<Report>{{"Error", "FMaxCircleNb != 0", ""}}));

    UI::CircleArrays arrays;
    UI::KeyCircleList unplaced(&arrays, 0);
    // A list whose box was never set still reports, then stores a zero position and size, so each
    // array keeps one entry per circle.
    reports = ReportsOf([&] { unplaced.PlayNote(5, 1.f, UserLabel, 10); });
    EXPECT_EQ(reports, (std::vector<Report>{{"Error", "FPianoBBox.GetSize() != float2(0.f, 0.f)", ""}}));
    EXPECT_EQ(arrays.FPositions, (std::vector<float>{0.f, 0.f}));
    EXPECT_EQ(arrays.FSizes, (std::vector<float>{0.f}));

    // The clock went back: reported, and the circle goes at once.
    unplaced.StopNote(5, 500);
    reports = ReportsOf([&] { unplaced.Clean(400); });
    EXPECT_EQ(reports, (std::vector<Report>{{"Error", "time >= FNoteList[i].timeStop", ""}}));
    // The removal leaves the arrays empty, so AddNote below makes circle 0.
    EXPECT_TRUE(unplaced.GetNoteList().empty());

    // Stop indices beyond the circles write nothing; a second stop overwrites.
    arrays.AddNote(float2(1.f, 2.f), ColorRGBAf(), 7, 1.f);
    reports = ReportsOf([&] {
        // Index 1 is past the only circle, so this stop is the Fatal report and writes nothing.
        arrays.StopNote(1, 9);
        arrays.StopNote(0, 9);
        arrays.StopNote(0, 11);
    });
    // The repeated stop on circle 0 gives only an Error, and its value 11 replaces 9.
    EXPECT_EQ(reports, (std::vector<Report>{{"Fatal", "parID * 2 + 1 < FTimes.size()", ""},
                                            {"Error", "FTimes[parID * 2 + 1] == 0.f", ""}}));
    EXPECT_EQ(arrays.FTimes, (std::vector<float>{7.f, 11.f}));
}

// ---- the pedal -----------------------------------------------------------------------

TEST(SustainPedalTest, NoteOffsHeldUnderThePedalComeBackLastHeldFirst)
{
    // Held note-offs form a stack, so lifting the pedal calls release for them newest first: 43,
    // then 45, then 40.
    UI::SustainPedal pedal;
    std::vector<int> released;
    auto release = [&](uint8_t parKey) { released.push_back(parKey); };

    EXPECT_FALSE(pedal.HoldNoteOff(30)); // pedal up: released at once by the caller
    pedal.SetSustain(true, release);
    // With the pedal down, each note-off is kept and HoldNoteOff returns true, so the caller must
    // not release the key itself.
    for (uint8_t key : {40, 45, 43})
        EXPECT_TRUE(pedal.HoldNoteOff(key));
    pedal.SetSustain(true, release); // down again: nothing released
    EXPECT_TRUE(released.empty());
    pedal.SetSustain(false, release);
    EXPECT_EQ(released, (std::vector<int>{43, 45, 40}));
    EXPECT_FALSE(pedal.IsDown());

    // The same key twice is released twice; lifting a lifted pedal releases nothing.
    released.clear();
    pedal.SetSustain(true, release);
    // Each note-off is kept as its own entry even for the same key, so the first lift releases 50
    // twice and the second finds the stack empty.
    pedal.HoldNoteOff(50);
    pedal.HoldNoteOff(50);
    pedal.SetSustain(false, release);
    pedal.SetSustain(false, release);
    EXPECT_EQ(released, (std::vector<int>{50, 50}));
    EXPECT_EQ(pedal.GetHeldCount(), 0u);
}
} // namespace
