// Row decoder: unfiltering, Adam7 scatter and the decoding of a whole image.
#include "graphics/Sources/Parser/PNGParser/image_data.h"

#include <cstdlib> // for abs
#include <cstring> // for memcpy

#include "utility/Sources/NewOverload.h"

namespace Global::PNG
{

namespace
{

    // ---------------------------------------------------------------- unfiltering

    inline unsigned char predictPaeth(unsigned parLeft, unsigned parUp, unsigned parUpLeft)
    {
        // Estimate p = left + up - upleft, then pick the neighbour nearest to it, ties going to
        // left, then up. Left 10, up 20 and upleft 15 give p 15 and distances 5, 5, 0, so 15 is
        // chosen.
        int const p = int(parLeft) + int(parUp) - int(parUpLeft);
        int const pa = std::abs(p - int(parLeft));
        int const pb = std::abs(p - int(parUp));
        int const pc = std::abs(p - int(parUpLeft));
        unsigned const upOrUpLeft = pb <= pc ? parUp : parUpLeft;
        return (unsigned char)(pa <= pb && pa <= pc ? parLeft : upOrUpLeft);
    }

    // BPP 0 stands for any other bytes-per-pixel value, given at run time.
    template <unsigned BPP>
    struct Filters
    {
        static void sub(unsigned char* parRow, unsigned parLength, unsigned parBpp)
        {
            unsigned const bpp = BPP ? BPP : parBpp;
            // The first bpp bytes have no left neighbour (taken as 0) and stay as they are. Bytes
            // are updated left to right so each adds an already unfiltered byte: with bpp 3, byte
            // 3 adds the final byte 0.
            for (unsigned i = bpp; i < parLength; ++i)
            {
                parRow[i] = (unsigned char)(parRow[i] + parRow[i - bpp]);
            }
        }
        static void average(unsigned char* parRow, unsigned char const* parPrevious, unsigned parLength,
                            unsigned parBpp)
        {
            unsigned const bpp = BPP ? BPP : parBpp;
            // With no previous row, up counts as 0, so the prediction is half the left byte and
            // the first bpp bytes keep their value.
            if (parPrevious == nullptr)
            {
                for (unsigned i = bpp; i < parLength; ++i)
                {
                    parRow[i] = (unsigned char)(parRow[i] + (parRow[i - bpp] >> 1));
                }
                return;
            }
            // In the first pixel, left counts as 0, leaving half the byte above.
            for (unsigned i = 0; i < bpp && i < parLength; ++i)
            {
                parRow[i] = (unsigned char)(parRow[i] + (parPrevious[i] >> 1));
            }
            for (unsigned i = bpp; i < parLength; ++i)
            {
                // The sum is taken in unsigned so it does not wrap at 8 bits: left 200 and up 100
                // average to 150.
                parRow[i] = (unsigned char)(parRow[i] + ((unsigned(parRow[i - bpp]) + parPrevious[i]) >> 1));
            }
        }
        static void paeth(unsigned char* parRow, unsigned char const* parPrevious, unsigned parLength, unsigned parBpp)
        {
            unsigned const bpp = BPP ? BPP : parBpp;
            // Called only with a previous row. In the first pixel left and upper-left count as 0,
            // so the predictor always picks the byte above, and that byte is added directly.
            for (unsigned i = 0; i < bpp && i < parLength; ++i)
            {
                parRow[i] = (unsigned char)(parRow[i] + parPrevious[i]);
            }
            for (unsigned i = bpp; i < parLength; ++i)
            {
                parRow[i] =
                    (unsigned char)(parRow[i] + predictPaeth(parRow[i - bpp], parPrevious[i], parPrevious[i - bpp]));
            }
        }
    };

    enum class Filter
    {
        Sub,
        Average,
        Paeth
    };

    // Picks the filter at compile time; BPP passes through so the pixel stride in the loop is a
    // constant.
    template <Filter F, unsigned BPP>
    void runFilter(unsigned char* parRow, unsigned char const* parPrevious, unsigned parLength, unsigned parBpp)
    {
        if constexpr (F == Filter::Sub)
        {
            Filters<BPP>::sub(parRow, parLength, parBpp);
        }
        else if constexpr (F == Filter::Average)
        {
            Filters<BPP>::average(parRow, parPrevious, parLength, parBpp);
        }
        else
        {
            Filters<BPP>::paeth(parRow, parPrevious, parLength, parBpp);
        }
    }

    // Picks the instance made for the row's bytes per pixel.
    template <Filter F>
    void dispatchFilter(unsigned char* parRow, unsigned char const* parPrevious, unsigned char parBpp,
                        unsigned parColumns)
    {
        // Row length in bytes: 10 columns at 3 bytes per pixel give 30.
        unsigned const length = parColumns * unsigned(parBpp);
        // Byte counts 1, 2, 3, 4, 6 and 8 get their own instance with a constant stride; any other
        // count takes the run-time one.
        switch (parBpp)
        {
        case 1:
            return runFilter<F, 1>(parRow, parPrevious, length, 1);
        case 2:
            return runFilter<F, 2>(parRow, parPrevious, length, 2);
        case 3:
            return runFilter<F, 3>(parRow, parPrevious, length, 3);
        case 4:
            return runFilter<F, 4>(parRow, parPrevious, length, 4);
        case 6:
            return runFilter<F, 6>(parRow, parPrevious, length, 6);
        case 8:
            return runFilter<F, 8>(parRow, parPrevious, length, 8);
        default:
            return runFilter<F, 0>(parRow, parPrevious, length, parBpp);
        }
    }

    // ---------------------------------------------------------------- Adam7

    struct PassLayout
    {
        // Where a pass row and its pixels land in the image, as steps and offsets counted in rows
        // and pixels.
        unsigned rowStep;
        unsigned rowStart;
        unsigned columnStep;
        unsigned columnStart;
    };

    // Image row = rowStep x pass row + rowStart; column likewise.
    constexpr PassLayout PASS_LAYOUT[8] = {
        {1, 0, 1, 0}, {8, 0, 8, 0}, {8, 0, 8, 4}, {8, 4, 4, 0}, {4, 0, 4, 2}, {4, 2, 2, 0}, {2, 0, 2, 1}, {2, 1, 1, 0},
    };

    template <unsigned BPP>
    void scatter(unsigned char* parDestination, unsigned char const* parSource, unsigned parColumns, unsigned parStep,
                 unsigned parBpp)
    {
        unsigned const bpp = BPP ? BPP : parBpp;
        // Source pixels are packed, but in the image they lie step pixels apart: with step 8 and 3
        // bytes per pixel each copy lands 24 bytes after the last.
        unsigned const stride = parStep * bpp;
        for (unsigned column = 0; column < parColumns; ++column)
        {
            std::memcpy(parDestination, parSource, bpp);
            parDestination += stride;
            parSource += bpp;
        }
    }

    void blitPass(s_image_recovering* parState, unsigned char* parSource, unsigned short parBpp, unsigned parPass)
    {
        // Entry 0, used for a plain image, maps every row and column to itself.
        PassLayout const& layout = PASS_LAYOUT[parPass];
        // Start of the row's first pixel: for pass 2 (row step 8, column start 4) at 3 bytes per
        // pixel, 12 bytes into image row 8 x row.
        unsigned char* destination =
            offScanPointer(parState, (unsigned short)layout.rowStep, (unsigned short)layout.rowStart) +
            static_cast<unsigned long long>(layout.columnStart) * parBpp;
        // The pixel count comes from the state, set for each pass by adam7PassSize.
        unsigned const columns = parState->columns;
        switch (parBpp)
        {
        case 1:
            return scatter<1>(destination, parSource, columns, layout.columnStep, 1);
        case 2:
            return scatter<2>(destination, parSource, columns, layout.columnStep, 2);
        case 3:
            return scatter<3>(destination, parSource, columns, layout.columnStep, 3);
        case 4:
            return scatter<4>(destination, parSource, columns, layout.columnStep, 4);
        case 6:
            return scatter<6>(destination, parSource, columns, layout.columnStep, 6);
        case 8:
            return scatter<8>(destination, parSource, columns, layout.columnStep, 8);
        default:
            return scatter<0>(destination, parSource, columns, layout.columnStep, parBpp);
        }
    }

    void decodePlain(s_image_recovering* parState, s_unzib_stream* parStream)
    {
        s_image_data* image = parState->image;
        // Pass 0 marks a plain image.
        parState->pass = 0;
        parState->rows = image->height;
        parState->columns = image->width;
        for (unsigned row = 0; row < image->height; ++row)
        {
            parState->row = row;
            // The previous row is read back from the pixel buffer itself. scanlinePointer maps
            // file rows, so this also works for bottom-up order.
            unsigned char* previous = row > 0 ? scanlinePointer(parState, row - 1) : nullptr;
            if (!getUnzibScanline(scanlinePointer(parState, row), previous, image->bytesPerPixel, image->width,
                                  parStream))
            {
                // Stops at the first row that fails; later rows are not written.
                return;
            }
        }
    }

    // Passes 1 to 6 go through two scratch rows of their own (the previous pass
    // row is always the other one) and are scattered; pass 7 fills the odd image
    // rows in place.
    void decodeInterlaced(s_image_recovering* parState, s_unzib_stream* parStream)
    {
        s_image_data* image = parState->image;
        unsigned char const bpp = image->bytesPerPixel;
        // The widest row among passes 1 to 6 is half the width rounded up (pass 5): width 5 gives
        // 3 pixels, or 9 bytes at 3 bytes per pixel.
        unsigned long long const scratchLength = (static_cast<unsigned long long>(image->width) + 1) / 2 * bpp;
        unsigned char* scratch = TRACKED_NEW unsigned char[2 * scratchLength];
        // The two rows alternate by parity, so row r unfilters against row r-1 while overwriting
        // row r-2.
        unsigned char* scratchRows[2] = {scratch, scratch + scratchLength};
        bool complete = true;
        for (unsigned char pass = 1; pass <= 6 && complete; ++pass)
        {
            parState->pass = pass;
            adam7PassSize(image->width, image->height, pass, &parState->rows, &parState->columns);
            // With zero columns the rows are skipped even when the row count is not 0; width 4
            // gives pass 2 one row but no columns.
            if (parState->columns == 0)
            {
                continue; // no bytes in the stream
            }
            for (unsigned row = 0; row < parState->rows; ++row)
            {
                parState->row = row;
                unsigned char* current = scratchRows[row & 1];
                unsigned char* previous = row > 0 ? scratchRows[(row - 1) & 1] : nullptr;
                if (!getUnzibScanline(current, previous, bpp, parState->columns, parStream))
                {
                    complete = false;
                    break;
                }
                // Each row is scattered as soon as it is unfiltered, before its scratch row is
                // reused two rows later.
                blitScanlineIMG(parState, current, bpp);
            }
        }
        // The scratch rows are freed before pass 7, which needs none, and also after a failure.
        TrackedDeleteArray(scratch);
        if (!complete)
        {
            // A pass that stopped early leaves pass 7 unread.
            return;
        }
        parState->pass = 7;
        adam7PassSize(image->width, image->height, 7, &parState->rows, &parState->columns);
        for (unsigned row = 0; row < parState->rows; ++row)
        {
            parState->row = row;
            // Pass row r is image row 2r + 1 at full width. Its previous pass row is image row 2r
            // - 1, already unfiltered in the buffer.
            unsigned char* previous = row > 0 ? scanlinePointer(parState, 2ull * row - 1) : nullptr;
            if (!getUnzibScanline(scanlinePointer(parState, 2ull * row + 1), previous, bpp, image->width, parStream))
            {
                return;
            }
        }
    }

} // namespace

// Indexed by the filter byte, which getUnzibScanline checks is at most 4.
const UnFilterFunction filterType[5] = {UnFilterType0, UnFilterType1, UnFilterType2, UnFilterType3, UnFilterType4};
// Indexed by pass, with 0 for a plain image.
const BlitFunction blitFuncArray[8] = {blitPASS0, blitPASS1, blitPASS2, blitPASS3,
                                       blitPASS4, blitPASS5, blitPASS6, blitPASS7};

unsigned char paeth_predicator(unsigned char parLeft, unsigned char parUp, unsigned char parUpLeft)
{
    return predictPaeth(parLeft, parUp, parUpLeft);
}

// Filter 0 stores bytes as they are.
void UnFilterType0(unsigned char*, unsigned char*, unsigned char, unsigned, s_unzib_stream*) {}

void UnFilterType1(unsigned char* parRow, unsigned char*, unsigned char parBytesPerPixel, unsigned parColumns,
                   s_unzib_stream*)
{
    // Sub uses only the left byte, so no previous row is passed.
    dispatchFilter<Filter::Sub>(parRow, nullptr, parBytesPerPixel, parColumns);
}

void UnFilterType2(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                   unsigned parColumns, s_unzib_stream*)
{
    // Up with no previous row adds 0, leaving the row unchanged.
    if (parPrevious == nullptr)
    {
        return;
    }
    unsigned const length = parColumns * unsigned(parBytesPerPixel);
    for (unsigned i = 0; i < length; ++i)
    {
        parRow[i] = (unsigned char)(parRow[i] + parPrevious[i]);
    }
}

void UnFilterType3(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                   unsigned parColumns, s_unzib_stream*)
{
    dispatchFilter<Filter::Average>(parRow, parPrevious, parBytesPerPixel, parColumns);
}

void UnFilterType4(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                   unsigned parColumns, s_unzib_stream* parStream)
{
    // The first row takes the left-only form; every other row takes the full predictor.
    if (parPrevious == nullptr)
    {
        UnFilterFirstType4(parRow, parPrevious, parBytesPerPixel, parColumns, parStream);
    }
    else
    {
        UnFilterAfterType4(parRow, parPrevious, parBytesPerPixel, parColumns, parStream);
    }
}

// Without a previous row the predictor is always the left byte.
void UnFilterFirstType4(unsigned char* parRow, unsigned char*, unsigned char parBytesPerPixel, unsigned parColumns,
                        s_unzib_stream*)
{
    dispatchFilter<Filter::Sub>(parRow, nullptr, parBytesPerPixel, parColumns);
}

void UnFilterAfterType4(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                        unsigned parColumns, s_unzib_stream*)
{
    dispatchFilter<Filter::Paeth>(parRow, parPrevious, parBytesPerPixel, parColumns);
}

bool getUnzibScanline(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                      unsigned parColumns, s_unzib_stream* parStream)
{
    unsigned char filter = 0;
    // The filter byte comes before the row's bytes in the stream.
    if (!getUnzibSinglet(&filter, parStream) || filter > 4)
    {
        return false;
    }
    // The row is copied whole before unfiltering, because each filter reads bytes to its left in
    // place.
    if (!copyUnzibToTarg(parRow, parColumns * unsigned(parBytesPerPixel), parStream))
    {
        return false;
    }
    filterType[filter](parRow, parPrevious, parBytesPerPixel, parColumns, parStream);
    return true;
}

unsigned char* scanlinePointer(s_image_recovering* parState, unsigned long long parRow)
{
    s_image_data const* image = parState->image;
    // The stride is computed in 64 bits so that stride x row does not wrap in 32 bits.
    unsigned long long const stride = static_cast<unsigned long long>(image->width) * image->bytesPerPixel;
    // Bottom-up order maps file row r to buffer row height - 1 - r: with height 4, row 0 goes to
    // buffer row 3.
    unsigned long long const row = image->reverse == PNG_REVERSE_VERTICAL ? image->height - 1 - parRow : parRow;
    return image->pixels + row * stride;
}

unsigned char* offScanPointer(s_image_recovering* parState, unsigned short parStep, unsigned short parStart)
{
    // For pass 6 (step 2, start 0), pass row 3 is image row 6.
    return scanlinePointer(parState, static_cast<unsigned long long>(parStep) * parState->row + parStart);
}

void blitScanlineIMG(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel)
{
    // pass & 7 keeps the index within the 8 entries.
    blitFuncArray[parState->pass & 7](parState, parSource, parBytesPerPixel);
}

void blitPASS0(s_image_recovering* parState, unsigned char* parSource, unsigned short parBpp)
{
    blitPass(parState, parSource, parBpp, 0);
}
void blitPASS1(s_image_recovering* parState, unsigned char* parSource, unsigned short parBpp)
{
    blitPass(parState, parSource, parBpp, 1);
}
void blitPASS2(s_image_recovering* parState, unsigned char* parSource, unsigned short parBpp)
{
    blitPass(parState, parSource, parBpp, 2);
}
void blitPASS3(s_image_recovering* parState, unsigned char* parSource, unsigned short parBpp)
{
    blitPass(parState, parSource, parBpp, 3);
}
void blitPASS4(s_image_recovering* parState, unsigned char* parSource, unsigned short parBpp)
{
    blitPass(parState, parSource, parBpp, 4);
}
void blitPASS5(s_image_recovering* parState, unsigned char* parSource, unsigned short parBpp)
{
    blitPass(parState, parSource, parBpp, 5);
}
void blitPASS6(s_image_recovering* parState, unsigned char* parSource, unsigned short parBpp)
{
    blitPass(parState, parSource, parBpp, 6);
}
void blitPASS7(s_image_recovering* parState, unsigned char* parSource, unsigned short parBpp)
{
    blitPass(parState, parSource, parBpp, 7);
}

void adam7PassSize(unsigned parWidth, unsigned parHeight, unsigned char parPass, unsigned* parRows,
                   unsigned* parColumns)
{
    // Width and height split into whole 8-pixel tiles and a remainder, and each pass counts its
    // positions in the tiles plus those the remainder reaches. Width 13 (1 tile, 5 over) and
    // height 10 (1 tile, 2 over) give pass 3 one row (image row 4) and four columns (0, 4, 8, 12).
    unsigned const w8 = parWidth >> 3;
    unsigned const wr = parWidth & 7;
    unsigned const h8 = parHeight >> 3;
    unsigned const hr = parHeight & 7;
    switch (parPass)
    {
    case 1:
        *parRows = h8 + (hr != 0);
        *parColumns = w8 + (wr != 0);
        break;
    case 2:
        *parRows = h8 + (hr != 0);
        *parColumns = w8 + (wr > 4);
        break;
    case 3:
        *parRows = h8 + (hr > 4);
        *parColumns = 2 * w8 + (wr != 0) + (wr > 4);
        break;
    case 4:
        *parRows = 2 * h8 + (hr != 0) + (hr > 4);
        *parColumns = 2 * w8 + (wr > 2) + (wr > 6);
        break;
    case 5:
        *parRows = 2 * h8 + (hr > 2) + (hr > 6);
        *parColumns = 4 * w8 + ((wr + 1) >> 1);
        break;
    case 6:
        *parRows = 4 * h8 + ((hr + 1) >> 1);
        *parColumns = 4 * w8 + (wr >> 1);
        break;
    case 7:
        *parRows = 4 * h8 + (hr >> 1);
        *parColumns = parWidth;
        break;
    // Any other pass value gives the whole image.
    default:
        *parRows = parHeight;
        *parColumns = parWidth;
        break;
    }
}

bool uncoverImage(s_image_data* parImage, s_IHDR_chunk* parHeader, s_unzib_stream* parStream)
{
    if (parImage->pixels == nullptr || parImage->bytesPerPixel == 0)
    {
        return true; // samples below 8 bits are not unpacked
    }
    // The result is true whether or not every row was decoded.
    s_image_recovering state;
    state.image = parImage;
    // Interlace method 0 is decoded plain; any other value is decoded as Adam7.
    if (parHeader->interlaceMethod == 0)
    {
        decodePlain(&state, parStream);
    }
    else
    {
        decodeInterlaced(&state, parStream);
    }
    return true;
}

} // namespace Global::PNG
