// libFuzzer harness: any bytes as a PNG file, decoded in one of the two row
// orders. The decoder must never read or write out of bounds, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "graphics/Sources/Parser/PNGParser/png_parser.h"
#include "utility/Sources/NewOverload.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* parData, size_t parSize)
{
    // Headers of large images only cost time here (the buffer is allocated
    // and cleared before any chunk is read); the refused sizes have tests.
    if (parSize >= 24)
    {
        unsigned long long const width = Global::PNG::readBigEndian32(parData + 16);
        unsigned long long const height = Global::PNG::readBigEndian32(parData + 20);
        if (width * height > (1u << 20))
            return 0;
    }
    FILE* file = parSize > 0 ? fmemopen(const_cast<uint8_t*>(parData), parSize, "rb") : std::tmpfile();
    if (file == nullptr)
        return 0;
    Global::PNG::s_image_data image;
    Global::PNG::cleaner_parse_file(file, &image,
                                    parSize & 1 ? Global::PNG::PNG_REVERSE_VERTICAL : Global::PNG::PNG_REVERSE_NONE);
    std::fclose(file);
    if (image.pixels != nullptr)
    {
        // every byte of the buffer must be initialised
        unsigned sum = 0;
        for (unsigned long long i = 0; i < image.size; ++i)
            sum += image.pixels[i];
        volatile unsigned sink = sum;
        (void)sink;
        Global::TrackedDeleteArray(image.pixels);
    }
    return 0;
}
