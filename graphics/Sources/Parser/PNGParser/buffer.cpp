// Buffered file reader and chunk-header recognition.
#include "graphics/Sources/Parser/PNGParser/buffer.h"

#include <cstring> // for memcpy, memmove, memcmp

namespace Global::PNG
{

// Row kind - 1 holds the type letters of kinds 1 to 4, the row that getChunkFromTableBuffer
// compares a candidate against.
const unsigned char CHUNK_r_code[4][4] = {
    {'I', 'H', 'D', 'R'},
    {'I', 'D', 'A', 'T'},
    {'P', 'L', 'T', 'E'},
    {'I', 'E', 'N', 'D'},
};

namespace
{

    // Moves the position to parTarget (counted from the window's start), sliding
    // the window as often as needed. Once the file is exhausted nothing more can
    // come, so a target beyond the data leaves an empty window at once instead of
    // sliding through nothing.
    void seekWindow(s_buffer* parBuffer, unsigned long long parTarget)
    {
        // Each pass keeps the window's last 7 bytes (BUFFER_SIZE - BUFFER_SLIDE) at the front;
        // with a full window and a target of 70000, one pass leaves a target of 4471 and refills
        // up to 65529 bytes.
        while (parTarget >= BUFFER_SLIDE)
        {
            // A short last fill is taken as the end of the file: later passes only shift what
            // remains and read nothing.
            bool const exhausted = parBuffer->count < BUFFER_SIZE;
            if (exhausted && parTarget >= parBuffer->count)
            {
                parBuffer->count = 0;
                parBuffer->position = 0;
                return;
            }
            std::memmove(parBuffer->window, parBuffer->window + BUFFER_SLIDE, BUFFER_SIZE - BUFFER_SLIDE);
            parTarget -= BUFFER_SLIDE;
            if (exhausted)
            {
                parBuffer->count -= BUFFER_SLIDE; // count > parTarget + BUFFER_SLIDE here
            }
            else
            {
                size_t const read =
                    std::fread(parBuffer->window + (BUFFER_SIZE - BUFFER_SLIDE), 1, BUFFER_SLIDE, parBuffer->file);
                // The 7 kept bytes plus whatever the read returned.
                parBuffer->count = unsigned(BUFFER_SIZE - BUFFER_SLIDE + read);
            }
        }
        parBuffer->position = unsigned(parTarget);
    }

    // Applies the pending move and leaves none.
    void applyPendingMove(s_buffer* parBuffer)
    {
        seekWindow(parBuffer, parBuffer->position + parBuffer->move);
        parBuffer->move = 0;
    }

} // namespace

bool newBuffer(s_buffer* parBuffer, FILE* parFile)
{
    parBuffer->file = parFile;
    parBuffer->position = 0;
    parBuffer->move = 0;
    parBuffer->count = unsigned(std::fread(parBuffer->window, 1, BUFFER_SIZE, parFile));
    return parBuffer->count > 0;
}

bool updateBufferAndSetMove(s_buffer* parBuffer, unsigned long long parMove)
{
    // The previous item's move is applied first, so that only one move is ever pending.
    applyPendingMove(parBuffer);
    parBuffer->move = parMove;
    return true;
}

bool advanceBuffer(s_buffer* parBuffer)
{
    // Only slides the window when the position has reached BUFFER_SLIDE; a pending move stays
    // pending.
    seekWindow(parBuffer, parBuffer->position);
    return true;
}

bool getQuadBuffer(s_buffer* parBuffer, unsigned char const** parout)
{
    *parout = nullptr;
    applyPendingMove(parBuffer);
    // Needs a byte beyond the four: with count 100, position 96 fails even though bytes 96 to 99
    // are there.
    if (parBuffer->position + 4 >= parBuffer->count)
    {
        return false;
    }
    *parout = parBuffer->window + parBuffer->position;
    parBuffer->move = 4;
    return true;
}

bool getRevQuadBuffer(s_buffer* parBuffer, unsigned* parout)
{
    *parout = 0;
    unsigned char const* bytes = nullptr;
    if (!getQuadBuffer(parBuffer, &bytes))
    {
        return false;
    }
    *parout = readBigEndian32(bytes);
    return true;
}

bool getSingleCopBuffer(s_buffer* parBuffer, unsigned char* parout)
{
    *parout = 0;
    applyPendingMove(parBuffer);
    if (parBuffer->position + 1 >= parBuffer->count)
    {
        return false;
    }
    *parout = parBuffer->window[parBuffer->position];
    parBuffer->move = 1;
    return true;
}

bool jumpBuffer(s_buffer* parBuffer, unsigned long long parN)
{
    applyPendingMove(parBuffer);
    // Clamps the skip so that position + parN cannot wrap past 2^64; seekWindow then empties the
    // window for any target beyond the data.
    unsigned long long const room = ~0ull - parBuffer->position;
    seekWindow(parBuffer, parBuffer->position + (parN < room ? parN : room));
    return parBuffer->position < parBuffer->count;
}

bool copyFromBufferCounted(s_buffer* parBuffer, unsigned char* parDestination, unsigned long long parN,
                           unsigned long long* parCopied)
{
    *parCopied = 0;
    applyPendingMove(parBuffer);
    while (parN > 0)
    {
        // Slides before copying once earlier passes have run the position up to BUFFER_SLIDE or
        // past it.
        if (parBuffer->position >= BUFFER_SLIDE)
        {
            seekWindow(parBuffer, parBuffer->position);
        }
        // The file ended first; *parCopied already holds the bytes copied in earlier passes.
        if (parBuffer->position >= parBuffer->count)
        {
            return false;
        }
        unsigned long long const available = parBuffer->count - parBuffer->position;
        unsigned long long const piece = parN < available ? parN : available;
        std::memcpy(parDestination, parBuffer->window + parBuffer->position, size_t(piece));
        parDestination += piece;
        parBuffer->position += unsigned(piece);
        parN -= piece;
        *parCopied += piece;
    }
    return true;
}

bool copyFromBuffer(s_buffer* parBuffer, unsigned char* parDestination, unsigned long long parN)
{
    unsigned long long copied = 0;
    return copyFromBufferCounted(parBuffer, parDestination, parN, &copied);
}

int getChunkFromTableBuffer(s_partial_chunk* parChunk, s_buffer* parBuffer)
{
    // Kind by the fourth letter's bit 0 and bit 4: "IEND", "PLTE", "IDAT" or
    // "IHDR", and a letter with both bits set, which none of the four has.
    static const unsigned reroute[4] = {CHUNK_IEND, CHUNK_PLTE, CHUNK_IDAT, CHUNK_OTHER};

    unsigned length = 0;
    unsigned char const* type = nullptr;
    // A header is a big-endian length followed by the four type letters; type points into the
    // window and is read before any other operation could move it.
    if (!getRevQuadBuffer(parBuffer, &length) || !getQuadBuffer(parBuffer, &type))
    {
        parChunk->kind = CHUNK_NONE;
        return CHUNK_NONE;
    }
    unsigned char const last = type[3];
    // Picks a candidate kind from two bits of the last letter: for "tEXt", 't' (0x74) has bit 0
    // clear and bit 4 set, giving index 2 and the candidate CHUNK_IDAT.
    int kind = int(reroute[(last & 1) | (((last >> 4) & 1) << 1)]);
    // The full compare confirms the candidate, so "tEXt" falls to CHUNK_OTHER while "IDAT" stays
    // CHUNK_IDAT.
    if (kind != CHUNK_OTHER && std::memcmp(type, CHUNK_r_code[kind - 1], 4) != 0)
    {
        kind = CHUNK_OTHER;
    }
    // The length check comes last and overrides any kind, but the length and type are still
    // stored.
    if (length > MAX_CHUNK_LENGTH)
    {
        kind = CHUNK_INVALID;
    }
    parChunk->length = length;
    parChunk->type = readBigEndian32(type);
    parChunk->kind = kind;
    return kind;
}

} // namespace Global::PNG
