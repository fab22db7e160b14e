// The PNG file reader on hand-made files: result codes of malformed files,
// refused headers, chunks it passes over, damaged and truncated image data,
// row orders, and the reading through the file's path.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <string>

#include "PngTestSupport.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

using namespace PngTest;
using namespace Global::PNG;

namespace
{
// A 5 x 4 RGB image, its raw rows and its filtered data (filter types 0 to 3
// by row, so that every row depends on the one before).
constexpr unsigned W = 5;
constexpr unsigned H = 4;
constexpr unsigned BPP = 3;

// Fills the 60 bytes with i*37+11 modulo 256, so neighbouring bytes differ and every filter leaves
// non-zero residues. For example, byte 1 is 48.
Bytes rawPixels()
{
    Bytes raw(W * H * BPP);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = (unsigned char)(i * 37 + 11);
    return raw;
}

// Emits one type byte plus stride filtered bytes per row, using type None, Sub, Up or Average by
// y%4. parBadRow gets the undefined type 5, and its bytes are left unfiltered.
Bytes filtered(Bytes const& parRaw, unsigned parWidth, unsigned parHeight, unsigned parBpp, int parBadRow = -1)
{
    Bytes out;
    size_t const stride = size_t(parWidth) * parBpp;
    for (unsigned y = 0; y < parHeight; ++y)
    {
        unsigned char const type = (unsigned char)(int(y) == parBadRow ? 5 : y % 4);
        out.push_back(type);
        for (size_t i = 0; i < stride; ++i)
        {
            // left is the byte one pixel back in the raw row, and up is the byte above it. At the
            // image edge both count as 0, as PNG filtering requires.
            unsigned const left = i >= parBpp ? parRaw[y * stride + i - parBpp] : 0;
            unsigned const up = y > 0 ? parRaw[(y - 1) * stride + i] : 0;
            // Average is the floor of the unwrapped sum. For example, left 200 and up 101 give
            // 150.
            unsigned const predictor = type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2 : 0;
            // The subtraction wraps modulo 256, so the decoder's addition restores the raw byte.
            out.push_back((unsigned char)(parRaw[y * stride + i] - predictor));
        }
    }
    return out;
}

Bytes signatureAndHeader()
{
    // The PNG signature and an IHDR for a 5x4 RGB image at depth 8: 33 bytes (8 signature, 12
    // chunk frame, 13 data). The byte offsets used below build on this.
    return header(W, H, 8, 2);
}

Bytes idatChunks(Bytes const& parZlib)
{
    return chunk("IDAT", parZlib);
}

// The usual file: header, optional chunks before, the data, optional after, IEND.
Bytes file(Bytes const& parBefore = {}, Bytes const& parAfter = {}, bool parEnd = true)
{
    Bytes out = signatureAndHeader();
    append(out, parBefore);
    // Its zlib header begins at byte 41, after the 33 header bytes and the IDAT's 8-byte length
    // and type.
    append(out, idatChunks(zlibCompress(filtered(rawPixels(), W, H, BPP))));
    append(out, parAfter);
    if (parEnd)
        append(out, chunk("IEND", {}));
    return out;
}

// The chunk takes parLength + 12 bytes in the file.
Bytes text(char const* parType, size_t parLength)
{
    return chunk(parType, Bytes(parLength, 'x'));
}

// Files that end or break before any image data must give the listed code and leave width, height
// and pixels unset.
TEST(PngFile, ResultCodesOfFilesWithoutAnImage)
{
    Bytes const valid = file();
    struct Case
    {
        char const* name;
        Bytes bytes;
        E_PNG_PARSING_ERROR result;
    };
    // At 32 bytes the file ends inside the IHDR CRC. At 33 bytes the IHDR is complete, and the
    // result is PNG_FINE even though no data follows.
    std::vector<Case> cases = {
        {"empty", {}, PNG_READ_ERROR},
        {"32 bytes", Bytes(valid.begin(), valid.begin() + 32), PNG_READ_ERROR},
        {"signature and header only", Bytes(valid.begin(), valid.begin() + 33), PNG_FINE},
    };
    Bytes bad = valid;
    bad[0] = 0x88;
    cases.push_back({"signature", bad, PNG_BAD_FORMAT});
    bad = valid;
    // Byte 15 is the last letter of the IHDR type (8 signature bytes, 4 length bytes, then 3
    // letters).
    bad[15] = 'S';
    cases.push_back({"header type IHDS", bad, PNG_BAD_FORMAT});
    bad = valid;
    // Byte 11 is the low byte of the IHDR length, changed from 13 to 14.
    bad[11] = 14;
    cases.push_back({"header length 14", bad, PNG_BAD_FORMAT});
    for (Case const& test : cases)
    {
        SCOPED_TRACE(test.name);
        Decoded const decoded = decode(test.bytes);
        EXPECT_EQ(decoded.result, test.result);
        EXPECT_FALSE(decoded.hadPixels);
        EXPECT_EQ(decoded.image.width, 0u);
        EXPECT_EQ(decoded.image.height, 0u);
    }
}

// Every header must be refused with PNG_BAD_FORMAT before a pixel buffer exists, although a
// valid-looking IDAT follows.
TEST(PngFile, RefusedHeadersAllocateNothing)
{
    struct Case
    {
        char const* name;
        unsigned width;
        unsigned height;
        unsigned char depth;
        unsigned char colorType;
        unsigned char interlace;
        unsigned char compression;
        unsigned char filter;
    };
    // The last three cases test size limits: a width of 16385, a 16384x16384 RGB image of
    // 805306368 bytes, and a square at 8 bytes per pixel whose size, about 2^65, overflows 64
    // bits.
    Case const cases[] = {
        {"width 0", 0, 4, 8, 2, 0, 0, 0},
        {"height 0", 4, 0, 8, 2, 0, 0, 0},
        {"width 2^31", 0x80000000u, 1, 8, 0, 0, 0, 0},
        {"height 2^32 - 1", 1, 0xFFFFFFFFu, 8, 0, 0, 0, 0},
        {"rgb of 4 bits", 4, 4, 4, 2, 0, 0, 0},
        {"grey of 3 bits", 4, 4, 3, 0, 0, 0, 0},
        {"rgba of 1 bit", 4, 4, 1, 6, 0, 0, 0},
        {"colour type 5", 4, 4, 8, 5, 0, 0, 0},
        {"colour type 7", 4, 4, 8, 7, 0, 0, 0},
        {"palette of 16 bits", 4, 4, 16, 3, 0, 0, 0},
        {"compression 1", 4, 4, 8, 2, 0, 1, 0},
        {"filter method 1", 4, 4, 8, 2, 0, 0, 1},
        {"interlace 2", 4, 4, 8, 2, 2, 0, 0},
        {"wider than the cap", 16385, 1, 8, 0, 0, 0, 0},
        {"more bytes than the cap", 16384, 16384, 8, 2, 0, 0, 0},
        {"2^31 - 1 square", 0x7FFFFFFFu, 0x7FFFFFFFu, 16, 6, 0, 0, 0},
    };
    // Every header is followed by one IDAT of 64 compressed zero bytes, so a refusal can't be
    // caused by missing data.
    Bytes const data = chunk("IDAT", zlibCompress(Bytes(64, 0)));
    for (Case const& test : cases)
    {
        SCOPED_TRACE(test.name);
        Bytes bytes =
            header(test.width, test.height, test.depth, test.colorType, test.interlace, test.compression, test.filter);
        append(bytes, data);
        Decoded const decoded = decode(bytes);
        EXPECT_EQ(decoded.result, PNG_BAD_FORMAT);
        EXPECT_FALSE(decoded.hadPixels);
        EXPECT_EQ(decoded.image.width, 0u);
    }
}

// Colour type 3 is refused only after the header is stored. Size, depth, type and row order are
// filled in, but no pixel buffer is made.
TEST(PngFile, PaletteImagesAreRefusedAfterTheirSizeIsKnown)
{
    Bytes bytes = header(7, 3, 8, 3);
    append(bytes, chunk("PLTE", Bytes(9, 1)));
    // 3 rows, each a filter byte plus 7 index bytes.
    append(bytes, chunk("IDAT", zlibCompress(Bytes(3 * 8, 0))));
    append(bytes, chunk("IEND", {}));
    Decoded const decoded = decode(bytes, PNG_REVERSE_VERTICAL);
    EXPECT_EQ(decoded.result, PNG_BAD_FORMAT);
    EXPECT_FALSE(decoded.hadPixels);
    EXPECT_EQ(decoded.image.width, 7u);
    EXPECT_EQ(decoded.image.height, 3u);
    EXPECT_EQ(decoded.image.bitDepth, 8);
    EXPECT_EQ(decoded.image.colorType, 3);
    EXPECT_EQ(decoded.image.reverse, PNG_REVERSE_VERTICAL);
}

// Files whose image decodes whole, whatever is around the data.
TEST(PngFile, ChunksAroundTheDataAreHandledAsPngAllows)
{
    // Every file here must decode to the full raw image with PNG_FINE.
    Bytes const raw = rawPixels();
    Bytes const full = file();
    Bytes badCrc = full;
    // Byte 29 lies in the IHDR CRC (bytes 29 to 32), so a wrong header CRC is tolerated.
    badCrc[29] ^= 0xFF;
    Bytes noIend = file({}, {}, false);
    Bytes endInIendCrc = full;
    // Removes the last 2 of the 4 IEND CRC bytes.
    endInIendCrc.resize(full.size() - 2);
    Bytes presetDictionary;
    {
        // FDICT set, a dictionary identifier, then the raw DEFLATE data
        z_stream stream{};
        // Window bits of -15 give raw deflate with no zlib header or trailer, so the test writes
        // its own below.
        deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        Bytes const data = filtered(raw, W, H, BPP);
        // 512 bytes is more than enough for 64 filtered bytes. total_out then trims the buffer.
        Bytes deflated(512);
        stream.next_in = const_cast<unsigned char*>(data.data());
        stream.avail_in = unsigned(data.size());
        stream.next_out = deflated.data();
        stream.avail_out = unsigned(deflated.size());
        deflate(&stream, Z_FINISH);
        deflated.resize(stream.total_out);
        deflateEnd(&stream);
        // CMF 0x78 means deflate with a 32K window, and FLG 0x20 sets FDICT with a valid check
        // value. Four dictionary-id bytes follow, and four zero bytes end the stream.
        Bytes zlib = {0x78, 0x20, 1, 2, 3, 4};
        append(zlib, deflated);
        append(zlib, {0, 0, 0, 0});
        presetDictionary = signatureAndHeader();
        append(presetDictionary, chunk("IDAT", zlib));
        append(presetDictionary, chunk("IEND", {}));
    }
    Bytes badZlibHeader = full;
    badZlibHeader[33 + 8] = 0x79; // compression method 9, FCHECK wrong
    // a second IDAT sequence after another chunk is passed over
    Bytes secondSequence = file({}, text("tEXt", 3));
    // Removing 12 bytes drops IEND, so the next IDAT comes after a tEXt chunk that follows the
    // first data.
    secondSequence.resize(secondSequence.size() - 12);
    // These 40 bytes aren't a zlib stream. The image still matches, so a later IDAT run is
    // ignored.
    append(secondSequence, chunk("IDAT", Bytes(40, 0xEE)));
    append(secondSequence, chunk("IEND", {}));
    // an IDAT header across the first slide of the 65536-byte read window
    Bytes straddling = file(text("tEXt", 65529 - 3 - 12));

    struct Case
    {
        char const* name;
        Bytes bytes;
    };
    Case const cases[] = {
        {"plain", full},
        {"header CRC wrong", badCrc},
        {"ancillary and palette chunks before and after",
         file(text("gAMA", 4) + text("pHYs", 9) + text("PLTE", 6) + text("tEXt", 20), text("tEXt", 5))},
        {"no IEND", noIend},
        {"ends inside the IEND CRC", endInIendCrc},
        {"ends after the last IDAT CRC", Bytes(full.begin(), full.end() - 12)},
        {"preset dictionary flag", presetDictionary},
        {"zlib header unchecked", badZlibHeader},
        {"second IDAT sequence", secondSequence},
        {"chunk header across a window slide", straddling},
    };
    for (Case const& test : cases)
    {
        SCOPED_TRACE(test.name);
        Decoded const decoded = decode(test.bytes);
        EXPECT_EQ(decoded.result, PNG_FINE);
        EXPECT_EQ(decoded.image.width, W);
        EXPECT_EQ(decoded.image.height, H);
        EXPECT_EQ(decoded.image.bytesPerPixel, BPP);
        EXPECT_TRUE(decoded.pixels == raw);
    }
}

TEST(PngFile, ChunksThatCannotBeSkippedAreBadFormat)
{
    Bytes endsInText = file(text("tEXt", 100));
    // The file is cut 50 bytes after the header, inside the tEXt data.
    endsInText.resize(33 + 50);
    Bytes endsInTextAfterData = file({}, text("tEXt", 100));
    // Drops IEND (12 bytes) and the last 60 of the tEXt chunk's 112 bytes, so the file ends inside
    // that chunk after the image data.
    endsInTextAfterData.resize(endsInTextAfterData.size() - 12 - 60);
    Bytes hugeLength = file();
    // A length of 0x80000000 exceeds the PNG chunk limit of 2^31-1. This chunk is inserted right
    // after the IHDR.
    Bytes const huge = {0x80, 0, 0, 0, 't', 'E', 'X', 't', 0, 0, 0, 0, 0, 0};
    hugeLength.insert(hugeLength.begin() + 33, huge.begin(), huge.end());
    Bytes const cases[] = {endsInText, endsInTextAfterData, hugeLength};
    for (Bytes const& bytes : cases)
    {
        Decoded const decoded = decode(bytes);
        EXPECT_EQ(decoded.result, PNG_BAD_FORMAT);
        EXPECT_TRUE(decoded.hadPixels); // made before the walk; the caller owns it
    }
    // the image was complete before the bad chunk
    EXPECT_TRUE(decode(endsInTextAfterData).pixels == rawPixels());
}

// Damaged or truncated image data: PNG_FINE, the rows reached, zeros after.
TEST(PngFile, DamagedDataGivesTheRowsReachedAndZerosAfter)
{
    Bytes const raw = rawPixels();
    size_t const stride = W * BPP;
    // Builds the expected buffer: the first parCount raw rows, then zeros.
    auto rows = [&](unsigned parCount) {
        Bytes expected(raw.size(), 0);
        std::copy(raw.begin(), raw.begin() + parCount * stride, expected.begin());
        return expected;
    };
    Bytes badFilter = signatureAndHeader();
    // Row 2 carries type 5, so rows 0 and 1 decode and rows 2 and 3 stay zero.
    append(badFilter, chunk("IDAT", zlibCompress(filtered(raw, W, H, BPP, 2))));
    Bytes shortFirstIdat = signatureAndHeader();
    Bytes const zlib = zlibCompress(filtered(raw, W, H, BPP));
    // The first IDAT holds 1 byte, less than the 2-byte zlib header. The rest of the stream
    // follows in a second IDAT.
    append(shortFirstIdat, chunk("IDAT", Bytes(zlib.begin(), zlib.begin() + 1)));
    append(shortFirstIdat, chunk("IDAT", Bytes(zlib.begin() + 1, zlib.end())));
    append(shortFirstIdat, chunk("IEND", {}));
    Bytes badBlock = signatureAndHeader();
    // 0x07 marks a final block of type 3, which deflate doesn't define. No IEND follows.
    append(badBlock, chunk("IDAT", {0x78, 0x01, 0x07, 0xFF, 0xFF}));
    // stored data, cut after the first two rows and 4 bytes of the third
    Bytes truncated = signatureAndHeader();
    // Level 0 stores the filtered bytes unchanged, so cutting the file at a byte offset cuts a row
    // at a known point.
    Bytes const stored = zlibCompress(filtered(raw, W, H, BPP), 0);
    append(truncated, chunk("IDAT", stored));
    // 33 header bytes, 8 of IDAT length and type, 2 of zlib header, 5 of stored-block header, two
    // rows of 16 bytes, then row 2's filter byte and 4 data bytes: 85 in all.
    truncated.resize(33 + 8 + 2 + 5 + 2 * (1 + stride) + 1 + 4);

    struct Case
    {
        char const* name;
        Bytes bytes;
        Bytes expected;
    };
    Case const cases[] = {
        {"filter type 5 on row 2", badFilter, rows(2)},
        {"first IDAT shorter than the zlib header", shortFirstIdat, rows(0)},
        {"block type 3", badBlock, rows(0)},
        {"file ends inside the data", truncated, rows(2)},
    };
    for (Case const& test : cases)
    {
        SCOPED_TRACE(test.name);
        Decoded const decoded = decode(test.bytes);
        EXPECT_EQ(decoded.result, PNG_FINE);
        ASSERT_TRUE(decoded.hadPixels);
        Bytes expected = test.expected;
        // Only this case keeps part of a row. Its 4 bytes start at offset 2*16+1 of the filtered
        // data and land at the start of row 2.
        if (std::string(test.name) == "file ends inside the data")
        {
            // the 4 bytes of row 2 that came stay as read, not unfiltered
            Bytes const data = filtered(raw, W, H, BPP);
            std::copy(data.begin() + 2 * (1 + stride) + 1, data.begin() + 2 * (1 + stride) + 5,
                      expected.begin() + 2 * stride);
        }
        EXPECT_TRUE(decoded.pixels == expected);
        // bottom-up, the missing rows are at the start of the buffer
        Decoded const flipped = decode(test.bytes, PNG_REVERSE_VERTICAL);
        // flipRows turns the top-down expectation into bottom-up order.
        EXPECT_TRUE(flipped.pixels == flipRows(expected, H, stride));
    }
}

// Depths below 8 still give PNG_FINE and keep the width, but produce no pixel bytes.
TEST(PngFile, SamplesBelowEightBitsGiveAnEmptyBuffer)
{
    for (unsigned char depth : {1, 2, 4})
    {
        SCOPED_TRACE(int(depth));
        Bytes bytes = header(9, 3, depth, 0);
        // Each row is a filter byte plus (9*depth+7)/8 bytes: 2 for depth 1, 3 for depth 2, 5 for
        // depth 4.
        append(bytes, chunk("IDAT", zlibCompress(Bytes(3 * (1 + (9 * depth + 7) / 8), 0x55))));
        append(bytes, chunk("IEND", {}));
        Decoded const decoded = decode(bytes);
        EXPECT_EQ(decoded.result, PNG_FINE);
        EXPECT_EQ(decoded.image.bytesPerPixel, 0);
        EXPECT_EQ(decoded.image.size, 0u);
        EXPECT_EQ(decoded.image.width, 9u);
    }
}

// test_parse resolves the path against Global::gGlobalPath. The test writes the file under its own
// folder, points gGlobalPath there, and restores it at the end.
TEST(PngFile, TestParseReadsBelowTheResourcePath)
{
    std::string const folder = std::string(CLAVINA_BINARY_DIR) + "/graphics/Tests/PNGParser/resources";
    std::system(("mkdir -p '" + folder + "/Assets'").c_str());
    Bytes const bytes = file();
    FILE* out = std::fopen((folder + "/Assets/image.png").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    std::string const saved = Global::gGlobalPath;
    Global::gGlobalPath = folder;

    s_image_data image;
    image.width = 99;
    // Width 99 and a non-null pointer must both be overwritten by test_parse.
    image.pixels = reinterpret_cast<unsigned char*>(&image); // stale: must be cleared
    EXPECT_EQ(test_parse("Assets/image.png", &image, PNG_REVERSE_VERTICAL), PNG_FINE);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_TRUE(Bytes(image.pixels, image.pixels + image.size) == flipRows(rawPixels(), H, W * BPP));
    // The buffer comes from the tracked allocator, so it is released with TrackedDeleteArray.
    Global::TrackedDeleteArray(image.pixels);

    image.pixels = reinterpret_cast<unsigned char*>(&image);
    image.width = 99;
    // Stderr is captured so the report can be checked for the failed condition, the parser's
    // source path and the full file path.
    testing::internal::CaptureStderr();
    EXPECT_EQ(test_parse("Assets/missing.png", &image, PNG_REVERSE_NONE), PNG_OPEN_FAILED);
    std::string const report = testing::internal::GetCapturedStderr();
    // When the open fails, pixels and width are reset as well.
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0u);
    EXPECT_NE(report.find("Error"), std::string::npos) << report;
    EXPECT_NE(report.find("file != nullptr"), std::string::npos) << report;
    EXPECT_NE(report.find("Sources/Parser/PNGParser/png_parser"), std::string::npos) << report;
    EXPECT_NE(report.find(folder + "/Assets/missing.png"), std::string::npos) << report;
    Global::gGlobalPath = saved;
}

// Decodes every file once and discards the results. The memory manager must then print exactly "No
// leaks detected.".
TEST(PngFile, EveryDecodeReleasesWhatItAllocated)
{
    // interlaced images of 1 to 3 rows (scratch rows of their own), an image
    // whose rows are complete before the final end of block is decoded, and
    // damaged data
    std::vector<Bytes> files = {file()};
    {
        // 256 rows of 1 + 127 bytes fill exactly one window half: the last
        // row is read before the block's end, so its trees are still held
        Bytes raw;
        Bytes data;
        for (unsigned y = 0; y < 256; ++y)
        {
            data.push_back(0);
            for (unsigned x = 0; x < 127; ++x)
            {
                raw.push_back((unsigned char)((x * x + y * 7 + (x ^ y)) % 61));
                data.push_back(raw.back());
            }
        }
        // 256 rows of 128 bytes give 32768.
        ASSERT_EQ(data.size(), 32768u);
        Bytes bytes = header(127, 256, 8, 0);
        append(bytes, chunk("IDAT", zlibCompress(data)));
        append(bytes, chunk("IEND", {}));
        EXPECT_TRUE(decode(bytes).pixels == raw);
        files.push_back(bytes);
    }
    for (unsigned height : {1u, 2u, 3u})
    {
        Bytes raw(7 * height * 3, 0x42);
        // The last argument 1 selects Adam7 interlacing.
        Bytes bytes = header(7, height, 8, 2, 1);
        Bytes data;
        unsigned rows[7], columns[7];
        for (unsigned char pass = 1; pass <= 7; ++pass)
        {
            adam7PassSize(7, height, pass, &rows[pass - 1], &columns[pass - 1]);
            // A pass with no columns contributes no filter bytes, as PNG requires for empty
            // passes.
            if (columns[pass - 1] == 0)
                continue;
            for (unsigned r = 0; r < rows[pass - 1]; ++r)
            {
                data.push_back(0);
                // Every pixel is 0x42 with filter 0, so the deinterlaced image equals raw.
                data.insert(data.end(), columns[pass - 1] * 3, 0x42);
            }
        }
        append(bytes, chunk("IDAT", zlibCompress(data)));
        append(bytes, chunk("IEND", {}));
        Decoded const decoded = decode(bytes);
        EXPECT_TRUE(decoded.pixels == raw) << height;
        files.push_back(bytes);
    }
    Bytes tail = file();
    // Byte 43 is the first deflate byte, after the zlib header. 0x07 makes it a final block of
    // type 3.
    tail[33 + 8 + 2] = 0x07;
    files.push_back(tail);
    for (Bytes const& bytes : files)
        decode(bytes);
    testing::internal::CaptureStdout();
    Global::gMemoryManager.CheckLeaks();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No leaks detected.\n");
}

} // namespace

namespace
{
// Small damaged files kept in the source tree (also fuzz seeds, with any
// crash the fuzzer ever finds); the name's prefix gives the result.
TEST(PngFile, MalformedFilesFolder)
{
    // These files are read from the source tree, not made at build time.
    std::vector<std::string> const files = listFiles(CLAVINA_SOURCE_DIR "/graphics/Tests/PNGParser/malformed", ".png");
    ASSERT_GE(files.size(), 10u);
    for (std::string const& path : files)
    {
        SCOPED_TRACE(path);
        std::string const name = path.substr(path.rfind('/') + 1);
        // The prefix "fine-" expects PNG_FINE, "bad-" expects PNG_BAD_FORMAT, and any other name
        // expects PNG_READ_ERROR.
        E_PNG_PARSING_ERROR const expected = name.rfind("fine-", 0) == 0  ? PNG_FINE
                                             : name.rfind("bad-", 0) == 0 ? PNG_BAD_FORMAT
                                                                          : PNG_READ_ERROR;
        // Both row orders must give the same result.
        for (PNG_REVERSE reverse : {PNG_REVERSE_NONE, PNG_REVERSE_VERTICAL})
            EXPECT_EQ(decode(readFile(path), reverse).result, expected);
    }
}
} // namespace
