// PNG file reader: the entry of the PNG decoder.
//
// Decodes greyscale, RGB, grey with alpha and RGBA images (colour types 0, 2,
// 4 and 6) of 8 or 16 bits per sample, plain or Adam7-interlaced, into the
// pixel buffer of an s_image_data. Palette images are refused; samples below
// 8 bits are not unpacked (bytes per pixel 0); CRCs and the Adler-32 are not
// checked. Damaged or truncated image data is not an error: the result is
// PNG_FINE with the rows the data reached and zeros elsewhere.
//
// Everything happens in one synchronous call that keeps no state.
#pragma once

#include <cstdio>

#include "graphics/Sources/Parser/PNGParser/buffer.h"
#include "graphics/Sources/Parser/PNGParser/image_data.h"

namespace Global::PNG
{

enum E_PNG_PARSING_ERROR : signed char
{
    PNG_FINE = 0,        // the chunk walk ended normally
    PNG_BAD_FORMAT = 1,  // bad signature or header, refused image, or a chunk that cannot be skipped
    PNG_READ_ERROR = 2,  // the first 33 bytes cannot be read
    PNG_OPEN_FAILED = 3, // the file cannot be opened
};

// Largest image accepted: per side, and in bytes of pixel buffer.
constexpr unsigned MAX_IMAGE_SIDE = 16384;
constexpr unsigned long long MAX_IMAGE_BYTES = 256ull << 20;

// Decodes the file gGlobalPath + "/" + name. Clears the record's pixels,
// width and height first.
E_PNG_PARSING_ERROR test_parse(char const* parName, s_image_data* parImage, PNG_REVERSE parReverse);
// Decodes an open file from its current position (the start).
E_PNG_PARSING_ERROR cleaner_parse_file(FILE* parFile, s_image_data* parImage, PNG_REVERSE parReverse);

// The first 33 bytes: signature, then the header chunk (length, type, 13 data bytes, CRC).
bool getFirstBuffer(unsigned char* parBuffer, FILE* parFile);
bool checkBufferStartValidity(unsigned char const* parBuffer);
bool getIHDRFromBuffer(s_IHDR_chunk* parHeader, unsigned char const* parBuffer);
// The big-endian 32-bit number stored at parWord, assembled byte by byte.
unsigned reverseOctetOrder(unsigned char const* parWord);
unsigned reverseOctetOrder(unsigned const* parWord);

// Validates the header, fills the record and allocates the zeroed pixel
// buffer. Refuses (false, no buffer) sizes outside 1 to 2^31 - 1, pairs of
// colour type and bit depth that PNG does not allow, methods other than 0
// (interlace 0 or 1), images beyond MAX_IMAGE_SIDE or MAX_IMAGE_BYTES, and
// palette images (after filling the size, depth, colour type and row order).
bool createImageData(s_image_data* parImage, s_IHDR_chunk* parHeader, PNG_REVERSE parReverse);

} // namespace Global::PNG
