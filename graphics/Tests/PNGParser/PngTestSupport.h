// Helpers shared by the PNG decoder's tests: decoding bytes with our decoder
// and with libpng (the reference), building PNG files in memory, and reading
// the test corpus.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/Sources/Parser/PNGParser/png_parser.h"

namespace PngTest
{

using Bytes = std::vector<unsigned char>;

struct Decoded
{
    Global::PNG::E_PNG_PARSING_ERROR result = Global::PNG::PNG_FINE;
    Global::PNG::s_image_data image;
    Bytes pixels; // copy of the pixel buffer (size bytes)
    bool hadPixels = false;
};

// Decodes with cleaner_parse_file from memory and frees the buffer.
Decoded decode(Bytes const& parBytes, Global::PNG::PNG_REVERSE parReverse = Global::PNG::PNG_REVERSE_NONE);

// libpng's decoding, rows in file order, samples as stored (no transform).
struct Reference
{
    bool ok = false;
    unsigned width = 0;
    unsigned height = 0;
    int colorType = 0;
    int bitDepth = 0;
    Bytes pixels;
};
Reference decodeWithLibpng(Bytes const& parBytes);

// Rows of parPixels (height rows of parStride bytes) in the other order.
Bytes flipRows(Bytes const& parPixels, unsigned parHeight, size_t parStride);

Bytes readFile(std::string const& parPath);
std::vector<std::string> listFiles(std::string const& parFolder, std::string const& parSuffix);

// PNG building blocks.
Bytes chunk(char const* parType, Bytes const& parData);
Bytes header(unsigned parWidth, unsigned parHeight, unsigned char parDepth, unsigned char parColorType,
             unsigned char parInterlace = 0, unsigned char parCompression = 0, unsigned char parFilter = 0);
// Signature + IHDR + one IDAT with the zlib stream of parFiltered + IEND.
Bytes simplePng(unsigned parWidth, unsigned parHeight, unsigned char parDepth, unsigned char parColorType,
                Bytes const& parFiltered);
Bytes zlibCompress(Bytes const& parData, int parLevel = 6, int parStrategy = 0);
void append(Bytes& parTo, Bytes const& parFrom);
Bytes operator+(Bytes parA, Bytes const& parB);

} // namespace PngTest
