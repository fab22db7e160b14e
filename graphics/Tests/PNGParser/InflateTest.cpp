// Inflate: matches zlib on random and structured data at every level and
// strategy; hand-made streams for the block kinds and boundaries zlib does
// not choose on its own; damaged streams end cleanly with the bytes produced
// before the damage.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/Sources/Parser/PNGParser/unzib_stream.h"
#include "PngTestSupport.h"
#include "utility/Sources/NewOverload.h"

using namespace PngTest;
using namespace Global::PNG;

namespace
{
// ---------------------------------------------------------------- running our inflate

// The stream is put in IDAT chunks of parChunkSize bytes (0: one chunk) of a
// chunk sequence, then inflated and read out in pieces of varying size until
// the stream ends or parLimit bytes came.
Bytes inflateOurs(Bytes const& parZlib, size_t parLimit = size_t(1) << 26, size_t parChunkSize = 0)
{
    // Builds a sequence that is only IDAT chunks and an IEND chunk, with no signature or IHDR.
    // parChunkSize 0 puts the whole stream in one chunk.
    Bytes file;
    size_t const size = parChunkSize == 0 ? parZlib.size() : parChunkSize;
    size_t start = 0;
    do
    {
        // the first chunk holds at least the zlib header
        size_t const end = std::min(parZlib.size(), start + (start == 0 ? std::max<size_t>(size, 2) : size));
        append(file, chunk("IDAT", Bytes(parZlib.begin() + start, parZlib.begin() + end)));
        start = end;
    } while (start < parZlib.size());
    append(file, chunk("IEND", {}));

    // The four records are kept in one heap object. The calls below take their addresses, and the
    // object lives until the function returns.
    struct Records
    {
        s_buffer buffer;
        s_idat_handler idat;
        s_unzib_stream stream;
        s_partial_chunk chunk;
    };
    auto records = std::make_unique<Records>();
    FILE* memory = fmemopen(file.data(), file.size(), "rb");
    newBuffer(&records->buffer, memory);
    newIdatHandler(&records->idat, &records->buffer, &records->chunk);
    EXPECT_EQ(getChunkFromTableBuffer(&records->chunk, &records->buffer), CHUNK_IDAT);
    Bytes out;
    // If the IDAT setup fails, no stream is opened and the result is empty.
    if (treatIDAT(&records->idat, &records->chunk, &records->buffer))
    {
        newUnzibStream(&records->stream, &records->idat);
        // Read sizes cycle so that reads end at many different offsets inside blocks and matches.
        unsigned const pieces[] = {1, 7, 300, 4096, 32768, 65536, 100003};
        for (unsigned k = 0; out.size() < parLimit; ++k)
        {
            // Each read is clipped to the limit. With a limit of 32768, the first four reads take
            // 4404 bytes and the fifth asks for 28364, ending exactly at 32768.
            unsigned const want = unsigned(std::min<size_t>(pieces[k % 7], parLimit - out.size()));
            size_t const at = out.size();
            out.resize(at + want);
            unsigned copied = 0;
            // The stream ends, or stops at damage, when this returns false. The output is shrunk
            // to the bytes actually copied.
            bool const complete = copyUnzibToTarg(out.data() + at, want, &records->stream, &copied);
            out.resize(at + copied);
            if (!complete)
                break;
        }
        // The stream is closed even when reading stopped early;
        // TreesHeldWhenReadingStopsEarlyAreReleased depends on this.
        closeUnzibStream(&records->stream);
    }
    std::fclose(memory);
    return out;
}

// ---------------------------------------------------------------- data

Bytes makeData(std::string const& parKind, size_t parSize, unsigned parSeed)
{
    // A fixed seed gives the same data on every run, so a failing case can be repeated.
    std::mt19937 random(parSeed);
    Bytes data(parSize);
    if (parKind == "random")
    {
        for (auto& byte : data)
            byte = (unsigned char)random();
    }
    else if (parKind == "text")
    {
        // Short repeated words give many matches at short distances. The last word may be cut off
        // at parSize.
        char const* words[] = {"piano ", "key ", "chord ", "melody ", "the ", "of ", "sustain ", "\n"};
        for (size_t i = 0; i < parSize;)
            for (char const* c = words[random() % 8]; *c && i < parSize; ++c)
                data[i++] = (unsigned char)*c;
    }
    else if (parKind == "runs")
    {
        // Runs of 1 to 600 equal bytes give matches at distance 1, many longer than the 258 a
        // single match allows.
        for (size_t i = 0; i < parSize;)
        {
            unsigned char const value = (unsigned char)random();
            for (size_t n = 1 + random() % 600; n > 0 && i < parSize; --n)
                data[i++] = value;
        }
    }
    else // periods of 1 to 32768 bytes, with noise between
    {
        static unsigned const periods[] = {1, 2, 3, 5, 7, 8, 9, 16, 258, 300, 4000, 32768};
        for (size_t i = 0; i < parSize;)
        {
            unsigned const period = periods[random() % 12];
            for (unsigned k = 0; k < period && i < parSize; ++k)
                data[i++] = (unsigned char)random();
            // Each random block of period bytes is copied 2 to 5 times at distance period, so
            // period 32768 gives matches at the largest distance.
            for (size_t n = period * (2 + random() % 4); n > 0 && i < parSize; --n, ++i)
                data[i] = data[i - period];
        }
    }
    return data;
}

Bytes compressWith(Bytes const& parData, int parLevel, int parStrategy)
{
    return zlibCompress(parData, parLevel, parStrategy);
}

// 4 kinds, 10 levels and 5 strategies give 200 streams of 150000 bytes. Level 0 gives stored
// blocks, Z_HUFFMAN_ONLY gives no matches, Z_RLE gives only distance 1, and Z_FIXED uses the fixed
// code.
TEST(Inflate, MatchesZlibAtEveryLevelAndStrategy)
{
    int const strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    char const* kinds[] = {"random", "text", "runs", "periodic"};
    unsigned seed = 1;
    for (char const* kind : kinds)
    {
        Bytes const data = makeData(kind, 150000, seed++);
        for (int level = 0; level <= 9; ++level)
        {
            for (int strategy : strategies)
            {
                SCOPED_TRACE(std::string(kind) + " level " + std::to_string(level) + " strategy " +
                             std::to_string(strategy));
                Bytes const zlib = compressWith(data, level, strategy);
                ASSERT_TRUE(inflateOurs(zlib) == data);
            }
        }
    }
}

TEST(Inflate, SizesAroundTheWindowHalvesAndChunkSplits)
{
    // sizes at the ends of the two 32768-byte halves; data split in IDAT
    // chunks of 1 byte and of sizes that cut refills
    size_t const sizes[] = {0, 1, 2, 32767, 32768, 32769, 65535, 65536, 65537, 98304};
    for (size_t size : sizes)
    {
        for (int level : {0, 1, 9})
        {
            SCOPED_TRACE("size " + std::to_string(size) + " level " + std::to_string(level));
            Bytes const data = makeData("periodic", size, unsigned(size) + 5);
            Bytes const zlib = compressWith(data, level, Z_DEFAULT_STRATEGY);
            ASSERT_TRUE(inflateOurs(zlib) == data);
            // Chunks of 32770 bytes put chunk ends at places that cut the decoder's refills.
            ASSERT_TRUE(inflateOurs(zlib, size_t(1) << 26, 32770) == data);
        }
    }
    Bytes const data = makeData("text", 20000, 3);
    // Chunks of one byte, except the first, which holds the 2-byte header.
    ASSERT_TRUE(inflateOurs(compressWith(data, 6, Z_DEFAULT_STRATEGY), size_t(1) << 26, 1) == data);
}

TEST(Inflate, BlockKindsChangingInOneStream)
{
    // dynamic, then fixed, then stored, then dynamic again, with empty stored
    // blocks from flushes between them
    Bytes const data = makeData("text", 200000, 9);
    z_stream stream{};
    deflateInit(&stream, 6);
    // 1024 spare bytes above deflateBound leave room for the flush markers that deflateBound does
    // not count.
    Bytes zlib(deflateBound(&stream, data.size()) + 1024);
    stream.next_out = zlib.data();
    stream.avail_out = unsigned(zlib.size());
    int const strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_DEFAULT_STRATEGY, Z_HUFFMAN_ONLY};
    int const levels[] = {6, 6, 0, 9};
    for (unsigned part = 0; part < 4; ++part)
    {
        // Each quarter of 50000 bytes gets its own level and strategy. Level 0 in the third part
        // gives stored blocks.
        deflateParams(&stream, levels[part], strategies[part]);
        stream.next_in = const_cast<unsigned char*>(data.data()) + part * 50000;
        stream.avail_in = 50000;
        // A sync flush ends the current block and adds an empty stored block, so the next
        // parameters start a new block.
        deflate(&stream, part == 3 ? Z_FINISH : Z_SYNC_FLUSH);
    }
    zlib.resize(stream.total_out);
    deflateEnd(&stream);
    EXPECT_TRUE(inflateOurs(zlib) == data);
}

// ---------------------------------------------------------------- hand-made streams

// DEFLATE bit writer: values least significant bit first, Huffman codes most
// significant bit first.
class BitWriter
{
public:
    // Writes values least significant bit first, as DEFLATE header fields and extra bits are
    // stored. putCode writes codes most significant bit first.
    void put(unsigned parValue, unsigned parBits)
    {
        for (unsigned k = 0; k < parBits; ++k)
            putBit((parValue >> k) & 1);
    }
    void putCode(unsigned parCode, unsigned parLength)
    {
        for (unsigned k = parLength; k-- > 0;)
            putBit((parCode >> k) & 1);
    }
    // The next bit starts a new byte, and the unused bits of the current byte stay zero.
    void alignToByte() { FBit = 0; }
    void putByte(unsigned char parByte)
    {
        alignToByte();
        FBytes.push_back(parByte);
    }
    // zlib header + data + a (never checked) Adler-32
    Bytes zlib() const
    {
        Bytes out = {0x78, 0x01};
        append(out, FBytes);
        // 00 00 00 01 is the Adler-32 of empty data.
        append(out, {0, 0, 0, 1});
        return out;
    }

private:
    void putBit(unsigned parBit)
    {
        // Bits fill each byte from bit 0 upward.
        if (FBit == 0)
            FBytes.push_back(0);
        FBytes.back() |= (unsigned char)(parBit << FBit);
        FBit = (FBit + 1) & 7;
    }
    Bytes FBytes;
    unsigned FBit = 0;
};

// Builds canonical codes: codes of one length are consecutive in symbol order, and each length
// starts at (previous start + count of the previous length) << 1. For example, lengths {2,1,3,3}
// give starts 0, 2 and 6, so the codes are 10, 0, 110 and 111.
std::vector<unsigned> canonicalCodes(std::vector<unsigned char> const& parLengths)
{
    unsigned counts[16] = {};
    for (unsigned char length : parLengths)
        ++counts[length];
    // Unused symbols have length 0 and must not shift the codes of length 1.
    counts[0] = 0;
    unsigned next[16] = {};
    for (unsigned length = 1, code = 0; length < 16; ++length)
        next[length] = code = (code + counts[length - 1]) << 1;
    std::vector<unsigned> codes(parLengths.size());
    for (size_t symbol = 0; symbol < parLengths.size(); ++symbol)
        if (parLengths[symbol] != 0)
            codes[symbol] = next[parLengths[symbol]]++;
    return codes;
}

// Literal (value < 256), raw symbol (256 + ...: written as is) or match.
struct Token
{
    // 0 to 255 means a literal byte, -2 means a raw symbol in symbol, and -1 means a match using
    // length and distance.
    int literal = -1;
    unsigned symbol = 0; // a raw literal/length symbol when literal == -2
    unsigned length = 0;
    unsigned distance = 0;
    int distanceSymbol = -1; // a raw distance symbol (no extra bits) instead of distance
};
Token lit(unsigned char parValue)
{
    return Token{parValue};
}
Token raw(unsigned parSymbol)
{
    return Token{-2, parSymbol};
}
Token match(unsigned parLength, unsigned parDistance)
{
    return Token{-1, 0, parLength, parDistance};
}
Token matchWithDistanceSymbol(unsigned parLength, int parDistanceSymbol)
{
    return Token{-1, 0, parLength, 0, parDistanceSymbol};
}

struct Code
{
    std::vector<unsigned char> lengths;
    std::vector<unsigned> codes;
    explicit Code(std::vector<unsigned char> parLengths)
        : lengths(std::move(parLengths))
        , codes(canonicalCodes(lengths))
    {
    }
    void write(BitWriter& parWriter, unsigned parSymbol) const
    {
        parWriter.putCode(codes[parSymbol], lengths[parSymbol]);
    }
};

void writeTokens(BitWriter& parWriter, std::vector<Token> const& parTokens, Code const& parLiterals,
                 Code const& parDistances)
{
    for (Token const& token : parTokens)
    {
        if (token.literal >= 0)
        {
            parLiterals.write(parWriter, unsigned(token.literal));
            continue;
        }
        if (token.literal == -2)
        {
            parLiterals.write(parWriter, token.symbol);
            continue;
        }
        // Picks the highest of the 29 length codes whose base (table value plus 3) is not above
        // the length. The rest of the length goes into that code's extra bits.
        unsigned symbol = 28;
        while (table_length_val[symbol] + 3u > token.length)
            --symbol;
        parLiterals.write(parWriter, 257 + symbol);
        parWriter.put(token.length - 3 - table_length_val[symbol], table_length_bitcount[symbol]);
        // A raw distance symbol is written with no extra bits; this is how codes 30 and 31, which
        // stand for no distance, get into a stream.
        if (token.distanceSymbol >= 0)
        {
            parDistances.write(parWriter, unsigned(token.distanceSymbol));
            continue;
        }
        // Uses the same search as for lengths: the highest of the 30 distance codes whose base is
        // not above the distance.
        unsigned distanceSymbol = 29;
        while (table_dist_val[distanceSymbol] > token.distance)
            --distanceSymbol;
        parDistances.write(parWriter, distanceSymbol);
        parWriter.put(token.distance - table_dist_val[distanceSymbol], table_dist_bitcount[distanceSymbol]);
    }
}

Code fixedLiterals()
{
    // The fixed literal/length code: 0 to 143 use 8 bits, 144 to 255 use 9, 256 to 279 use 7, and
    // 280 to 287 use 8.
    std::vector<unsigned char> lengths(288, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    return Code(lengths);
}

void fixedBlock(BitWriter& parWriter, std::vector<Token> parTokens, bool parFinal)
{
    // BFINAL is written, then BTYPE 1 (fixed). The end-of-block symbol 256 is added to the tokens,
    // and distances use 32 codes of 5 bits.
    parWriter.put(parFinal, 1);
    parWriter.put(1, 2);
    parTokens.push_back(raw(256));
    writeTokens(parWriter, parTokens, fixedLiterals(), Code(std::vector<unsigned char>(32, 5)));
}

void storedBlock(BitWriter& parWriter, Bytes const& parData, bool parFinal)
{
    parWriter.put(parFinal, 1);
    parWriter.put(0, 2);
    // LEN is 16 bits, so parData must hold at most 65535 bytes. The data here is at most 32768
    // bytes.
    unsigned const length = unsigned(parData.size());
    // putByte aligns first, so the 3 header bits are padded with zeros and LEN starts on a byte
    // boundary. NLEN is the complement of LEN.
    for (unsigned char byte : {length & 0xFF, length >> 8, ~length & 0xFF, (~length >> 8) & 0xFF})
        parWriter.putByte((unsigned char)byte);
    for (unsigned char byte : parData)
        parWriter.putByte(byte);
}

// Dynamic block header as given: code-length code lengths (19, in symbol
// order), then the code-length symbols with their extra bits.
struct LengthSymbol
{
    unsigned symbol;
    unsigned extra = 0;
};

void dynamicHeader(BitWriter& parWriter, bool parFinal, unsigned parLiterals, unsigned parDistances,
                   std::vector<unsigned char> const& parCodeLengthLengths, std::vector<LengthSymbol> const& parSymbols)
{
    parWriter.put(parFinal, 1);
    parWriter.put(2, 2);
    // HLIT and HDIST are the counts less 257 and less 1. The 19 lengths are written in the
    // permuted order from order_of_tree_code_length.
    parWriter.put(parLiterals - 257, 5);
    parWriter.put(parDistances - 1, 5);
    parWriter.put(15, 4); // all 19 code-length code lengths
    for (unsigned k = 0; k < 19; ++k)
        parWriter.put(parCodeLengthLengths[order_of_tree_code_length[k]], 3);
    Code const code(parCodeLengthLengths);
    for (LengthSymbol const& symbol : parSymbols)
    {
        code.write(parWriter, symbol.symbol);
        // Symbols 16, 17 and 18 carry 2, 3 and 7 extra bits.
        unsigned const extraBits[] = {2, 3, 7};
        if (symbol.symbol >= 16)
            parWriter.put(symbol.extra, extraBits[symbol.symbol - 16]);
    }
}

// A complete code-length code: 13 symbols of 4 bits, 6 of 5 bits.
std::vector<unsigned char> codeLengthCode()
{
    // The code is complete because 13/16 + 6/32 = 1.
    std::vector<unsigned char> lengths(19, 4);
    for (unsigned symbol : {1, 2, 3, 4, 5, 6})
        lengths[symbol] = 5;
    return lengths;
}

// Code-length symbols for an array of lengths, one symbol per length.
std::vector<LengthSymbol> plainLengths(std::vector<unsigned char> const& parLengths)
{
    std::vector<LengthSymbol> symbols;
    for (unsigned char length : parLengths)
        symbols.push_back({length});
    return symbols;
}

// Writes every length with one code-length symbol and no repeats, then the tokens and end of
// block.
void dynamicBlock(BitWriter& parWriter, bool parFinal, std::vector<unsigned char> const& parLiteralLengths,
                  std::vector<unsigned char> const& parDistanceLengths, std::vector<Token> parTokens)
{
    std::vector<unsigned char> all = parLiteralLengths;
    all.insert(all.end(), parDistanceLengths.begin(), parDistanceLengths.end());
    dynamicHeader(parWriter, parFinal, unsigned(parLiteralLengths.size()), unsigned(parDistanceLengths.size()),
                  codeLengthCode(), plainLengths(all));
    parTokens.push_back(raw(256));
    writeTokens(parWriter, parTokens, Code(parLiteralLengths), Code(parDistanceLengths));
}

// 286 literal/length symbols (226 of 8 bits, 60 of 9) and 30 distance codes
// (28 of 5 bits, 2 of 4): HLIT 29 and HDIST 29, both complete.
std::vector<unsigned char> fullLiteralLengths()
{
    // Both codes are complete: 226/256 + 60/512 = 1 and 28/32 + 2/16 = 1.
    std::vector<unsigned char> lengths(286, 8);
    std::fill(lengths.begin() + 226, lengths.end(), 9);
    return lengths;
}
std::vector<unsigned char> fullDistanceLengths()
{
    std::vector<unsigned char> lengths(30, 5);
    lengths[0] = lengths[1] = 4;
    return lengths;
}

std::vector<Token> text(std::string const& parText)
{
    std::vector<Token> tokens;
    for (char c : parText)
        tokens.push_back(lit((unsigned char)c));
    return tokens;
}

std::vector<Token> operator+(std::vector<Token> parA, std::vector<Token> const& parB)
{
    parA.insert(parA.end(), parB.begin(), parB.end());
    return parA;
}

Bytes bytesOf(std::string const& parText)
{
    return Bytes(parText.begin(), parText.end());
}

TEST(Inflate, HandMadeValidStreams)
{
    struct Case
    {
        char const* name;
        Bytes zlib;
        Bytes expected;
    };
    std::vector<Case> cases;
    {
        BitWriter w;
        // The matches overlap their own output. Distance 2 repeats "ab" for 10 bytes, and distance
        // 1 repeats the last "b" 258 times.
        fixedBlock(w, text("ab") + std::vector<Token>{match(10, 2), match(258, 1)}, true);
        cases.push_back({"runs of two bytes and one byte", w.zlib(),
                         bytesOf("ab" + std::string("ababababab") + std::string(258, 'b'))});
    }
    {
        BitWriter w;
        fixedBlock(w, text("A") + std::vector<Token>{raw(286)} + text("B") + std::vector<Token>{raw(287)}, true);
        cases.push_back({"symbols 286 and 287 produce nothing", w.zlib(), bytesOf("AB")});
    }
    {
        BitWriter w;
        storedBlock(w, {}, false);
        storedBlock(w, bytesOf("xyz"), false);
        storedBlock(w, {}, true);
        cases.push_back({"stored blocks of length 0", w.zlib(), bytesOf("xyz")});
    }
    {
        // stored data that ends exactly at the end of a half, then literals
        // and a match that reaches back across the halves
        Bytes const first = makeData("random", 32768, 4);
        BitWriter w;
        storedBlock(w, first, false);
        fixedBlock(w, text("tail") + std::vector<Token>{match(20, 30)}, true);
        Bytes expected = first;
        append(expected, bytesOf("tail"));
        // Copies one byte at a time from 30 back, the way an overlapping match is decoded.
        for (unsigned k = 0; k < 20; ++k)
            expected.push_back(expected[expected.size() - 30]);
        cases.push_back({"stored data filling a half", w.zlib(), expected});
    }
    {
        // a final block whose output ends exactly at the end of a half
        Bytes const first = makeData("random", 32760, 5);
        BitWriter w;
        storedBlock(w, first, false);
        // Distance 32760 reaches back to the first byte, so the output ends at 32768.
        fixedBlock(w, std::vector<Token>{match(8, 32760)}, true);
        Bytes expected = first;
        expected.insert(expected.end(), first.begin(), first.begin() + 8);
        cases.push_back({"final output ends at a half", w.zlib(), expected});
    }
    {
        BitWriter w;
        dynamicBlock(w, false, fullLiteralLengths(), fullDistanceLengths(),
                     text("dynamic ") + std::vector<Token>{match(258, 8), match(3, 5)});
        fixedBlock(w, text("fixed") + std::vector<Token>{match(5, 5)}, false);
        dynamicBlock(w, true, fullLiteralLengths(), fullDistanceLengths(), text("again"));
        std::string expected = "dynamic ";
        // The first 258 bytes repeat "dynamic " from 8 back, and the last 3 copy from 5 back.
        for (unsigned k = 0; k < 258 + 3; ++k)
            expected += expected[expected.size() - (k < 258 ? 8 : 5)];
        expected += "fixedfixed";
        expected += "again";
        cases.push_back({"HLIT 29, HDIST 29, fixed between dynamic", w.zlib(), bytesOf(expected)});
    }
    {
        // one distance code only (one bit), and code-length symbol 16 first,
        // which repeats length 0
        std::vector<unsigned char> literals = fullLiteralLengths();
        std::vector<unsigned char> distances = {0, 0, 0, 1};
        // 16 with extra 3 repeats 3 + 3 = 6 times and 17 with extra 0 gives 3 zeros, so symbols 0
        // to 8 get no code.
        std::vector<LengthSymbol> symbols = {{16, 3}, {17, 0}}; // 6 + 3 zeros
        for (unsigned k = 9; k < 286; ++k)
            symbols.push_back({literals[k]});
        literals[0] = literals[1] = literals[2] = literals[3] = literals[4] = literals[5] = literals[6] = literals[7] =
            literals[8] = 0;
        // give the 9 lost 8-bit codes to symbols that were 9 bits: 18 of them
        for (unsigned k = 226; k < 244; ++k)
            literals[k] = 8;
        // The symbols are filled in again from the changed lengths. The code stays complete:
        // 235/256 + 42/512 = 1.
        for (unsigned k = 9; k < 286; ++k)
            symbols[k - 9 + 2] = {literals[k]};
        for (unsigned char length : distances)
            symbols.push_back({length});
        BitWriter w;
        dynamicHeader(w, true, 286, 4, codeLengthCode(), symbols);
        // Only distance symbol 3 (distance 4) has a code, one bit long. The match of 12 copies
        // "one " three times.
        writeTokens(w, text("one ") + std::vector<Token>{match(12, 4)} + std::vector<Token>{raw(256)}, Code(literals),
                    Code(distances));
        cases.push_back({"single distance code, repeat 16 first", w.zlib(), bytesOf("one one one one ")});
    }
    {
        // complete codes with one code of each length from 1 to 14 and two of
        // 15, for literals, lengths and distances: codes longer than the
        // first level of every lookup, decoded in the middle of a long block
        std::vector<unsigned char> literals(286, 0);
        std::vector<unsigned char> distances(30, 0);
        for (unsigned k = 0; k < 14; ++k)
        {
            // Literals 'a' to 'n' get lengths 1 to 14, and 256 and 257 get 15, so 1/2 + ... +
            // 1/2^14 + 2/2^15 = 1. Distance symbol k gets length 14 - k, so symbol 13 is one bit
            // long.
            literals['a' + k] = (unsigned char)(k + 1);
            distances[k] = (unsigned char)(14 - k);
        }
        literals[256] = literals[257] = 15;
        distances[14] = distances[15] = 15;
        std::vector<Token> tokens;
        std::string expected;
        for (unsigned round = 0; round < 400; ++round)
        {
            for (unsigned k = 0; k < 14; ++k)
            {
                tokens.push_back(lit((unsigned char)('a' + (k * round) % 14)));
                expected += char('a' + (k * round) % 14);
            }
            // distance symbols 15 (15 bits), 14 (15 bits) and 0 (14 bits)
            for (unsigned distance : {200u, 150u, 1u})
            {
                // A match may not reach before the first byte, so distances longer than the output
                // so far are skipped.
                if (expected.size() < distance)
                    continue;
                tokens.push_back(match(3, distance));
                for (unsigned k = 0; k < 3; ++k)
                    expected += expected[expected.size() - distance];
            }
        }
        BitWriter w;
        dynamicBlock(w, true, literals, distances, tokens);
        cases.push_back({"codes of 1 to 15 bits", w.zlib(), bytesOf(expected)});
    }
    for (Case const& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(inflateOurs(test.zlib) == test.expected);
    }
}

TEST(Inflate, DamagedStreamsEndWithTheBytesBeforeTheDamage)
{
    struct Case
    {
        char const* name;
        Bytes zlib;
        Bytes expected;
    };
    std::vector<Case> cases;
    auto good = text("good");
    {
        BitWriter w;
        fixedBlock(w, good, false);
        // After a good non-final block comes a block with the reserved type 3. The 16 bits after
        // it are filler.
        w.put(1, 1);
        w.put(3, 2); // BTYPE 3
        w.put(0xFFFF, 16);
        cases.push_back({"block type 3", w.zlib(), bytesOf("good")});
    }
    {
        BitWriter w;
        // Distance 5 with only 4 bytes out; "never" must not appear.
        fixedBlock(w, good + std::vector<Token>{match(3, 5)} + text("never"), true);
        cases.push_back({"distance before the first byte", w.zlib(), bytesOf("good")});
    }
    {
        BitWriter w;
        fixedBlock(w, good + std::vector<Token>{matchWithDistanceSymbol(3, 30)}, true);
        cases.push_back({"fixed distance symbol 30", w.zlib(), bytesOf("good")});
    }
    {
        BitWriter w;
        fixedBlock(w, good + std::vector<Token>{matchWithDistanceSymbol(3, 31)}, true);
        cases.push_back({"fixed distance symbol 31", w.zlib(), bytesOf("good")});
    }
    {
        // 32 distance codes of 5 bits: complete, but 30 has no distance
        BitWriter w;
        // HDIST 32 still fits the 5-bit field, because 31 is written.
        dynamicBlock(w, true, fullLiteralLengths(), std::vector<unsigned char>(32, 5),
                     good + std::vector<Token>{matchWithDistanceSymbol(3, 30)});
        cases.push_back({"dynamic distance symbol 30", w.zlib(), bytesOf("good")});
    }
    {
        BitWriter w;
        fixedBlock(w, good, false);
        std::vector<unsigned char> over = fullLiteralLengths();
        // 227/256 + 59/512 = 513/512, which is more than complete.
        over[285] = 8; // one 8-bit code too many: over-subscribed
        dynamicBlock(w, true, over, fullDistanceLengths(), text("bad"));
        cases.push_back({"over-subscribed literal code", w.zlib(), bytesOf("good")});
    }
    {
        BitWriter w;
        fixedBlock(w, good, false);
        std::vector<unsigned char> incomplete = fullLiteralLengths();
        // 226/256 + 59/512 + 1/1024 = 1023/1024, which leaves one code unused.
        incomplete[285] = 10;
        dynamicBlock(w, true, incomplete, fullDistanceLengths(), text("bad"));
        cases.push_back({"incomplete literal code", w.zlib(), bytesOf("good")});
    }
    {
        BitWriter w;
        fixedBlock(w, good, false);
        std::vector<unsigned char> distances = fullDistanceLengths();
        // 27/32 + 2/16 + 1/64 = 63/64.
        distances[29] = 6;
        dynamicBlock(w, true, fullLiteralLengths(), distances, text("bad"));
        cases.push_back({"incomplete distance code", w.zlib(), bytesOf("good")});
    }
    {
        BitWriter w;
        fixedBlock(w, good, false);
        // 19/16 is more than 1.
        std::vector<unsigned char> lengths(19, 4); // 19 codes of 4 bits: over-subscribed
        dynamicHeader(w, true, 257, 1, lengths, {});
        cases.push_back({"over-subscribed code-length code", w.zlib(), bytesOf("good")});
    }
    {
        BitWriter w;
        fixedBlock(w, good, false);
        std::vector<LengthSymbol> symbols = plainLengths(fullLiteralLengths());
        // Symbol 18 repeats 11 plus its extra value, so 127 gives 138.
        symbols.push_back({18, 127}); // 138 zeros where 30 lengths are left
        dynamicHeader(w, true, 286, 30, codeLengthCode(), symbols);
        cases.push_back({"repeat past the lengths", w.zlib(), bytesOf("good")});
    }
    {
        BitWriter w;
        fixedBlock(w, good, false);
        dynamicBlock(w, true, fullLiteralLengths(), fullDistanceLengths(), text("lost"));
        Bytes zlib = w.zlib();
        // The cut takes off the 4 Adler bytes and 8 bytes of the last block.
        zlib.resize(zlib.size() - 12); // cut inside the second block's data
        cases.push_back({"truncated", zlib, bytesOf("good")});
    }
    {
        BitWriter w;
        storedBlock(w, bytesOf("stored data"), true);
        Bytes zlib = w.zlib();
        // 2 header bytes, 1 byte of block-header bits, 4 bytes of LEN and NLEN, then 6 data bytes:
        // "stored".
        zlib.resize(2 + 5 + 6); // LEN says 11, 6 come
        cases.push_back({"truncated stored block", zlib, bytesOf("stored")});
    }
    {
        // A header alone produces no bytes.
        cases.push_back({"no data", {0x78, 0x01}, {}});
    }
    for (Case const& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(inflateOurs(test.zlib) == test.expected);
    }
}

TEST(Inflate, TreesHeldWhenReadingStopsEarlyAreReleased)
{
    // the reader takes exactly the first half; the final end of block is never
    // decoded, so the dynamic trees are still held when the stream is closed
    Bytes const data = makeData("text", 32768 + 1000, 2);
    Bytes const zlib = compressWith(data, 6, Z_DEFAULT_STRATEGY);
    ASSERT_EQ(inflateOurs(zlib, 32768), Bytes(data.begin(), data.begin() + 32768));
    // CheckLeaks prints its verdict, so stdout is captured and compared.
    testing::internal::CaptureStdout();
    Global::gMemoryManager.CheckLeaks();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No leaks detected.\n");
}

} // namespace
