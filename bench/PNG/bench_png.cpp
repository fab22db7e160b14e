// Decoding speed of our PNG decoder against libpng and libspng on the same
// files, and of our inflate against zlib on the same streams, in one run:
// 2048 x 2048 photo-like RGBA images, 8-bit plain, 8-bit Adam7 and 16-bit.
// The files are made with ImageMagick on the first run.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/Sources/Parser/PNGParser/png_parser.h"
#include "utility/Sources/NewOverload.h"

using Bytes = std::vector<unsigned char>;
using namespace Global::PNG;

namespace
{
// CLAVINA_BINARY_DIR comes from the build; the generated files live under the build tree, not the
// sources.
std::string const gDataFolder = std::string(CLAVINA_BINARY_DIR) + "/bench/PNG/data";

// One test image; file, zlibStream and rawSize stay empty until loadSamples fills them.
struct Sample
{
    char const* name;
    char const* options; // ImageMagick output options
    Bytes file;
    Bytes zlibStream;   // the IDAT data joined
    size_t rawSize = 0; // bytes the zlib stream inflates to
};

// Each options string ends in a format prefix such as "PNG32:" with no space, so appending the
// quoted path gives ImageMagick "PNG32:'path'".
Sample gSamples[] = {
    {"rgba8", "-depth 8 PNG32:", {}, {}, 0},
    {"rgba8-adam7", "-interlace PNG -depth 8 PNG32:", {}, {}, 0},
    {"rgba16", "-depth 16 PNG64:", {}, {}, 0},
};

// A missing or unreadable file yields an empty vector, not an error.
Bytes readFile(std::string const& parPath)
{
    std::ifstream in(parPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned readBig32(unsigned char const* parBytes)
{
    return (unsigned(parBytes[0]) << 24) | (unsigned(parBytes[1]) << 16) | (unsigned(parBytes[2]) << 8) | parBytes[3];
}

Bytes joinIdat(Bytes const& parFile)
{
    Bytes stream;
    // Starts at 8 to skip the PNG signature; each chunk takes 12 + length bytes (length, type,
    // data, CRC), and the loop stops once fewer than 12 bytes remain.
    for (size_t position = 8; position + 12 <= parFile.size();)
    {
        unsigned const length = readBig32(&parFile[position]);
        if (std::memcmp(&parFile[position + 4], "IDAT", 4) == 0)
            stream.insert(stream.end(), parFile.begin() + position + 8, parFile.begin() + position + 8 + length);
        position += 12 + size_t(length);
    }
    return stream;
}

// Makes the files (once) and loads them.
bool loadSamples()
{
    // The static lambda runs once per process; its result, success or failure, is reused by every
    // later call.
    static bool const loaded = [] {
        std::system(("mkdir -p '" + gDataFolder + "'").c_str());
        std::string const photo = gDataFolder + "/photo.miff";
        // "test -f … ||" makes ImageMagick run only when the file is missing, so later runs reuse
        // the files on disk.
        std::string const command =
            "test -f '" + photo +
            "' || convert -size 2048x2048 -seed 11 plasma:fractal -blur 0x1 "
            "\\( -size 2048x2048 -seed 12 plasma:fractal -colorspace Gray \\) -alpha off -compose CopyOpacity "
            "-composite '" +
            photo + "'";
        if (std::system(command.c_str()) != 0)
            return false;
        for (Sample& sample : gSamples)
        {
            std::string const path = gDataFolder + "/" + sample.name + ".png";
            std::string const make =
                "test -f '" + path + "' || convert '" + photo + "' " + sample.options + "'" + path + "'";
            if (std::system(make.c_str()) != 0)
                return false;
            sample.file = readFile(path);
            sample.zlibStream = joinIdat(sample.file);
            // 64 MiB is enough for the largest sample: rgba16 inflates to 2048 rows × (1 filter
            // byte + 2048 × 8) = 33,556,480 bytes.
            Bytes raw(size_t(64) << 20);
            uLongf rawSize = uLongf(raw.size());
            // uncompress overwrites rawSize with the length actually produced, which becomes the
            // exact output size for the inflate benchmarks.
            if (uncompress(raw.data(), &rawSize, sample.zlibStream.data(), uLong(sample.zlibStream.size())) != Z_OK)
                return false;
            sample.rawSize = rawSize;
        }
        return true;
    }();
    return loaded;
}

void decodeOurs(benchmark::State& parState, Sample const& parSample)
{
    for (auto _ : parState)
    {
        // fmemopen presents the in-memory file as a FILE so the parser decodes without disk reads;
        // "rb" means the buffer is only read, despite the const_cast.
        FILE* file = fmemopen(const_cast<unsigned char*>(parSample.file.data()), parSample.file.size(), "rb");
        s_image_data image;
        E_PNG_PARSING_ERROR const result = cleaner_parse_file(file, &image, PNG_REVERSE_NONE);
        std::fclose(file);
        benchmark::DoNotOptimize(image.pixels);
        // The pixels are freed before the error check, so a failed decode releases them too.
        Global::TrackedDeleteArray(image.pixels);
        if (result != PNG_FINE)
            parState.SkipWithError("decoding failed");
    }
}

struct MemoryReader
{
    Bytes const* bytes;
    size_t position;
};

// libpng's read callback: copies the next parLength bytes from memory, and png_error jumps back to
// the setjmp in decodeLibpng on a short read.
void readFromMemory(png_structp parPng, png_bytep parOut, png_size_t parLength)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(parPng));
    if (reader->position + parLength > reader->bytes->size())
        png_error(parPng, "read past end");
    std::memcpy(parOut, reader->bytes->data() + reader->position, parLength);
    reader->position += parLength;
}

void decodeLibpng(benchmark::State& parState, Sample const& parSample)
{
    for (auto _ : parState)
    {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        MemoryReader reader{&parSample.file, 0};
        unsigned char* pixels = nullptr;
        std::vector<png_bytep> rows;
        // setjmp returns nonzero only when png_error jumps back here; the cleanup then runs and
        // break leaves the timing loop.
        if (setjmp(png_jmpbuf(png)))
        {
            parState.SkipWithError("libpng failed");
            png_destroy_read_struct(&png, &info, nullptr);
            delete[] pixels;
            break;
        }
        png_set_read_fn(png, &reader, readFromMemory);
        png_read_info(png, info);
        // Lets png_read_image undo Adam7 interlacing itself, so the same code reads all three
        // samples.
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        size_t const stride = png_get_rowbytes(png, info);
        unsigned const height = png_get_image_height(png, info);
        pixels = new unsigned char[stride * height];
        for (unsigned y = 0; y < height; ++y)
            rows.push_back(pixels + y * stride);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        benchmark::DoNotOptimize(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] pixels;
    }
}

void decodeSpng(benchmark::State& parState, Sample const& parSample)
{
    for (auto _ : parState)
    {
        spng_ctx* context = spng_ctx_new(0);
        spng_set_png_buffer(context, parSample.file.data(), parSample.file.size());
        size_t size = 0;
        // SPNG_FMT_PNG keeps the file's own pixel format and depth, matching what libpng produces
        // here.
        spng_decoded_image_size(context, SPNG_FMT_PNG, &size);
        unsigned char* pixels = new unsigned char[size];
        if (spng_decode_image(context, pixels, size, SPNG_FMT_PNG, 0) != 0)
            parState.SkipWithError("libspng failed");
        benchmark::DoNotOptimize(pixels);
        delete[] pixels;
        spng_ctx_free(context);
    }
}

// Our inflate alone: the stream in one IDAT chunk, read out in one piece.
void inflateOurs(benchmark::State& parState, Sample const& parSample)
{
    // Builds a minimal chunk stream: 8 placeholder signature bytes, then one IDAT chunk (length,
    // type, data, zero CRC), then IEND; the second put32(0) is IEND's length and the last four
    // zeros its CRC.
    Bytes file(8, 0);
    auto put32 = [&file](size_t parValue) {
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back((unsigned char)(parValue >> shift));
    };
    put32(parSample.zlibStream.size());
    file.insert(file.end(), {'I', 'D', 'A', 'T'});
    file.insert(file.end(), parSample.zlibStream.begin(), parSample.zlibStream.end());
    put32(0);
    put32(0);
    file.insert(file.end(), {'I', 'E', 'N', 'D', 0, 0, 0, 0});
    // Sized from zlib's result, so a complete inflate fills it exactly.
    Bytes out(parSample.rawSize);
    struct Records
    {
        s_buffer buffer;
        s_idat_handler idat;
        s_unzib_stream stream;
        s_partial_chunk chunk;
    };
    // The records are allocated once outside the timed loop; each iteration only reinitialises
    // them.
    auto* records = new Records;
    for (auto _ : parState)
    {
        // Opens past the 8 placeholder bytes, so reading starts at the IDAT chunk's length field.
        FILE* memory = fmemopen(file.data() + 8, file.size() - 8, "rb");
        newBuffer(&records->buffer, memory);
        newIdatHandler(&records->idat, &records->buffer, &records->chunk);
        getChunkFromTableBuffer(&records->chunk, &records->buffer);
        treatIDAT(&records->idat, &records->chunk, &records->buffer);
        newUnzibStream(&records->stream, &records->idat);
        // A false result means the target was not filled, which marks the run as an error rather
        // than timing a partial inflate.
        bool const complete = copyUnzibToTarg(out.data(), unsigned(out.size()), &records->stream);
        closeUnzibStream(&records->stream);
        std::fclose(memory);
        benchmark::DoNotOptimize(out.data());
        if (!complete)
            parState.SkipWithError("inflate stopped early");
    }
    delete records;
}

void inflateZlib(benchmark::State& parState, Sample const& parSample)
{
    Bytes out(parSample.rawSize);
    for (auto _ : parState)
    {
        // Reset on each iteration because uncompress overwrites it with the produced length.
        uLongf size = uLongf(out.size());
        if (uncompress(out.data(), &size, parSample.zlibStream.data(), uLong(parSample.zlibStream.size())) != Z_OK)
            parState.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void registerAll()
{
    // The samples must be loaded before registering, since each benchmark decodes its sample's
    // bytes; without ImageMagick the process exits with status 1.
    if (!loadSamples())
    {
        std::fprintf(stderr, "could not make the benchmark files with ImageMagick\n");
        std::exit(1);
    }
    for (Sample const& sample : gSamples)
    {
        std::string const name = sample.name;
        // Five benchmarks per sample, fifteen in all, named kind/sample/decoder so the decoders
        // sit side by side in the output.
        benchmark::RegisterBenchmark(("Decode/" + name + "/ours").c_str(), decodeOurs, sample)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Decode/" + name + "/libpng").c_str(), decodeLibpng, sample)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Decode/" + name + "/libspng").c_str(), decodeSpng, sample)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Inflate/" + name + "/ours").c_str(), inflateOurs, sample)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Inflate/" + name + "/zlib").c_str(), inflateZlib, sample)
            ->Unit(benchmark::kMillisecond);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Parses the benchmark flags first; registerAll still makes and loads every sample whatever
    // filter is given.
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
