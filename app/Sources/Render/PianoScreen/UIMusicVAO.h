// The vertex arrays of the music view: the notes of a whole piece (array 0)
// and its beat stripes with a bar line every 4 beats (array 1), each
// rectangle one line of two vertices, computed once in window pixels.
//
// Vertex format, per rectangle: "position" (location 0, 2 floats) is the
// top-left corner (y down), then the size; "color" (location 1, 4 floats) is
// the fill colour, then the edge colour. The "music" program of the
// "clavina" folder turns each line into a filled rectangle.
//
// The arrays are rebuilt only by UpdateIFN, and only after something that
// shapes them changed (piece, visible time, box, new OpenGL context). Render
// thread only.
#pragma once

#include "app/Sources/Music/Music.h"
#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/VAO.h"

#include <cstdint>
#include <vector>

namespace Global
{
class UIMusicVAO : public VAO, public virtual SmartPointer
{
public:
    // What one rebuild writes into one vertex array.
    struct Lines
    {
        std::vector<float> FPositions; // 4 floats per rectangle
        std::vector<float> FColors;    // 8 floats per rectangle
        std::vector<uint32_t> FIndices;

        void Reserve(std::size_t parRectangles);
        void Add(float parX, float parY, float parWidth, float parHeight, float const (&parFill)[4],
                 float const (&parEdge)[4]);
    };

    // parSecondsVisible: the time the box's height shows.
    UIMusicVAO(unsigned int parProgramId, BoundingBox const& parPixelBox, float parSecondsVisible);
    ~UIMusicVAO() override;

    // Stripes and bar lines first, notes on top.
    void Render() const override;
    // Rebuilds both arrays when something changed since the last rebuild.
    void UpdateIFN();

    void SetMusic(std::vector<Music::PlayerState> const& parStates);
    void SetNbVerticalNotesInSec(float parSeconds);
    // Taken into account at the next rebuild that something else asks for.
    void SetMusicDuration(float parSeconds);
    void SetTempo(unsigned char parBeatsPerMinute);
    // In window pixels. The same box again changes nothing.
    void SetBBox(BoundingBox const& parPixelBox);

    uint32_t GetNotesIndexNb() const { return FNotesIndexNb; }
    uint32_t GetBeatsIndexNb() const { return FBeatsIndexNb; }
    bool NeedsUpdate() const { return FNeedUpdate; }
    // Number of rebuilds since construction.
    unsigned int GetRebuildCount() const { return FRebuildCount; }

    // The vertex data of the two arrays, without any OpenGL call.
    static void BuildNotes(std::vector<Music::PlayerState> const& parStates, BoundingBox const& parPixelBox,
                           float parSecondsVisible, Lines& parout);
    static void BuildBeats(float parMusicDuration, unsigned char parTempo, BoundingBox const& parPixelBox,
                           float parSecondsVisible, Lines& parout);

protected:
    void VirtualInitVAO() override;

private:
    struct Buffers
    {
        unsigned int FElements = 0;
        unsigned int FPositions = 0;
        unsigned int FColors = 0;
    };

    void Upload(unsigned int parArray, Buffers const& parBuffers, Lines const& parLines) const;

    uint32_t FNotesIndexNb;
    uint32_t FBeatsIndexNb;
    BoundingBox FPixelBox;
    std::vector<Music::PlayerState> FMusic;
    float FNbVerticalNotesInSec;
    float FMusicDuration;
    unsigned char FTempo;
    bool FNeedUpdate;
    unsigned int FRebuildCount;
    Buffers FNotesBuffers;
    Buffers FBeatsBuffers;
    // Kept between rebuilds so that a zoom step allocates nothing.
    Lines FNotesLines;
    Lines FBeatsLines;
};
} // namespace Global
