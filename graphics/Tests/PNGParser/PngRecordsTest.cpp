// The buffered reader's item rules and chunk kinds, and the Paeth predictor's
// tie rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "graphics/Sources/Parser/PNGParser/buffer.h"
#include "graphics/Sources/Parser/PNGParser/image_data.h"
#include "PngTestSupport.h"

using namespace PngTest;
using namespace Global::PNG;

namespace
{
// A buffered reader over bytes in memory.
class Reader
{
public:
    explicit Reader(Bytes parBytes)
        : FBytes(std::move(parBytes))
        , FBuffer(std::make_unique<s_buffer>())
    {
        FFile = fmemopen(FBytes.data(), FBytes.size(), "rb");
        newBuffer(FBuffer.get(), FFile);
    }
    ~Reader() { std::fclose(FFile); }
    s_buffer* operator->() { return FBuffer.get(); }
    s_buffer* get() { return FBuffer.get(); }

private:
    Bytes FBytes;
    std::unique_ptr<s_buffer> FBuffer;
    FILE* FFile = nullptr;
};

TEST(PngRecords, ChunkKindsByType)
{
    struct Case
    {
        char const* type;
        int kind;
    };
    Case const cases[] = {
        {"IDAT", CHUNK_IDAT},  {"IEND", CHUNK_IEND},  {"PLTE", CHUNK_PLTE},  {"pHYs", CHUNK_OTHER},
        {"gAMA", CHUNK_OTHER}, {"tEXt", CHUNK_OTHER}, {"IHDR", CHUNK_OTHER}, {"IDAt", CHUNK_OTHER},
    };
    for (Case const& test : cases)
    {
        SCOPED_TRACE(test.type);
        Reader reader(chunk(test.type, Bytes(3, 0)) + Bytes{0});
        s_partial_chunk header;
        EXPECT_EQ(getChunkFromTableBuffer(&header, reader.get()), test.kind);
        EXPECT_EQ(header.kind, test.kind);
        EXPECT_EQ(header.length, 3u);
        EXPECT_EQ(header.type, readBigEndian32(reinterpret_cast<unsigned char const*>(test.type)));
    }
}

TEST(PngRecords, ItemsAreDeliveredOnlyWithAByteAfterThem)
{
    {
        // 4 bytes that end the file: refused
        Reader reader({0, 0, 0, 7});
        unsigned value = 1;
        EXPECT_FALSE(getRevQuadBuffer(reader.get(), &value));
    }
    {
        Reader reader({0, 0, 0, 7, 9});
        unsigned value = 0;
        EXPECT_TRUE(getRevQuadBuffer(reader.get(), &value));
        EXPECT_EQ(value, 7u);
        unsigned char byte = 0;
        EXPECT_FALSE(getSingleCopBuffer(reader.get(), &byte)); // the last byte
    }
    {
        // a skip that ends exactly at the end of the file fails; one short of it does not
        Reader reader(Bytes(10, 1));
        EXPECT_TRUE(jumpBuffer(reader.get(), 9));
        EXPECT_FALSE(jumpBuffer(reader.get(), 1));
    }
    {
        // a header cut short leaves kind 0
        Reader reader({0, 0, 0, 1, 'I', 'D'});
        s_partial_chunk header;
        header.kind = CHUNK_IDAT;
        EXPECT_EQ(getChunkFromTableBuffer(&header, reader.get()), CHUNK_NONE);
        EXPECT_EQ(header.kind, CHUNK_NONE);
    }
}

TEST(PngRecords, CopiesAndSkipsAcrossWindowSlides)
{
    Bytes bytes(200000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (unsigned char)(i * 7 + i / 251);
    Reader reader(bytes);
    Bytes out(100000);
    ASSERT_TRUE(copyFromBuffer(reader.get(), out.data(), out.size()));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
    ASSERT_TRUE(jumpBuffer(reader.get(), 65530));
    unsigned value = 0;
    ASSERT_TRUE(getRevQuadBuffer(reader.get(), &value));
    EXPECT_EQ(value, readBigEndian32(&bytes[165530]));
    // a copy past the end copies what there is and fails
    Bytes rest(40000, 0xAA);
    unsigned long long copied = 0;
    EXPECT_FALSE(copyFromBufferCounted(reader.get(), rest.data(), rest.size(), &copied));
    EXPECT_EQ(copied, 200000u - 165534u);
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + copied, bytes.begin() + 165534));
}

TEST(PngRecords, PaethPredictorTies)
{
    // p = left + up - upLeft; the nearest of left, up, upLeft to p, ties to
    // left first, then up
    struct Case
    {
        unsigned char left, up, upLeft, expected;
    };
    Case const cases[] = {
        {7, 7, 7, 7},       // all equal: left
        {20, 20, 10, 20},   // pa = pb = 10 < pc = 20: left
        {12, 6, 10, 6},     // pa = 4 > pb = pc = 2: up
        {100, 0, 50, 50},   // pa = pb = 50 > pc = 0: upLeft
        {30, 40, 35, 35},   // pa = pb = 5 > pc = 0: upLeft
        {50, 100, 90, 50},  // pa = 10 < pc = 30 < pb = 40: left
        {250, 250, 0, 250}, // no wrap-around in p = 500
        {0, 255, 255, 0},   // p = 0
    };
    for (Case const& test : cases)
        EXPECT_EQ(paeth_predicator(test.left, test.up, test.upLeft), test.expected)
            << int(test.left) << " " << int(test.up) << " " << int(test.upLeft);
}

} // namespace
