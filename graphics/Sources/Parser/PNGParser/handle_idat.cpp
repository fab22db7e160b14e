// IDAT reader: chunk passage, refills and the bit and byte reads.
#include "graphics/Sources/Parser/PNGParser/handle_idat.h"

#include <cstring> // for memcpy

namespace Global::PNG
{

// Single-bit masks: entry k has only bit k set, so mask_array[3] is 0x08.
const unsigned char mask_array[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

namespace
{

    // True when the current byte is in the buffer, refilling once it is used up.
    inline bool ensureData(s_idat_handler* parHandler)
    {
        if (parHandler->position < parHandler->limit)
        {
            return true;
        }
        // A refill restarts at position 0, so the test after it asks whether the refill brought
        // any byte. Once the sequence has ended the refill returns at once, leaving position at
        // the limit, and the test stays false.
        updateIdatBuffer(parHandler);
        return parHandler->position < parHandler->limit;
    }

    inline void advanceBit(s_idat_handler* parHandler)
    {
        // Bits are taken from bit 0 upward. After bit 7 the read moves to bit 0 of the next byte,
        // which may lie at the limit until ensureData refills.
        if (++parHandler->bit == 8)
        {
            parHandler->bit = 0;
            ++parHandler->position;
        }
    }

} // namespace

bool newIdatHandler(s_idat_handler* parHandler, s_buffer* parBuffer, s_partial_chunk* parChunk)
{
    // Clears the read state. Limit 0 makes the first read go to a refill. Always returns true.
    parHandler->position = 0;
    parHandler->bit = 0;
    parHandler->limit = 0;
    parHandler->endOfSequence = false;
    parHandler->remaining = 0;
    parHandler->chunk = parChunk;
    parHandler->buffer = parBuffer;
    return true;
}

bool treatIDAT(s_idat_handler* parHandler, s_partial_chunk const* parChunk, s_buffer* parBuffer)
{
    parHandler->buffer = parBuffer;
    // The whole length of the first chunk is counted, header bytes included, and is then reduced
    // by what is taken here.
    parHandler->remaining = parChunk->length;
    // The zlib header is read straight from the file, so the first chunk must
    // hold all of it; otherwise the sequence is only passed over.
    if (parHandler->remaining < 2 || !getSingleCopBuffer(parBuffer, &parHandler->CMF) ||
        !getSingleCopBuffer(parBuffer, &parHandler->FLG))
    {
        return false;
    }
    parHandler->remaining -= 2;
    // The low nibble is the method and the high nibble the window field: CMF 0x78 gives method 8
    // and window field 7.
    parHandler->compressionMethod = parHandler->CMF & 15;
    parHandler->windowSize = parHandler->CMF >> 4;
    // Bit 5 of FLG is the preset dictionary flag; the field keeps 0x20 or 0, not 1.
    parHandler->presetDictionary = parHandler->FLG & 0x20;
    if (parHandler->presetDictionary)
    {
        // Preset dictionaries are not supported: the identifier is skipped and
        // the data decoded without one.
        if (parHandler->remaining < 4 || !getRevQuadBuffer(parBuffer, &parHandler->dictionaryId))
        {
            return false;
        }
        parHandler->remaining -= 4;
    }
    // A refill that fails because the file ends inside the data still leaves
    // what came readable: the inflate takes it from there.
    updateIdatBuffer(parHandler);
    return true;
}

bool updateIdatBuffer(s_idat_handler* parHandler)
{
    // Once the sequence has ended nothing is read and limit and position stay as they were, so
    // ensureData still fails.
    if (parHandler->endOfSequence)
    {
        return false;
    }
    // The old buffer is dropped whole, since a refill comes only once every byte of it is used;
    // reading starts again at byte 0, bit 0.
    parHandler->limit = 0;
    parHandler->position = 0;
    parHandler->bit = 0;
    // Fills up to 32768 bytes across chunk boundaries: a 40000-byte chunk gives 32768 at the first
    // refill and 7232 at the second, which then moves to the next IDAT chunk for up to 25536 more.
    unsigned long long want = IDAT_BUFFER_SIZE;
    while (want > 0 && !parHandler->endOfSequence)
    {
        // piece is 0 for an empty chunk, which still reaches the chunk passage below.
        unsigned long long const piece = parHandler->remaining > want ? want : parHandler->remaining;
        unsigned long long copied = 0;
        bool const complete =
            copyFromBufferCounted(parHandler->buffer, parHandler->data + parHandler->limit, piece, &copied);
        parHandler->limit += unsigned(copied);
        parHandler->remaining -= copied;
        want -= copied;
        if (!complete)
        {
            // The file ends inside the image data: what came stays readable.
            parHandler->endOfSequence = true;
            parHandler->chunk->kind = CHUNK_NONE;
            return false;
        }
        // The chunk is used up, so the next header decides whether the loop goes on with a new
        // chunk or stops with the sequence ended.
        if (parHandler->remaining == 0 && !endIdatBlockReached(parHandler))
        {
            return false;
        }
    }
    // Also true when the sequence ended at a non-IDAT header before the buffer was full; the bytes
    // gathered stay readable.
    return true;
}

bool endIdatBlockReached(s_idat_handler* parHandler)
{
    // Reached only once the current chunk's data is used up, so the file stands at that chunk's
    // CRC.
    if (parHandler->endOfSequence)
    {
        return false;
    }
    // The CRC is skipped unchecked; a file that ends at or inside it ends the
    // sequence with no header after it.
    if (!jumpBuffer(parHandler->buffer, 4))
    {
        parHandler->endOfSequence = true;
        parHandler->chunk->kind = CHUNK_NONE;
        return true;
    }
    // The next header is read into the shared record. When it is not IDAT it stays there for the
    // chunk walk, which is why the sequence ends rather than skipping it.
    if (getChunkFromTableBuffer(parHandler->chunk, parHandler->buffer) == CHUNK_IDAT)
    {
        parHandler->remaining = parHandler->chunk->length;
    }
    else
    {
        parHandler->endOfSequence = true;
    }
    return true;
}

void passOverIdatSequence(s_idat_handler* parHandler)
{
    // Refills and discards each buffer until the sequence ends. If it has already ended nothing
    // more is read, and the record already holds the following header.
    while (!parHandler->endOfSequence)
    {
        if (!updateIdatBuffer(parHandler))
        {
            parHandler->chunk->kind = CHUNK_NONE;
            break;
        }
    }
    // Marks the buffer as used up, so later reads go to a refill, which fails once the sequence
    // has ended.
    parHandler->position = parHandler->limit;
}

bool getBoolFromBit(s_idat_handler* parHandler, unsigned char* parBit)
{
    *parBit = 0;
    // The output was cleared above, so a read past the end yields 0 along with false.
    if (!ensureData(parHandler))
    {
        return false;
    }
    *parBit = (parHandler->data[parHandler->position] >> parHandler->bit) & 1;
    advanceBit(parHandler);
    return true;
}

bool getNbitShortIdat(s_idat_handler* parHandler, unsigned short* parValue, unsigned char parN)
{
    *parValue = 0;
    unsigned value = 0;
    // The k-th bit read lands at bit k, so bits 1, 0, 1 give 5. On failure the output stays 0, but
    // bits already taken are not given back.
    for (unsigned k = 0; k < parN; ++k)
    {
        unsigned char bit = 0;
        if (!getBoolFromBit(parHandler, &bit))
        {
            return false;
        }
        value |= unsigned(bit) << k;
    }
    *parValue = (unsigned short)value;
    return true;
}

bool getNbitCharIdat(s_idat_handler* parHandler, unsigned char* parValue, unsigned char parN)
{
    unsigned short value = 0;
    // Widths above 8 are cut to 8 so the result fits a byte.
    bool const ok = getNbitShortIdat(parHandler, &value, parN > 8 ? 8 : parN);
    *parValue = (unsigned char)value;
    return ok;
}

bool get1bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue)
{
    return getNbitCharIdat(parHandler, parValue, 1);
}
bool get2bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue)
{
    return getNbitCharIdat(parHandler, parValue, 2);
}
bool get3bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue)
{
    return getNbitCharIdat(parHandler, parValue, 3);
}
bool get4bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue)
{
    return getNbitCharIdat(parHandler, parValue, 4);
}
bool get5bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue)
{
    return getNbitCharIdat(parHandler, parValue, 5);
}
bool get6bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue)
{
    return getNbitCharIdat(parHandler, parValue, 6);
}
bool get7bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue)
{
    return getNbitCharIdat(parHandler, parValue, 7);
}
bool get8bitcharIdat(s_idat_handler* parHandler, unsigned char* parValue)
{
    return getNbitCharIdat(parHandler, parValue, 8);
}

bool getFromStrongToLow5bitCharIdat(s_idat_handler* parHandler, unsigned char* parValue)
{
    *parValue = 0;
    unsigned char value = 0;
    for (unsigned k = 0; k < 5; ++k)
    {
        unsigned char bit = 0;
        if (!getBoolFromBit(parHandler, &bit))
        {
            return false;
        }
        // Each new bit shifts the earlier ones up: bits 1, 0, 0, 1, 1 give binary 10011, which is
        // 19.
        value = (unsigned char)((value << 1) | bit);
    }
    *parValue = value;
    return true;
}

bool getAByteIdat(s_idat_handler* parHandler, unsigned char* parByte)
{
    *parByte = 0;
    if (!ensureData(parHandler))
    {
        return false;
    }
    // Mid-byte, the 8 bits span two bytes and go through the bit path. At a byte boundary the byte
    // is taken whole.
    if (parHandler->bit != 0)
    {
        return get8bitcharIdat(parHandler, parByte);
    }
    *parByte = parHandler->data[parHandler->position++];
    return true;
}

// The next byte is fetched by the read that needs it, so reaching the end of
// the data here is not yet a failure.
bool bytePassage(s_idat_handler* parHandler)
{
    parHandler->bit = 0;
    // Drops whatever bits are left in the current byte. At the limit only the bit offset is reset.
    if (parHandler->position < parHandler->limit)
    {
        ++parHandler->position;
    }
    return true;
}

bool skipToNextByte(s_idat_handler* parHandler)
{
    // At a byte boundary nothing is skipped; otherwise the rest of the current byte is dropped.
    // Always true.
    return parHandler->bit == 0 || bytePassage(parHandler);
}

bool copyFromIdat(s_idat_handler* parHandler, unsigned char* parDestination, unsigned long long parN,
                  unsigned long long* parCopied)
{
    unsigned long long copied = 0;
    // Copying needs a byte boundary; mid-byte nothing is copied and the result is false.
    bool ok = parHandler->bit == 0;
    while (ok && parN > 0)
    {
        if (!ensureData(parHandler))
        {
            ok = false;
            break;
        }
        // Copies what the buffer holds, then refills: 100 bytes wanted with 30 left copies 30,
        // refills and copies the other 70.
        unsigned long long const available = parHandler->limit - parHandler->position;
        unsigned long long const piece = parN < available ? parN : available;
        std::memcpy(parDestination + copied, parHandler->data + parHandler->position, size_t(piece));
        parHandler->position += unsigned(piece);
        copied += piece;
        parN -= piece;
    }
    // On failure the count tells how many bytes did arrive before the data ran out.
    if (parCopied != nullptr)
    {
        *parCopied = copied;
    }
    return ok;
}

int checkNextBitBool(s_idat_handler* parHandler)
{
    unsigned char bit = 0;
    return getBoolFromBit(parHandler, &bit) ? int(bit) : -1;
}

bool is3BytesFree(s_idat_handler const* parHandler)
{
    // Position 10 with limit 14 gives true, because bytes 10 to 13 are all present.
    return parHandler->position + 3 < parHandler->limit;
}

void manageByteBit(unsigned char parBits, unsigned char parBytes, s_idat_handler* parHandler)
{
    // Bits add to the bit offset and carry into bytes: bit 5 plus 6 bits is 11, so one byte on at
    // bit 3, plus parBytes whole bytes. No refill or limit check is made, so the bits passed must
    // already be in the buffer.
    unsigned const bit = unsigned(parHandler->bit) + parBits;
    parHandler->position += bit / 8 + parBytes;
    parHandler->bit = (unsigned char)(bit % 8);
}

void manageAddBit(unsigned char parBits, s_idat_handler* parHandler)
{
    manageByteBit(parBits, 0, parHandler);
}

} // namespace Global::PNG
