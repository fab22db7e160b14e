// Inflate (DEFLATE decompression) of the image's zlib stream into an output
// window of two 32768-byte halves, from which the row decoder pulls rows.
//
// Decoding runs on demand: when the reader needs bytes not yet produced, one
// decode round fills the current write half to its end (or to the end of the
// stream). The two halves form one 65536-byte ring, so a back-reference
// (at most 32768 bytes) never touches a byte the reader has not consumed.
//
// Damaged data never makes the decoder read or write outside its arrays: code
// sets that are over-subscribed or incomplete (but for the single-code cases
// DEFLATE allows), bad repeats, distance symbols 30 and 31, distances before
// the first byte produced and a failed block start all end the stream; the
// bytes produced until then stay readable.
//
// Literal/length and distance codes are decoded through two-level lookup
// tables (8 bits, then 7 more), 64 bits of input at a time while the IDAT
// buffer allows; near the buffer's end symbols are decoded bit by bit.
#pragma once

#include "graphics/Sources/Parser/PNGParser/handle_idat.h"

namespace Global::PNG
{

constexpr unsigned UNZIB_HALF = 32768;
constexpr unsigned UNZIB_ACCEL_SIZE = 256 + 256 * 128;
constexpr unsigned UNZIB_FAST_SIZE = 2048; // first level of the fast loop: 11 bits

// Canonical Huffman code of one alphabet.
//
// nodes: entries in pairs; the pair at index i is a node, entry i taken on a
// 0 bit and entry i + 1 on a 1 bit, the root at 0. An entry >= 0 is the index
// of the next pair; a negative one is a leaf holding symbol - count, or
// TREE_NO_CODE where no code of the set leads.
struct s_huffman_tree
{
    unsigned short count = 0;         // symbols
    unsigned char* lengths = nullptr; // code length per symbol, 0 = unused
    short* nodes = nullptr;
    unsigned short nodeCount = 0;
    bool ownsLengths = false; // the two trees of a dynamic block share one array
};

constexpr short TREE_NO_CODE = -32768;

// Lookup table entry, 16 bits: bit 15 set = the entry gives a symbol (bits 0
// to 8) and its code length ((bits 13-14) * 8 + bits 9-11); bit 15 clear (first
// level only) = bits 0 to 14 name a second-level block of 128 entries.
constexpr unsigned short ACCEL_INVALID = 0x8000 | 0x1FF; // no code: symbol 511, length 0

struct s_unzib_stream
{
    unsigned char window[2 * UNZIB_HALF];           // half 0 followed by half 1
    unsigned short accel[UNZIB_ACCEL_SIZE];         // literal/length codes
    unsigned short distanceAccel[UNZIB_ACCEL_SIZE]; // distance codes
    unsigned fastLiteral[UNZIB_FAST_SIZE];          // 11-bit first levels of the two, for the fast loop
    unsigned fastDistance[UNZIB_FAST_SIZE];
    s_idat_handler* reader;
    unsigned char writeHalf;
    unsigned char readHalf;
    unsigned readPosition;  // next byte to hand out in the read half, 0 to 32768
    unsigned writePosition; // next byte to write in the write half, 0 to 32767
    unsigned char BFINAL;
    unsigned char BTYPE; // 0 stored, 1 fixed codes, 2 dynamic codes
    s_huffman_tree* literalTree;
    s_huffman_tree* distanceTree;
    s_huffman_tree* fixedTree; // made at the first fixed block, kept to the end
    bool ended;
    bool producing;  // the current round goes on
    bool fixedAccel; // the lookup tables hold the fixed codes
    unsigned short LEN;
    unsigned short NLEN; // read, never compared
    unsigned short storedRemaining;
    unsigned long long produced; // bytes written so far
};

extern const unsigned char table_length_val[29];
extern const unsigned char table_length_bitcount[29];
extern const unsigned short table_dist_val[30];
extern const unsigned char table_dist_bitcount[30];
extern const unsigned char order_of_tree_code_length[19];
extern const unsigned char lookup[16];

// Starts the stream after the zlib header and runs the first round.
bool newUnzibStream(s_unzib_stream* parStream, s_idat_handler* parReader);
// Releases the trees still held; the stream is ended afterwards.
void closeUnzibStream(s_unzib_stream* parStream);

// Reading side: false when the stream ended before the bytes were there
// (the bytes there were are copied; parCopied, when given, counts them).
bool getUnzibSinglet(unsigned char* parByte, s_unzib_stream* parStream);
bool copyUnzibToTarg(unsigned char* parDestination, unsigned parN, s_unzib_stream* parStream,
                     unsigned* parCopied = nullptr);
// One decode round.
bool updateUnzibBuffer(s_unzib_stream* parStream);

// Blocks.
bool newBlockUnzib(s_unzib_stream* parStream);
bool preTreatUncompressed(s_unzib_stream* parStream);
bool applyRuleUncompressed(s_unzib_stream* parStream);
bool generateDefaultTree(s_unzib_stream* parStream);
bool generateHuffmanTree(s_unzib_stream* parStream);
bool reachEOB(s_unzib_stream* parStream);

// Trees.
bool generateLengthArrayFromTreeCode(s_huffman_tree* parCodeLengthTree, unsigned char* parLengths, unsigned short parN,
                                     s_unzib_stream* parStream);
bool generateTreeBody(s_huffman_tree* parTree);
bool subGenerateTreeBody(s_huffman_tree* parTree, unsigned char* parCounts, unsigned short* parFirstSymbols);
void deleteHuffTree(s_huffman_tree* parTree);

// Lookup tables.
bool generateAccel(s_unzib_stream* parStream, s_huffman_tree* parTree);
bool fillUpAccel_GEN(unsigned short* parTable, unsigned char* parCounts, unsigned short* parFirstSymbols,
                     unsigned short* parNextCodes, s_huffman_tree* parTree);
unsigned char reverse(unsigned char parByte);
// Only while is3BytesFree holds; false for a bit pattern that is no code.
bool getNextAccel_GEN(unsigned short const* parTable, unsigned short* parSymbol, s_idat_handler* parReader);

// Symbols.
bool getNextHuffSymbol(s_huffman_tree* parTree, s_unzib_stream* parStream, unsigned short* parSymbol);
bool applyTreeRule(unsigned short parSymbol, s_unzib_stream* parStream);

// Output.
bool copySingletToUnzlib(unsigned char parByte, s_unzib_stream* parStream);
bool decodeAndMove(unsigned short parSymbol, s_unzib_stream* parStream);
bool subFonctionMoveLength(unsigned short& parLength, unsigned short parSymbol, s_unzib_stream* parStream);
bool subFonctionMoveDist(unsigned short& parDistance, unsigned short parSymbol, s_unzib_stream* parStream);
bool copyDistLength(unsigned short parLength, unsigned short parDistance, s_unzib_stream* parStream);
bool setBlockToUnzlib(unsigned char parValue, unsigned short parN, s_unzib_stream* parStream);
bool copyBlockToUnzlib(unsigned char const* parSource, unsigned short parN, s_unzib_stream* parStream);

} // namespace Global::PNG
