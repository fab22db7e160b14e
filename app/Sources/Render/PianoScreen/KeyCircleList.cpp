// The key circles' arrays and list.
#include "app/Sources/Render/PianoScreen/KeyCircleList.h"

#include "app/Sources/Music/MusicHelper.h"
#include "utility/Sources/Assert.h"

namespace Global
{
namespace UI
{
    // A circle's index is its place in the arrays. It matches its index in KeyCircleList's
    // FNoteList only while both are appended and removed together.
    void CircleArrays::AddNote(float2 const& parPosition, ColorRGBAf const& parColor, uint64_t parTimeStart,
                               float parSize)
    {
        FPositions.insert(FPositions.end(), {parPosition[0], parPosition[1]});
        FColors.insert(FColors.end(), {parColor.r, parColor.g, parColor.b, parColor.a});
        // A stop time of 0 means the key is still held, as in NoteInfos.
        FTimes.insert(FTimes.end(), {static_cast<float>(parTimeStart), 0.f});
        FSizes.push_back(parSize);
        // Every array changes length, so all four buffers must be uploaded again.
        FNeedUpdateAll = true;
    }

    void CircleArrays::StopNote(uint32_t parID, uint64_t parTime)
    {
        // Each circle has two time floats (start, stop), so the stop time of circle parID is
        // FTimes[parID * 2 + 1]; circle 3 uses FTimes[7].
        if (!ASSERT_FATAL(parID * 2 + 1 < FTimes.size()))
            return;
        // A circle is expected to be stopped only once.
        ASSERT_ERROR(FTimes[parID * 2 + 1] == 0.f);
        FTimes[parID * 2 + 1] = static_cast<float>(parTime);
        // The lengths are unchanged, so only the time buffer needs uploading.
        FNeedUpdateTime = true;
    }

    void CircleArrays::RemoveNote(uint32_t parID)
    {
        if (!ASSERT_FATAL(parID < GetCount()))
            return;
        // Removes elements parID*width to parID*width+width-1 from an array. For circle 2, FColors
        // loses elements 8 to 11, and later circles move down one index in every array.
        auto erase = [parID](std::vector<float>& parArray, unsigned parWidth) {
            auto const first = parArray.begin() + static_cast<std::ptrdiff_t>(parID * parWidth);
            parArray.erase(first, first + parWidth);
        };
        erase(FPositions, 2);
        erase(FColors, 4);
        erase(FTimes, 2);
        erase(FSizes, 1);
        FNeedUpdateAll = true;
    }

    KeyCircleList::KeyCircleList(CircleArrays* parArrays, uint32_t parMaxCircleNb)
        : FArrays(parArrays)
        , FMaxCircleNb(parMaxCircleNb)
    {
    }

    void KeyCircleList::PlayNote(uint8_t parKey, float parVolume, Music::NoteLabel::Type parLabel, uint64_t parNow)
    {
        ASSERT_ERROR(FPianoBBox.GetSize() != float2(0.f, 0.f));
        // The box holds 52 white keys; a box 2080 units wide gives 40 units per white key.
        float const whiteWidth = FPianoBBox.GetSize()[0] / 52.f;
        float const whiteIndex = static_cast<float>(Music::GetPosInWhiteKey(parKey));
        // A white key's circle sits at its centre, half a width past the index. A black key's
        // circle sits one full width past it: with index 10 and width 40, that is x+420 for white
        // and x+440 for black.
        float const offset = Music::IsBlackKey(parKey) ? whiteWidth : whiteWidth / 2.f;
        float2 const position(FPianoBBox.GetPosition()[0] + whiteIndex * whiteWidth + offset,
                              FPianoBBox.GetPosition()[1]);
        // The volume becomes the circle's alpha.
        ColorRGBAf const color(Color::HSLtoRGB(Music::GetColorFromLabel(parLabel)), parVolume);

        // The circle's size is half a white key's width.
        FArrays->AddNote(position, color, parNow, whiteWidth / 2.f);
        // Appended right after the arrays, so that index i names the same circle in both.
        FNoteList.push_back(NoteInfos{parKey, parNow, 0});
    }

    bool KeyCircleList::StopNote(uint8_t parKey, uint64_t parNow)
    {
        // Scanning from index 0 finds the key's oldest held circle first.
        for (uint32_t i = 0; i < FNoteList.size(); ++i)
        {
            if (FNoteList[i].key == parKey && FNoteList[i].timeStop == 0)
            {
                FNoteList[i].timeStop = parNow;
                // i serves as the array ID because the list and the arrays stay aligned.
                FArrays->StopNote(i, parNow);
                return true;
            }
        }
        // With a limit the circle may have been dropped already; without
        // one, every release must find its circle.
        ASSERT_ERROR(FMaxCircleNb != 0);
        return false;
    }

    void KeyCircleList::Clean(uint64_t parNow)
    {
        // Index 0 is the oldest circle; a limit of 0 skips this loop.
        while (FMaxCircleNb != 0 && FNoteList.size() > FMaxCircleNb)
            Remove(0);

        uint64_t const time = parNow;
        // i advances only when nothing is removed, because Remove shifts the next circle into
        // index i.
        for (uint32_t i = 0; i < FNoteList.size();)
        {
            if (FNoteList[i].timeStop == 0)
            {
                ++i;
                continue;
            }
            // A clock set back makes the difference wrap: the circle goes.
            ASSERT_ERROR(time >= FNoteList[i].timeStop);
            // A circle released at 1000000 survives at 6000000 (exactly Lifetime) and is removed
            // at 6000001.
            if (time - FNoteList[i].timeStop > Lifetime)
                Remove(i);
            else
                ++i;
        }
    }

    void KeyCircleList::Remove(uint32_t parIndex)
    {
        // Both removals use the same index, which keeps the list and the arrays aligned.
        FNoteList.erase(FNoteList.begin() + parIndex);
        FArrays->RemoveNote(parIndex);
    }
} // namespace UI
} // namespace Global
