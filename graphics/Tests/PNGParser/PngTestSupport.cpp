/*
 * Implements the shared test helpers. `decode` runs the project's decoder on an in-memory file and
 * copies its pixel buffer out. `decodeWithLibpng` decodes the same bytes through libpng, reading
 * from the vector through a callback, to give a reference result. `chunk`, `header`,
 * `zlibCompress` and `simplePng` build PNG byte streams with big-endian fields and CRCs.
 * `flipRows`, `readFile` and `listFiles` reverse row order and load a corpus folder.
 */
#include "PngTestSupport.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>

#include "utility/Sources/NewOverload.h"

namespace PngTest
{

Decoded decode(Bytes const& parBytes, Global::PNG::PNG_REVERSE parReverse)
{
    Decoded decoded;
    // Empty input is read from an empty temporary file rather than a zero-sized memory stream.
    FILE* file = parBytes.empty() ? std::tmpfile()
                                  : fmemopen(const_cast<unsigned char*>(parBytes.data()), parBytes.size(), "rb");
    // When no stream opens, the decoder never runs, and the result is PNG_OPEN_FAILED with no
    // pixels.
    if (file == nullptr)
    {
        decoded.result = Global::PNG::PNG_OPEN_FAILED;
        return decoded;
    }
    decoded.result = Global::PNG::cleaner_parse_file(file, &decoded.image, parReverse);
    std::fclose(file);
    // The decoder's buffer is copied and then freed with TrackedDeleteArray, so the returned
    // Decoded owns no tracked memory and image.pixels is null. hadPixels tells whether a buffer
    // existed at all.
    if (decoded.image.pixels != nullptr)
    {
        decoded.hadPixels = true;
        decoded.pixels.assign(decoded.image.pixels, decoded.image.pixels + decoded.image.size);
        Global::TrackedDeleteArray(decoded.image.pixels);
        decoded.image.pixels = nullptr;
    }
    return decoded;
}

namespace
{
    struct MemoryReader
    {
        Bytes const* bytes;
        size_t position;
    };

    // libpng's read callback over the vector. A read past the end calls png_error, which jumps
    // back to the setjmp in decodeWithLibpng instead of returning. For example, 10 bytes at
    // position 8 with length 4 gives 12 > 10, which is an error.
    void readFromMemory(png_structp parPng, png_bytep parOut, png_size_t parLength)
    {
        auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(parPng));
        if (reader->position + parLength > reader->bytes->size())
        {
            png_error(parPng, "read past end");
        }
        std::memcpy(parOut, reader->bytes->data() + reader->position, parLength);
        reader->position += parLength;
    }
} // namespace

Reference decodeWithLibpng(Bytes const& parBytes)
{
    Reference reference;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&parBytes, 0};
    std::vector<png_bytep> rows;
    // Every libpng error resumes here. The structs are destroyed and ok is false, but width,
    // height and pixels may already hold partial values.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        reference.ok = false;
        return reference;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    reference.width = png_get_image_width(png, info);
    reference.height = png_get_image_height(png, info);
    reference.colorType = png_get_color_type(png, info);
    reference.bitDepth = png_get_bit_depth(png, info);
    // Interlace handling makes png_read_image return full Adam7-deinterlaced rows. No other
    // transform is requested, so samples keep their stored bit depth and packing.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Bytes per row after png_read_update_info; for example, an 8-bit RGB image 3 pixels wide
    // gives 9.
    size_t const stride = png_get_rowbytes(png, info);
    reference.pixels.assign(stride * reference.height, 0);
    for (unsigned y = 0; y < reference.height; ++y)
    {
        // Row pointers into one contiguous buffer, so pixels ends up as height rows of stride
        // bytes, top row first.
        rows.push_back(reference.pixels.data() + y * stride);
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    reference.ok = true;
    return reference;
}

Bytes flipRows(Bytes const& parPixels, unsigned parHeight, size_t parStride)
{
    Bytes flipped(parPixels.size());
    for (unsigned y = 0; y < parHeight; ++y)
    {
        // Row y moves to row height-1-y. With height 3, row 0 lands at offset 2*stride. The input
        // must hold height*stride bytes.
        std::memcpy(flipped.data() + (parHeight - 1 - y) * parStride, parPixels.data() + y * parStride, parStride);
    }
    return flipped;
}

Bytes readFile(std::string const& parPath)
{
    std::ifstream in(parPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> listFiles(std::string const& parFolder, std::string const& parSuffix)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(parFolder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            std::string const name = entry->d_name;
            // A name must be longer than the suffix, so a file named just the suffix is skipped. A
            // folder that cannot be opened yields an empty list.
            if (name.size() > parSuffix.size() &&
                name.compare(name.size() - parSuffix.size(), parSuffix.size(), parSuffix) == 0)
            {
                files.push_back(parFolder + "/" + name);
            }
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

void append(Bytes& parTo, Bytes const& parFrom)
{
    parTo.insert(parTo.end(), parFrom.begin(), parFrom.end());
}

Bytes operator+(Bytes parA, Bytes const& parB)
{
    append(parA, parB);
    return parA;
}

// Layout is a 4-byte big-endian length, the 4 type bytes, the data, then a big-endian CRC-32 over
// type and data but not the length. An empty IEND gives 12 bytes.
Bytes chunk(char const* parType, Bytes const& parData)
{
    Bytes out;
    unsigned const length = unsigned(parData.size());
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        out.push_back((unsigned char)(length >> shift));
    }
    for (int k = 0; k < 4; ++k)
    {
        out.push_back((unsigned char)parType[k]);
    }
    append(out, parData);
    unsigned const crc =
        unsigned(crc32(crc32(0, reinterpret_cast<Bytef const*>(parType), 4), parData.data(), unsigned(parData.size())));
    out.push_back((unsigned char)(crc >> 24));
    out.push_back((unsigned char)(crc >> 16));
    out.push_back((unsigned char)(crc >> 8));
    out.push_back((unsigned char)crc);
    return out;
}

Bytes header(unsigned parWidth, unsigned parHeight, unsigned char parDepth, unsigned char parColorType,
             unsigned char parInterlace, unsigned char parCompression, unsigned char parFilter)
{
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // IHDR stores compression, filter, interlace in that order, which differs from the parameter
    // order.
    Bytes data = {(unsigned char)(parWidth >> 24),
                  (unsigned char)(parWidth >> 16),
                  (unsigned char)(parWidth >> 8),
                  (unsigned char)parWidth,
                  (unsigned char)(parHeight >> 24),
                  (unsigned char)(parHeight >> 16),
                  (unsigned char)(parHeight >> 8),
                  (unsigned char)parHeight,
                  parDepth,
                  parColorType,
                  parCompression,
                  parFilter,
                  parInterlace};
    append(out, chunk("IHDR", data));
    return out;
}

Bytes zlibCompress(Bytes const& parData, int parLevel, int parStrategy)
{
    z_stream stream{};
    // Window bits 15 give a zlib-wrapped stream with header and Adler-32 check, matching what IDAT
    // holds.
    deflateInit2(&stream, parLevel, Z_DEFLATED, 15, 9, parStrategy);
    // deflateBound plus slack lets a single Z_FINISH call finish. The vector is then trimmed to
    // total_out.
    Bytes out(deflateBound(&stream, parData.size()) + 16);
    stream.next_in = const_cast<unsigned char*>(parData.data());
    stream.avail_in = unsigned(parData.size());
    stream.next_out = out.data();
    stream.avail_out = unsigned(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes simplePng(unsigned parWidth, unsigned parHeight, unsigned char parDepth, unsigned char parColorType,
                Bytes const& parFiltered)
{
    Bytes out = header(parWidth, parHeight, parDepth, parColorType);
    append(out, chunk("IDAT", zlibCompress(parFiltered)));
    append(out, chunk("IEND", {}));
    return out;
}

} // namespace PngTest
