// PNG records shared by the decoder (chunk headers, the header chunk) and the
// buffered file reader through which every byte after the first 33 of a file
// is read.
//
// The reader keeps a 65536-byte window on the file. Each operation first
// applies the size of the item read before it (the pending move), so that an
// item's address stays valid until the next operation. When the position
// reaches BUFFER_SLIDE the window slides: its last 7 bytes move to the front
// and the rest is refilled from the file, so at least 8 consecutive bytes
// always lie ahead of the position.
#pragma once

#include <cstdio>

namespace Global::PNG
{

constexpr unsigned BUFFER_SIZE = 65536;
constexpr unsigned BUFFER_SLIDE = 65529;

// Chunk lengths above this are not PNG and are refused.
constexpr unsigned long long MAX_CHUNK_LENGTH = 0x7FFFFFFFull;

// Kinds of chunk header, as stored in s_partial_chunk::kind.
enum E_CHUNK_KIND : int
{
    CHUNK_INVALID = -1, // length above MAX_CHUNK_LENGTH
    CHUNK_NONE = 0,     // no header could be read: the file ended
    CHUNK_IHDR = 1,
    CHUNK_IDAT = 2,
    CHUNK_PLTE = 3,
    CHUNK_IEND = 4,
    CHUNK_OTHER = 5,
};

// One chunk header. length in host order; type is the four letters read as a
// big-endian number, first letter most significant.
struct s_partial_chunk
{
    unsigned length = 0;
    unsigned type = 0;
    int kind = CHUNK_NONE;
};

// The header chunk as read; nothing in it is trusted until createImageData
// has validated it.
struct s_IHDR_chunk
{
    s_partial_chunk* chunk = nullptr; // unused
    unsigned width = 0;
    unsigned height = 0;
    unsigned char bitDepth = 0;
    unsigned char colorType = 0;
    unsigned char compressionMethod = 0;
    unsigned char filterMethod = 0;
    unsigned char interlaceMethod = 0;
    unsigned crc = 0; // kept, never checked
};

struct s_buffer
{
    unsigned char window[BUFFER_SIZE];
    unsigned position;       // next byte in window
    unsigned long long move; // size of the last item read, applied by the next operation
    unsigned count;          // valid bytes in window
    FILE* file;
};

// Type names of kinds 1 to 4.
extern const unsigned char CHUNK_r_code[4][4];

// Reads a big-endian 32-bit number from 4 bytes.
inline unsigned readBigEndian32(unsigned char const* parBytes)
{
    return (unsigned(parBytes[0]) << 24) | (unsigned(parBytes[1]) << 16) | (unsigned(parBytes[2]) << 8) |
           unsigned(parBytes[3]);
}

// Every operation returns whether it succeeded. An item (4 bytes, 1 byte) is
// delivered only when at least one more byte of the file follows it.
bool newBuffer(s_buffer* parBuffer, FILE* parFile);
bool updateBufferAndSetMove(s_buffer* parBuffer, unsigned long long parMove);
bool advanceBuffer(s_buffer* parBuffer);
// Address of the next 4 bytes inside the window, valid until the next operation.
bool getQuadBuffer(s_buffer* parBuffer, unsigned char const** parout);
// The next 4 bytes as a big-endian number.
bool getRevQuadBuffer(s_buffer* parBuffer, unsigned* parout);
bool getSingleCopBuffer(s_buffer* parBuffer, unsigned char* parout);
// Skips n bytes; fails when the position is then not below the data read.
bool jumpBuffer(s_buffer* parBuffer, unsigned long long parN);
// Copies n bytes; fails when the file ends first (the bytes there were are copied).
bool copyFromBuffer(s_buffer* parBuffer, unsigned char* parDestination, unsigned long long parN);
// Same, and tells how many bytes were copied.
bool copyFromBufferCounted(s_buffer* parBuffer, unsigned char* parDestination, unsigned long long parN,
                           unsigned long long* parCopied);

// Reads a chunk header into the record and returns its kind: CHUNK_NONE when
// none could be read, CHUNK_INVALID when its length is not a PNG length.
int getChunkFromTableBuffer(s_partial_chunk* parChunk, s_buffer* parBuffer);

} // namespace Global::PNG
