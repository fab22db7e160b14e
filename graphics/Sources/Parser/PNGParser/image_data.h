// The decoded image record handed to the caller, and the row decoder that
// fills its pixel buffer: reading each filtered row from the inflate window,
// reversing the row filter and placing the row, plain or Adam7-interlaced.
//
// The decoder works on whole bytes: bytes per pixel is the distance between
// corresponding bytes of neighbouring pixels, for 8- and 16-bit samples alike,
// and 16-bit samples stay most significant byte first.
#pragma once

#include "graphics/Sources/Parser/PNGParser/buffer.h"
#include "graphics/Sources/Parser/PNGParser/unzib_stream.h"

namespace Global::PNG
{

// Row order of the pixel buffer.
enum PNG_REVERSE
{
    PNG_REVERSE_NONE = 0,     // first row of the file first in memory
    PNG_REVERSE_VERTICAL = 1, // first row of the file last (bottom-up, as OpenGL expects)
};

// The decoded image. The pixel buffer holds height rows of width x
// bytesPerPixel bytes, no padding, in the requested row order, channels
// interleaved per pixel. It is a tracked array that belongs to the caller as
// soon as the record holds it, whatever the result; rows that the data did not
// reach are 0. Readers use no more than size bytes of it.
struct s_image_data
{
    unsigned width = 0;
    unsigned height = 0;
    unsigned char bitDepth = 0;
    unsigned char channels = 0;
    unsigned char bytesPerPixel = 0; // channels x bitDepth / 8, rounded down: 0 below 8 bits
    unsigned char colorType = 0;
    PNG_REVERSE reverse = PNG_REVERSE_NONE;
    unsigned long long size = 0; // width x height x bytesPerPixel
    unsigned char* pixels = nullptr;
};

// Row decoder state.
struct s_image_recovering
{
    s_image_data* image = nullptr;
    unsigned row = 0;       // row within the pass (or the image)
    unsigned char pass = 0; // Adam7 pass 1 to 7; 0 for a plain image
    unsigned rows = 0;      // rows of the current pass
    unsigned columns = 0;   // pixels per row of the current pass
};

using UnFilterFunction = void (*)(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                                  unsigned parColumns, s_unzib_stream* parStream);
using BlitFunction = void (*)(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);

// Unfilter operations by filter type 0 to 4, in place on columns x
// bytesPerPixel bytes; previous is null for the first row of an image or pass.
extern const UnFilterFunction filterType[5];
// Scatter operations by pass (0 plain, 1 to 7 Adam7).
extern const BlitFunction blitFuncArray[8];

// Decodes every row into the pixel buffer, stopping at the first row that
// the stream cannot complete or whose filter type is unknown.
bool uncoverImage(s_image_data* parImage, s_IHDR_chunk* parHeader, s_unzib_stream* parStream);
// Reads one filtered row and unfilters it; false when the stream gave out or
// the filter type is above 4 (the row is then not unfiltered).
bool getUnzibScanline(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                      unsigned parColumns, s_unzib_stream* parStream);

void UnFilterType0(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                   unsigned parColumns, s_unzib_stream* parStream);
void UnFilterType1(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                   unsigned parColumns, s_unzib_stream* parStream);
void UnFilterType2(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                   unsigned parColumns, s_unzib_stream* parStream);
void UnFilterType3(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                   unsigned parColumns, s_unzib_stream* parStream);
void UnFilterType4(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                   unsigned parColumns, s_unzib_stream* parStream);
void UnFilterFirstType4(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                        unsigned parColumns, s_unzib_stream* parStream);
void UnFilterAfterType4(unsigned char* parRow, unsigned char* parPrevious, unsigned char parBytesPerPixel,
                        unsigned parColumns, s_unzib_stream* parStream);
unsigned char paeth_predicator(unsigned char parLeft, unsigned char parUp, unsigned char parUpLeft);

// Address of an image row (file order) in the pixel buffer, by the row order.
unsigned char* scanlinePointer(s_image_recovering* parState, unsigned long long parRow);
// The image row step x row + start of the current pass row.
unsigned char* offScanPointer(s_image_recovering* parState, unsigned short parStep, unsigned short parStart);
void blitScanlineIMG(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);

void blitPASS0(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);
void blitPASS1(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);
void blitPASS2(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);
void blitPASS3(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);
void blitPASS4(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);
void blitPASS5(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);
void blitPASS6(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);
void blitPASS7(s_image_recovering* parState, unsigned char* parSource, unsigned short parBytesPerPixel);

// Rows and columns of an Adam7 pass (1 to 7) of a width x height image.
void adam7PassSize(unsigned parWidth, unsigned parHeight, unsigned char parPass, unsigned* parRows,
                   unsigned* parColumns);

} // namespace Global::PNG
