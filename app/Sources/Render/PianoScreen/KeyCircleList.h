// The key circles as data, without OpenGL: the flat float arrays that feed
// the circles' vertex buffers (CircleArrays), and the list of circles that
// starts, releases and drops them (KeyCircleList). Times are microseconds
// of a clock the caller reads, so that tests can set it.
#pragma once

#include "app/Sources/Music/Music.h"
#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/ColorHelper.h"

#include <cstdint>
#include <vector>

namespace Global
{
namespace UI
{
    // One circle of the list.
    struct NoteInfos
    {
        uint8_t key;
        uint64_t timeStart; // when the key was struck
        uint64_t timeStop;  // when it was released; 0 while held
    };

    // Parallel arrays, one entry per circle in list order: position (2
    // floats, UI units), colour (4), start and stop times (2, stop 0 while
    // held) and size (1, UI units). The flags say what the next upload needs.
    struct CircleArrays
    {
        std::vector<float> FPositions;
        std::vector<float> FColors;
        std::vector<float> FTimes;
        std::vector<float> FSizes;
        bool FNeedUpdateAll = false;
        bool FNeedUpdateTime = false;

        unsigned GetCount() const { return static_cast<unsigned>(FSizes.size()); }
        void AddNote(float2 const& parPosition, ColorRGBAf const& parColor, uint64_t parTimeStart, float parSize);
        // A stop index beyond the circles is reported and nothing is written.
        void StopNote(uint32_t parID, uint64_t parTime);
        void RemoveNote(uint32_t parID);
    };

    class KeyCircleList
    {
    public:
        // Circles dropped this long after their release (microseconds).
        static constexpr uint64_t Lifetime = 5000000;

        // parMaxCircleNb 0: no limit. parArrays must outlive the list.
        KeyCircleList(CircleArrays* parArrays, uint32_t parMaxCircleNb);

        // Circles are placed from this box (the keyboard's, UI units).
        void SetPianoBBox(BoundingBox const& parBox) { FPianoBBox = parBox; }
        BoundingBox const& GetPianoBBox() const { return FPianoBBox; }

        void PlayNote(uint8_t parKey, float parVolume, Music::NoteLabel::Type parLabel, uint64_t parNow);
        // Releases the key's oldest held circle. False when none was found.
        bool StopNote(uint8_t parKey, uint64_t parNow);
        // Drops the oldest circles beyond the limit, then every circle
        // released more than Lifetime ago.
        void Clean(uint64_t parNow);

        std::vector<NoteInfos> const& GetNoteList() const { return FNoteList; }
        uint32_t GetMaxCircleNb() const { return FMaxCircleNb; }

    private:
        void Remove(uint32_t parIndex);

        CircleArrays* FArrays;
        std::vector<NoteInfos> FNoteList;
        uint32_t FMaxCircleNb;
        BoundingBox FPianoBBox;
    };
} // namespace UI
} // namespace Global
