// PNG file reader: header, image record and the chunk walk.
#include "graphics/Sources/Parser/PNGParser/png_parser.h"

#include <string>

#include "graphics/Sources/Parser/PNGParser/handle_idat.h"
#include "graphics/Sources/Parser/PNGParser/unzib_stream.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

namespace Global::PNG
{

namespace
{

    // Reads a PNG file in one synchronous call. The first 33 bytes are the signature, then the
    // header chunk's length, type, 13 data bytes and CRC; they are checked and parsed into an
    // s_IHDR_chunk. createImageData then sizes and allocates the pixel buffer, and walkChunks
    // reads chunk headers through the buffered reader. It skips every chunk except the first IDAT
    // sequence, which decodeImageData inflates into the pixels. The buffer, IDAT handler, inflate
    // stream and chunk header live in one heap s_decoder that these steps share; it is freed
    // before the call returns.
    constexpr unsigned FIRST_BYTES = 33;
    const unsigned char SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

    // The working records of one decode (about 230 KiB): on the heap, not the stack.
    struct s_decoder
    {
        s_buffer buffer;
        s_idat_handler idat;
        s_unzib_stream stream;
        s_partial_chunk chunk;
    };

    // Checks the colour type against the bit depth as PNG allows them. Grey takes 1 to 16, palette
    // 1 to 8, and the other three types only 8 or 16. An unknown colour type is refused here, so
    // later code never sees one.
    bool isLegalDepth(unsigned char parColorType, unsigned char parBitDepth)
    {
        switch (parColorType)
        {
        case 0:
            return parBitDepth == 1 || parBitDepth == 2 || parBitDepth == 4 || parBitDepth == 8 || parBitDepth == 16;
        case 3:
            return parBitDepth == 1 || parBitDepth == 2 || parBitDepth == 4 || parBitDepth == 8;
        case 2:
        case 4:
        case 6:
            return parBitDepth == 8 || parBitDepth == 16;
        default:
            return false;
        }
    }

    // Gives the samples per pixel. The palette type 3 and unknown types give 0; createImageData
    // refuses type 3 before storing any of it.
    unsigned char channelsOf(unsigned char parColorType)
    {
        switch (parColorType)
        {
        case 0:
            return 1;
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 0;
        }
    }

    // The image data: zlib header, inflate, rows; then the rest of the IDAT
    // sequence is passed over up to the header of the chunk after it. Damaged
    // data ends decoding quietly; the walk goes on with the next chunk.
    void decodeImageData(s_decoder* parDecoder, s_image_data* parImage, s_IHDR_chunk* parHeader)
    {
        // When treatIDAT returns false, no row is decoded and the pixels keep their zeros. The
        // IDAT sequence is still passed over, so the walk can find the next chunk.
        if (treatIDAT(&parDecoder->idat, &parDecoder->chunk, &parDecoder->buffer))
        {
            newUnzibStream(&parDecoder->stream, &parDecoder->idat);
            uncoverImage(parImage, parHeader, &parDecoder->stream);
            // Releases the Huffman trees the stream still holds, whether decoding ended normally
            // or failed.
            closeUnzibStream(&parDecoder->stream);
        }
        passOverIdatSequence(&parDecoder->idat);
    }

    // Loops over chunk headers until IEND. It returns PNG_FINE at IEND or when the file ends
    // between chunks. It returns PNG_BAD_FORMAT for an invalid header or for a chunk whose body
    // and CRC cannot be jumped over.
    E_PNG_PARSING_ERROR walkChunks(s_decoder* parDecoder, s_image_data* parImage, s_IHDR_chunk* parHeader)
    {
        s_partial_chunk& chunk = parDecoder->chunk;
        bool endSeen = false;
        bool headerWaiting = false; // the IDAT reader left the next header in chunk
        bool imageDone = false;
        while (!endSeen)
        {
            // After the IDAT sequence, the following chunk's header is already in chunk. It is
            // used instead of reading a new header, which would lose that chunk.
            int const kind = headerWaiting ? chunk.kind : getChunkFromTableBuffer(&chunk, &parDecoder->buffer);
            headerWaiting = false;
            switch (kind)
            {
            case CHUNK_NONE:
                return PNG_FINE; // the file ends between chunks
            case CHUNK_INVALID:
                return PNG_BAD_FORMAT;
            case CHUNK_IEND:
                // Skips the body and the 4-byte CRC. The result is not checked because the file
                // may end right there, and the loop stops either way.
                jumpBuffer(&parDecoder->buffer, chunk.length + 4ull); // may end with the file
                endSeen = true;
                break;
            case CHUNK_IDAT:
                if (!imageDone)
                {
                    imageDone = true;
                    // This is set before decoding because decodeImageData always ends with
                    // passOverIdatSequence, which leaves the next header in chunk.
                    headerWaiting = true;
                    decodeImageData(parDecoder, parImage, parHeader);
                    break;
                }
                // A second IDAT sequence (not allowed by PNG) is skipped: the image
                // already decoded stays as it is.
                [[fallthrough]];
            default:
                // length + 4 covers the data and the CRC. A jump that fails means the chunk cannot
                // be passed over, and the file is refused.
                if (!jumpBuffer(&parDecoder->buffer, chunk.length + 4ull))
                {
                    return PNG_BAD_FORMAT;
                }
                break;
            }
        }
        return PNG_FINE;
    }

} // namespace

E_PNG_PARSING_ERROR test_parse(char const* parName, s_image_data* parImage, PNG_REVERSE parReverse)
{
    // Pixels, width and height are cleared before anything can fail. A caller therefore sees a 0 x
    // 0 record with no pixels after a failed open or a header-only file. The file is closed on
    // every path once it has opened.
    std::string const path = gGlobalPath + "/" + parName;
    parImage->pixels = nullptr;
    parImage->width = 0;
    parImage->height = 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!ASSERT_ERROR(file != nullptr, path.c_str()))
    {
        return PNG_OPEN_FAILED;
    }
    E_PNG_PARSING_ERROR const result = cleaner_parse_file(file, parImage, parReverse);
    std::fclose(file);
    return result;
}

E_PNG_PARSING_ERROR cleaner_parse_file(FILE* parFile, s_image_data* parImage, PNG_REVERSE parReverse)
{
    unsigned char first[FIRST_BYTES];
    if (!getFirstBuffer(first, parFile))
    {
        return PNG_READ_ERROR;
    }
    if (!checkBufferStartValidity(first))
    {
        return PNG_BAD_FORMAT;
    }
    s_IHDR_chunk header;
    getIHDRFromBuffer(&header, first);

    // The decoder is freed on every path below. A pixel buffer made by createImageData stays with
    // parImage whatever walkChunks returns.
    s_decoder* decoder = TRACKED_NEW s_decoder;
    E_PNG_PARSING_ERROR result = PNG_FINE;
    if (!newBuffer(&decoder->buffer, parFile))
    {
        // When newBuffer fails, reading ends successfully and no pixel buffer is made.
        // newIdatHandler runs only when the buffer exists, and createImageData must accept the
        // header before the walk starts.
        result = PNG_FINE; // header only: a 0 x 0 image
    }
    else if (newIdatHandler(&decoder->idat, &decoder->buffer, &decoder->chunk),
             !createImageData(parImage, &header, parReverse))
    {
        result = PNG_BAD_FORMAT;
    }
    else
    {
        result = walkChunks(decoder, parImage, &header);
    }
    TrackedDelete(decoder);
    return result;
}

bool getFirstBuffer(unsigned char* parBuffer, FILE* parFile)
{
    // A file shorter than 33 bytes, or a read error, gives false.
    return std::fread(parBuffer, 1, FIRST_BYTES, parFile) == FIRST_BYTES;
}

bool checkBufferStartValidity(unsigned char const* parBuffer)
{
    static const unsigned char headerStart[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (unsigned k = 0; k < 8; ++k)
    {
        // Bytes 0 to 7 must be the signature, and bytes 8 to 15 must be a chunk length of 13
        // followed by the IHDR type. Any difference refuses the file.
        if (parBuffer[k] != SIGNATURE[k] || parBuffer[8 + k] != headerStart[k])
        {
            return false;
        }
    }
    return true;
}

bool getIHDRFromBuffer(s_IHDR_chunk* parHeader, unsigned char const* parBuffer)
{
    // The 8 signature bytes, 4 length bytes and 4 type bytes put the width at 16 and the height at
    // 20. The five one-byte fields sit at 24 to 28 and the CRC at 29; the CRC is stored but never
    // compared. The method always returns true.
    parHeader->width = reverseOctetOrder(parBuffer + 16);
    parHeader->height = reverseOctetOrder(parBuffer + 20);
    parHeader->bitDepth = parBuffer[24];
    parHeader->colorType = parBuffer[25];
    parHeader->compressionMethod = parBuffer[26];
    parHeader->filterMethod = parBuffer[27];
    parHeader->interlaceMethod = parBuffer[28];
    parHeader->crc = reverseOctetOrder(parBuffer + 29);
    return true;
}

unsigned reverseOctetOrder(unsigned char const* parWord)
{
    // The value is assembled from single bytes, so the result does not depend on the host's byte
    // order. The unsigned overload reads the same four bytes in memory order.
    return readBigEndian32(parWord);
}

unsigned reverseOctetOrder(unsigned const* parWord)
{
    return readBigEndian32(reinterpret_cast<unsigned char const*>(parWord));
}

bool createImageData(s_image_data* parImage, s_IHDR_chunk* parHeader, PNG_REVERSE parReverse)
{
    constexpr unsigned maxSide = 0x7FFFFFFFu;
    // Applies the PNG rules first. Sides must be 1 to 2^31 - 1, colour type and depth must be a
    // legal pair, compression and filter method must be 0, and interlace must be 0 or 1.
    if (parHeader->width == 0 || parHeader->width > maxSide || parHeader->height == 0 || parHeader->height > maxSide ||
        !isLegalDepth(parHeader->colorType, parHeader->bitDepth) || parHeader->compressionMethod != 0 ||
        parHeader->filterMethod != 0 || parHeader->interlaceMethod > 1)
    {
        return false;
    }
    unsigned char const channels = channelsOf(parHeader->colorType);
    // Bytes per whole pixel. RGBA at 8 bits gives 4 x 8 / 8 = 4 and RGB at 16 bits gives 6. Grey
    // at 4 bits gives 4 / 8 = 0, so sub-byte depths get a size of 0.
    unsigned char const bytesPerPixel = (unsigned char)(channels * parHeader->bitDepth / 8);
    unsigned long long const size =
        static_cast<unsigned long long>(parHeader->width) * parHeader->height * bytesPerPixel;
    if (parHeader->width > MAX_IMAGE_SIDE || parHeader->height > MAX_IMAGE_SIDE || size > MAX_IMAGE_BYTES)
    {
        return false;
    }
    parImage->width = parHeader->width;
    parImage->height = parHeader->height;
    parImage->bitDepth = parHeader->bitDepth;
    parImage->colorType = parHeader->colorType;
    parImage->reverse = parReverse;
    // The palette refusal comes after width, height, depth, colour type and row order are stored.
    // The record therefore describes the image even though no buffer is made.
    if (parHeader->colorType == 3)
    {
        return false; // palette images are not supported
    }
    parImage->channels = channels;
    parImage->bytesPerPixel = bytesPerPixel;
    parImage->size = size;
    // The buffer is value-initialised to zero, so rows the image data never reaches stay zero.
    parImage->pixels = TRACKED_NEW unsigned char[size]();
    return true;
}

} // namespace Global::PNG
