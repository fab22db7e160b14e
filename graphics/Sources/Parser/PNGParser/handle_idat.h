// IDAT reader: the zlib stream stored in a file's consecutive "IDAT" chunks,
// delivered as one run of bits (least significant first, as DEFLATE packs
// them) and bytes. Chunk data is gathered into a 32768-byte buffer; crossing
// to the next chunk happens only when that buffer is refilled, and when the
// sequence ends the header of the chunk that follows is left in the chunk
// walk's record.
//
// Every read checks the position against the limit: once the data has run out
// every read fails and the position stays where it is.
#pragma once

#include "graphics/Sources/Parser/PNGParser/buffer.h"

namespace Global::PNG
{

constexpr unsigned IDAT_BUFFER_SIZE = 32768;

struct s_idat_handler
{
    unsigned position = 0; // current byte in data
    unsigned char bit = 0; // next bit of the current byte, 0 the least significant
    unsigned char data[IDAT_BUFFER_SIZE];
    unsigned limit = 0; // valid bytes in data
    bool endOfSequence = false;
    // zlib header, kept as read and never checked
    unsigned char CMF = 0;
    unsigned char FLG = 0;
    unsigned char compressionMethod = 0;
    unsigned char windowSize = 0;
    unsigned char presetDictionary = 0;
    unsigned dictionaryId = 0;
    unsigned long long remaining = 0; // data bytes of the current chunk not yet taken
    s_partial_chunk* chunk = nullptr; // the chunk walk's header record
    s_buffer* buffer = nullptr;
};

extern const unsigned char mask_array[8];

bool newIdatHandler(s_idat_handler* parHandler, s_buffer* parBuffer, s_partial_chunk* parChunk);
// Starts the sequence at the first "IDAT" chunk, whose header was just read,
// and reads the zlib header. Fails when the chunk cannot hold the whole header.
bool treatIDAT(s_idat_handler* parHandler, s_partial_chunk const* parChunk, s_buffer* parBuffer);
bool updateIdatBuffer(s_idat_handler* parHandler);
bool endIdatBlockReached(s_idat_handler* parHandler);
// After the image: drops the rest of the sequence, up to the header of the
// chunk after it (or kind CHUNK_NONE in the record when the file ended).
void passOverIdatSequence(s_idat_handler* parHandler);

bool getBoolFromBit(s_idat_handler* parHandler, unsigned char* parBit);
bool getNbitCharIdat(s_idat_handler* parHandler, unsigned char* parValue, unsigned char parN);
// Up to 16 bits, the first one least significant.
bool getNbitShortIdat(s_idat_handler* parHandler, unsigned short* parValue, unsigned char parN);
bool get1bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue);
bool get2bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue);
bool get3bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue);
bool get4bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue);
bool get5bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue);
bool get6bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue);
bool get7bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue);
bool get8bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue);
// 5 bits, the first one most significant.
bool getFromStrongToLow5bitCharIdat(s_idat_handler* parHandler, unsigned char* parValue);
bool getAByteIdat(s_idat_handler* parHandler, unsigned char* parByte);
bool bytePassage(s_idat_handler* parHandler);
bool skipToNextByte(s_idat_handler* parHandler);
// n bytes from a byte boundary; parCopied (may be null) tells how many came.
bool copyFromIdat(s_idat_handler* parHandler, unsigned char* parDestination, unsigned long long parN,
                  unsigned long long* parCopied = nullptr);
// One bit for a tree walk: 1 or 0, or -1 when the data has run out.
int checkNextBitBool(s_idat_handler* parHandler);
// The current byte and three more are in the buffer.
bool is3BytesFree(s_idat_handler const* parHandler);
void manageByteBit(unsigned char parBits, unsigned char parBytes, s_idat_handler* parHandler);
void manageAddBit(unsigned char parBits, s_idat_handler* parHandler);

} // namespace Global::PNG
