// Inflate: blocks, Huffman trees and lookup tables, the decode round and the
// reading side.
//
// Sections: constant tables; trees and code checks; lookup tables; writers;
// symbols and matches; blocks; decode round (fast loop); reading side.
#include "graphics/Sources/Parser/PNGParser/unzib_stream.h"

#include <bit>     // for std::endian
#include <cstring> // for memcpy, memset

#include "utility/Sources/NewOverload.h"

namespace Global::PNG
{

// ---------------------------------------------------------------- constant tables

const unsigned char table_length_val[29] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20, 24,
                                            28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255};
// Inflates the DEFLATE data read through an s_idat_handler into a window of two halves, which the
// reading side drains. newUnzibStream reads the first block header and fills the first half.
// copyUnzibToTarg copies bytes out and calls updateUnzibBuffer whenever readable bytes run out;
// that call decodes until writing moves to the other half or the stream ends. A block header sets
// up either a stored copy or Huffman trees with two-level lookup tables and 11-bit fast tables.
// Symbols go through fastDecode while input and window have room, otherwise one at a time through
// decodeOneSymbol. Blocks chain through reachEOB, and damage ends the stream through failStream,
// leaving the bytes produced so far readable.
const unsigned char table_length_bitcount[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Base distance for each distance symbol, extended by table_dist_bitcount extra bits. Symbol 4
// gives 5 plus one bit, so 5 or 6. Symbol 29 gives 24577 plus 13 bits, up to 32768.
const unsigned short table_dist_val[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned char table_dist_bitcount[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which HCLEN + 4 three-bit code-length code lengths are read. Positions not read
// stay 0.
const unsigned char order_of_tree_code_length[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// Used by reverse, once for each four-bit half of a byte.
const unsigned char lookup[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

namespace
{

    // Window indices over both halves are reduced with this mask. A match source before index 0
    // therefore continues from the end of the ring.
    constexpr unsigned RING_MASK = 2 * UNZIB_HALF - 1;
    // The longest DEFLATE match. The fast loop stops once a match of this size plus an 8-byte
    // overshoot might not fit in the write half.
    constexpr unsigned MAX_MATCH = 258;
    constexpr unsigned LITERAL_SYMBOLS = 288;
    constexpr unsigned DISTANCE_SYMBOLS = 30;
    constexpr unsigned FAST_MASK = UNZIB_FAST_SIZE - 1;
    constexpr unsigned FAST_BITS = 11;
    static_assert(UNZIB_FAST_SIZE == 1u << FAST_BITS);

    // Entries of the fast loop's first levels, 32 bits: the bits to consume in
    // bits 0 to 5 (0: no code), FAST_LITERAL for a literal, FAST_LINK when the
    // code is longer than FAST_BITS (bits 16 on then name the lookup table's
    // second-level block), else the symbol in bits 16 on.
    constexpr unsigned FAST_LITERAL = 0x100;
    // Set only in first-level entries. The fast loop then looks up the second level with stream
    // bits 8 to 14.
    constexpr unsigned FAST_LINK = 0x200;

    // Selects the rule isValidCodeSet applies. Code-length codes must be complete, literal and
    // distance codes may hold a single one-bit code, and only a distance code may be empty.
    enum class CodeKind
    {
        CodeLengths,
        Literals,
        Distances
    };

    // ---------------------------------------------------------------- trees and code checks

    void countLengths(unsigned char const* parLengths, unsigned parN, unsigned char* parCounts,
                      unsigned short* parFirstSymbols)
    {
        // counts[L] is the number of symbols of length L, and firstSymbols[L] is the lowest such
        // symbol, or 0xFFFF when there is none. Length 0 means unused and is not counted. The mask
        // keeps any stored length within 0 to 15.
        std::memset(parCounts, 0, 16);
        for (unsigned length = 0; length < 16; ++length)
        {
            parFirstSymbols[length] = 0xFFFF;
        }
        for (unsigned symbol = 0; symbol < parN; ++symbol)
        {
            unsigned const length = parLengths[symbol] & 15;
            if (length != 0 && parCounts[length]++ == 0)
            {
                parFirstSymbols[length] = (unsigned short)symbol;
            }
        }
    }

    // A code set must be complete; DEFLATE also allows a single code of one bit
    // (literal/length and distance codes) and no distance code at all.
    bool isValidCodeSet(unsigned char const* parLengths, unsigned parN, CodeKind parKind)
    {
        unsigned counts[16] = {};
        for (unsigned symbol = 0; symbol < parN; ++symbol)
        {
            if (parLengths[symbol] > 15)
            {
                return false;
            }
            ++counts[parLengths[symbol]];
        }
        // Kraft check: left is the number of free codes at each length. For lengths {1, 2, 2}: 1 x
        // 2 - 1 = 1, then 1 x 2 - 2 = 0, so the set is complete. A negative value means more codes
        // than the bits can hold.
        int left = 1;
        unsigned used = 0;
        for (unsigned length = 1; length < 16; ++length)
        {
            left = left * 2 - int(counts[length]);
            used += counts[length];
            if (left < 0)
            {
                return false; // over-subscribed
            }
        }
        if (left == 0)
        {
            return true;
        }
        if (used == 0)
        {
            return parKind == CodeKind::Distances;
        }
        // An incomplete set passes only as a single code of length 1, and never for the
        // code-length code. For example, one literal of length 1 leaves left at 2^14 and is
        // accepted.
        return parKind != CodeKind::CodeLengths && used == 1 && counts[1] == 1;
    }

    s_huffman_tree* newTree(unsigned short parCount, unsigned char* parLengths, bool parOwnsLengths)
    {
        // The tree takes the lengths pointer as given. When parOwnsLengths is true, deleteHuffTree
        // frees the array along with the tree's nodes.
        s_huffman_tree* tree = TRACKED_NEW s_huffman_tree;
        tree->count = parCount;
        tree->lengths = parLengths;
        tree->ownsLengths = parOwnsLengths;
        return tree;
    }

    void releaseTree(s_huffman_tree*& parTree)
    {
        // Frees the nodes, any owned lengths and the record, then nulls the caller's pointer, so a
        // second call does nothing.
        if (parTree != nullptr)
        {
            deleteHuffTree(parTree);
            TrackedDelete(parTree);
            parTree = nullptr;
        }
    }

    void releaseDynamicTrees(s_unzib_stream* parStream)
    {
        // During a fixed block, literalTree points at fixedTree, which lives across blocks, so
        // only a dynamic literal tree is freed here. The distance tree is only ever set by
        // generateHuffmanTree.
        if (parStream->literalTree != parStream->fixedTree)
        {
            releaseTree(parStream->literalTree);
        }
        parStream->literalTree = nullptr;
        releaseTree(parStream->distanceTree);
    }

    // Damaged data: nothing more is produced; what was produced stays readable.
    void failStream(s_unzib_stream* parStream)
    {
        // ended stops updateUnzibBuffer and makes the reading side report short copies. producing
        // false ends the current round, and storedRemaining 0 stops a stored copy. Repeated calls
        // find the tree pointers already null.
        parStream->ended = true;
        parStream->producing = false;
        parStream->storedRemaining = 0;
        releaseDynamicTrees(parStream);
        releaseTree(parStream->fixedTree);
    }

    // ---------------------------------------------------------------- lookup tables

    void buildAccel(unsigned short* parTable, unsigned char* parLengths, unsigned short parN)
    {
        unsigned char counts[16];
        unsigned short firstSymbols[16];
        unsigned short nextCodes[16];
        // Builds a lookup table in parTable from bare lengths, through a local tree record that
        // carries only the count and the lengths.
        countLengths(parLengths, parN, counts, firstSymbols);
        s_huffman_tree tree;
        tree.count = parN;
        tree.lengths = parLengths;
        fillUpAccel_GEN(parTable, counts, firstSymbols, nextCodes, &tree);
    }

    inline unsigned short accelEntry(unsigned parSymbol, unsigned parLength)
    {
        // Entry layout: bit 15 marks a symbol, bits 0 to 8 hold the symbol, bits 9 to 11 hold the
        // length's low three bits and bits 13 and 14 hold the rest. Length 9 stores 1 in both
        // fields; length 15 stores 7 and 1. Entries without bit 15 name a second-level block.
        return (unsigned short)(parSymbol | 0x8000 | ((parLength & 7) << 9) | ((parLength >> 3) << 13));
    }

    inline unsigned accelLength(unsigned parEntry)
    {
        // Reverses the length packing of accelEntry. The result is 0 when both fields are zero.
        return ((parEntry >> 13) & 3) * 8 + ((parEntry >> 9) & 7);
    }

    // A lookup table entry that gives a symbol, in the fast loop's form.
    inline unsigned fastEntry(unsigned parEntry)
    {
        // Symbols below 256 are literals and get FAST_LITERAL. The code length goes to bits 0 to 5
        // and the symbol to bits 16 and up.
        unsigned const symbol = parEntry & 0x1FF;
        return symbol << 16 | (symbol < 256 ? FAST_LITERAL : 0) | accelLength(parEntry);
    }

    // The fast loop's entry for the next bits: its first level, or for a code
    // longer than FAST_BITS the lookup table's second level.
    inline unsigned fastLookup(unsigned const* parFast, unsigned short const* parTable, unsigned long long parBits)
    {
        // Bits 0 to 10 select the first-level entry. A link holds the second-level block in bits
        // 16 and up, and stream bits 8 to 14 select one of its 128 entries.
        unsigned const entry = parFast[parBits & FAST_MASK];
        if (!(entry & FAST_LINK))
            return entry;
        return fastEntry(parTable[((entry >> 16) << 7) + ((parBits >> 8) & 0x7F)]);
    }

    // ---------------------------------------------------------------- writers

    inline void switchWriteHalf(s_unzib_stream* parStream)
    {
        // Writing goes on at the start of the other half. producing false hands control back to
        // updateUnzibBuffer, which sees the changed half and returns.
        parStream->writePosition = 0;
        parStream->writeHalf ^= 1;
        parStream->producing = false;
    }

    inline unsigned writeIndex(s_unzib_stream const* parStream)
    {
        // Half 1 starts at window index UNZIB_HALF.
        return parStream->writeHalf * UNZIB_HALF + parStream->writePosition;
    }

    inline unsigned long long loadLittleEndian64(unsigned char const* parBytes)
    {
        unsigned long long value;
        std::memcpy(&value, parBytes, 8);
        // The fast loop treats the first stream byte as the lowest 8 bits, so on a big-endian host
        // the loaded word is swapped into that order.
        if constexpr (std::endian::native == std::endian::big)
        {
            value = __builtin_bswap64(value);
        }
        return value;
    }

    // ---------------------------------------------------------------- decode round (fast loop)

    // Decodes symbols from a 64-bit bit buffer while 8 input bytes can be loaded
    // ahead of it in the IDAT buffer and a whole match plus an 8-byte overshoot
    // fit in the write half; everything else is left to the checked path. After a
    // refill at least 56 bits are at hand, enough for the longest match (length
    // code and extra bits, distance code and extra bits: 48 bits) or two literals.
    void fastDecode(s_unzib_stream* parStream)
    {
        s_idat_handler* reader = parStream->reader;
        // With too little input for an 8-byte load at the read position, the whole round is left
        // to the checked path.
        if (reader->limit < 8 || reader->position > reader->limit - 8)
            return;
        unsigned char const* const data = reader->data;
        unsigned const lastLoad = reader->limit - 8;
        unsigned char* const window = parStream->window;
        unsigned const halfStart = parStream->writeHalf * UNZIB_HALF;
        // The last write index from which a 258-byte match plus an 8-byte overshoot still ends
        // inside the write half.
        unsigned const lastWrite = halfStart + UNZIB_HALF - (MAX_MATCH + 8);
        unsigned write = halfStart + parStream->writePosition;
        // Bytes produced before window index 0 of this run: produced = before + write.
        unsigned long long const before = parStream->produced - write;
        unsigned short const* const accel = parStream->accel;
        unsigned const* const fastLiteral = parStream->fastLiteral;
        unsigned short const* const distanceAccel = parStream->distanceAccel;
        unsigned const* const fastDistance = parStream->fastDistance;

        // The bit buffer holds the stream from bit 8 x next - bitsLeft on; the
        // bits above bitsLeft are the following stream bits or 0, so a refill can
        // OR whole bytes over them.
        unsigned next = reader->position;
        // The initial load shifts out the bits already used in the first byte. Only 7 bytes are
        // counted as taken, so bitsLeft = 56 - bit, and the bits above it are the following stream
        // bits.
        unsigned long long bits = loadLittleEndian64(data + next) >> reader->bit;
        next += 7;
        unsigned bitsLeft = 56 - reader->bit;

        enum class Stop
        {
            Room,
            EndOfBlock,
            Damaged
        } stop = Stop::Room;
        while (next <= lastLoad && write <= lastWrite)
        {
            // The new word is ORed in at bitsLeft, where the buffer holds either the same stream
            // bits or zeros. Whole bytes are then counted so that bitsLeft lands in 56 to 63. For
            // bitsLeft 20: (63 - 20) >> 3 = 5 bytes, and 20 + 40 = 60 = 20 | 56.
            bits |= loadLittleEndian64(data + next) << bitsLeft;
            next += (63 - bitsLeft) >> 3;
            bitsLeft |= 56;

            // Codes of up to 11 bits resolve in the first level; longer ones go through the lookup
            // table's second level.
            unsigned entry = fastLookup(fastLiteral, accel, bits);
            if (entry & FAST_LITERAL)
            {
                bits >>= entry & 63;
                bitsLeft -= entry & 63;
                window[write++] = (unsigned char)(entry >> 16);
                // up to two more literals with the bits at hand (56 - 3 x 15 >= 0);
                // anything else, a longer code included, is left to the next turn
                entry = fastLiteral[bits & FAST_MASK];
                if (!(entry & FAST_LITERAL))
                    continue;
                bits >>= entry & 63;
                bitsLeft -= entry & 63;
                window[write++] = (unsigned char)(entry >> 16);
                entry = fastLiteral[bits & FAST_MASK];
                if (!(entry & FAST_LITERAL))
                    continue;
                bits >>= entry & 63;
                bitsLeft -= entry & 63;
                window[write++] = (unsigned char)(entry >> 16);
                continue;
            }
            unsigned const used = entry & 63;
            unsigned const symbol = entry >> 16;
            // This branch takes end of block and the symbols 286 and 287. An entry that consumes 0
            // bits matches no code, and the stream is treated as damaged.
            if (symbol == 256 || symbol >= 286)
            {
                if (used == 0)
                {
                    stop = Stop::Damaged;
                    break;
                }
                bits >>= used;
                bitsLeft -= used;
                if (symbol == 256)
                {
                    stop = Stop::EndOfBlock;
                    break;
                }
                continue; // 286 and 287 produce nothing
            }
            bits >>= used;
            bitsLeft -= used;
            unsigned const index = symbol - 257;
            unsigned const lengthBits = table_length_bitcount[index];
            // Symbol 265 is index 8: base 10 + 3 = 13 plus one extra bit, so 13 or 14. Symbol 285
            // gives 255 + 3 = 258 with no extra bits.
            unsigned const length = table_length_val[index] + 3u + unsigned(bits & ((1u << lengthBits) - 1));
            bits >>= lengthBits;
            bitsLeft -= lengthBits;
            unsigned const distanceEntry = fastLookup(fastDistance, distanceAccel, bits);
            unsigned const distanceSymbol = distanceEntry >> 16;
            // Distance symbols of 30 and above end the stream as damaged.
            if (distanceSymbol >= DISTANCE_SYMBOLS)
            {
                stop = Stop::Damaged;
                break;
            }
            unsigned const distanceCodeLength = distanceEntry & 63;
            bits >>= distanceCodeLength;
            bitsLeft -= distanceCodeLength;
            unsigned const distanceBits = table_dist_bitcount[distanceSymbol];
            unsigned const distance = table_dist_val[distanceSymbol] + unsigned(bits & ((1u << distanceBits) - 1));
            bits >>= distanceBits;
            bitsLeft -= distanceBits;
            // A distance reaching before the first produced byte is treated as damage.
            if (distance > before + write)
            {
                stop = Stop::Damaged;
                break;
            }

            // The source is taken in the ring. With the write half at 0, write 10 and distance 20,
            // it lands 10 bytes before the ring's end, in the previous half.
            unsigned const source = (write - distance) & RING_MASK;
            unsigned char* out = window + write;
            // The 8-byte path needs a distance of at least 8, so each piece reads only bytes
            // already written. For a 20-byte match at distance 8, the second piece reads what the
            // first wrote. The source must also not wrap within length + 8 bytes.
            if (distance >= 8 && source + length + 8 <= 2 * UNZIB_HALF)
            {
                // 8-byte pieces: each reads only bytes written before it; the last
                // may write up to 7 bytes past the match, which later output overwrites.
                unsigned char const* in = window + source;
                for (unsigned k = 0; k < length; k += 8)
                    std::memcpy(out + k, in + k, 8);
            }
            else if (distance == 1)
            {
                // Distance 1 repeats the previous byte, masked in case it was the last byte of the
                // other half.
                std::memset(out, window[(write - 1) & RING_MASK], length);
            }
            else
            {
                // The remaining cases go byte by byte with the source wrapped. A short distance
                // repeats its pattern because each byte reads one written before it.
                for (unsigned k = 0; k < length; ++k)
                    out[k] = window[(source + k) & RING_MASK];
            }
            write += length;
        }
        // Converts the buffer back to a byte and bit position: the bytes counted in minus the
        // unused bits. For next 40 and bitsLeft 13: 320 - 13 = 307, which is byte 38, bit 3.
        unsigned const bitPosition = next * 8 - bitsLeft;
        reader->position = bitPosition >> 3;
        reader->bit = (unsigned char)(bitPosition & 7);
        parStream->writePosition = write - halfStart;
        parStream->produced = before + write;
        // Block end and damage are handled after the positions are stored, so reachEOB reads the
        // next block header from the right input position.
        if (stop == Stop::EndOfBlock)
            reachEOB(parStream);
        else if (stop == Stop::Damaged)
            failStream(parStream);
    }

    // First level of FAST_BITS for the fast loop, made from a lookup table: codes
    // up to FAST_BITS long are resolved at once, longer ones keep the block number
    // of their 8-bit prefix.
    void buildFastTable(unsigned* parFast, unsigned short const* parTable)
    {
        for (unsigned index = 0; index < 256; ++index)
        {
            unsigned short const entry = parTable[index];
            // A first-level entry of 8 bits or fewer is copied to all eight combinations of stream
            // bits 8 to 10 above it.
            if (entry & 0x8000)
            {
                unsigned const fast = fastEntry(entry);
                for (unsigned high = 0; high <= FAST_MASK; high += 256)
                    parFast[high | index] = fast;
                continue;
            }
            // For a second-level block, bits 8 to 10 pick an entry. Codes of 9 to 11 bits repeat
            // with a stride of at most 8, so entry high stands for every value of bits 11 to 14.
            // Longer codes and empty entries keep a link.
            for (unsigned high = 0; high <= FAST_MASK >> 8; ++high)
            {
                unsigned short const second = parTable[entry * 128u + high];
                unsigned const length = accelLength(second);
                parFast[high << 8 | index] =
                    length != 0 && length <= FAST_BITS ? fastEntry(second) : FAST_LINK | unsigned(entry) << 16;
            }
        }
    }

    // One symbol through the checked path.
    void decodeOneSymbol(s_unzib_stream* parStream)
    {
        unsigned short symbol = 0;
        // The lookup table reads up to three bytes ahead of the bit position, so near the end of
        // the data the tree is walked bit by bit instead. Both follow the same code.
        bool const decoded = is3BytesFree(parStream->reader)
                                 ? getNextAccel_GEN(parStream->accel, &symbol, parStream->reader)
                                 : getNextHuffSymbol(parStream->literalTree, parStream, &symbol);
        if (!decoded)
        {
            failStream(parStream);
            return;
        }
        // Writes a literal, copies a match, or at symbol 256 moves on to the next block.
        applyTreeRule(symbol, parStream);
    }

    // Copies up to parN produced bytes out; returns how many.
    unsigned takeProduced(unsigned char* parDestination, unsigned parN, s_unzib_stream* parStream)
    {
        // Readable bytes end at the write position while reading and writing share a half,
        // otherwise at the end of the read half.
        unsigned const end = parStream->readHalf == parStream->writeHalf ? parStream->writePosition : UNZIB_HALF;
        unsigned const available = end - parStream->readPosition;
        unsigned const piece = parN < available ? parN : available;
        std::memcpy(parDestination, parStream->window + parStream->readHalf * UNZIB_HALF + parStream->readPosition,
                    piece);
        parStream->readPosition += piece;
        return piece;
    }

} // namespace

// ---------------------------------------------------------------- trees

bool generateTreeBody(s_huffman_tree* parTree)
{
    unsigned char counts[16];
    unsigned short firstSymbols[16];
    // The counts and first symbols per length feed subGenerateTreeBody.
    countLengths(parTree->lengths, parTree->count, counts, firstSymbols);
    return subGenerateTreeBody(parTree, counts, firstSymbols);
}

// Pairs are laid out depth by depth: the entries reached after L bits are
// level[L - 1] to level[L] - 1; the first counts[L] of them are the leaves of
// length L in symbol order, the others internal nodes in order. Below the
// longest code no internal node is made: such entries hold TREE_NO_CODE.
bool subGenerateTreeBody(s_huffman_tree* parTree, unsigned char* parCounts, unsigned short* parFirstSymbols)
{
    // Any earlier node array is freed first, so a tree record can be rebuilt.
    TrackedDeleteArray(parTree->nodes);
    parTree->nodes = nullptr;
    parTree->nodeCount = 0;
    unsigned maxLength = 0;
    for (unsigned length = 1; length < 16; ++length)
    {
        if (parCounts[length] != 0)
        {
            maxLength = length;
        }
    }
    unsigned level[16] = {};
    int internal = 1;
    for (unsigned length = 1; length <= maxLength; ++length)
    {
        // level[L] is where depth L ends; the internal nodes left at depth L - 1 each add a pair.
        // For lengths {1, 2, 2}: level[1] = 2 with one internal node left, and level[2] = 4 with
        // none.
        level[length] = level[length - 1] + 2 * unsigned(internal);
        internal = 2 * internal - parCounts[length];
        // The 2 x 288 bound caps the node array at 576 entries.
        if (internal < 0 || level[length] > 2 * LITERAL_SYMBOLS)
        {
            return false; // over-subscribed
        }
    }
    if (maxLength == 0)
    {
        return true; // no code: every walk fails
    }
    // For {1, 2, 2} the four nodes are A's leaf, a link to pair 2, then B and C. Bit 0 gives A,
    // bits 1 then 0 give B, and bits 1 then 1 give C.
    parTree->nodeCount = (unsigned short)level[maxLength];
    parTree->nodes = TRACKED_NEW short[parTree->nodeCount];
    for (unsigned length = 1; length <= maxLength; ++length)
    {
        unsigned slot = level[length - 1];
        if (parCounts[length] != 0)
        {
            for (unsigned symbol = parFirstSymbols[length]; symbol < parTree->count; ++symbol)
            {
                if (parTree->lengths[symbol] == length)
                {
                    // Leaves are stored as symbol - count, which is always negative.
                    // getNextHuffSymbol tells them apart from pair indices and adds count back.
                    parTree->nodes[slot++] = short(int(symbol) - int(parTree->count));
                }
            }
        }
        for (unsigned next = level[length]; slot < level[length]; ++slot, next += 2)
        {
            // Each internal node points to the next pair at the following depth, so pair indices
            // rise by 2.
            parTree->nodes[slot] = length < maxLength ? short(next) : TREE_NO_CODE;
        }
    }
    return true;
}

void deleteHuffTree(s_huffman_tree* parTree)
{
    if (parTree == nullptr)
    {
        return;
    }
    TrackedDeleteArray(parTree->nodes);
    parTree->nodes = nullptr;
    parTree->nodeCount = 0;
    // Only an owning tree frees the lengths. A distance tree sharing the literal tree's array just
    // drops its pointer.
    if (parTree->ownsLengths)
    {
        TrackedDeleteArray(parTree->lengths);
    }
    parTree->lengths = nullptr;
}

bool getNextHuffSymbol(s_huffman_tree* parTree, s_unzib_stream* parStream, unsigned short* parSymbol)
{
    *parSymbol = 0;
    // A tree not yet built or already released fails the symbol.
    if (parTree == nullptr)
    {
        return false;
    }
    // The walk starts at the root pair, and each bit picks one of the two entries of the current
    // pair. At most 15 bits are read, the longest DEFLATE code.
    unsigned index = 0;
    for (unsigned depth = 0; depth < 15; ++depth)
    {
        int const bit = checkNextBitBool(parStream->reader);
        // A failed bit read fails the walk, as does an index outside the nodes; an empty tree has
        // no nodes.
        if (bit < 0 || index + unsigned(bit) >= parTree->nodeCount)
        {
            return false;
        }
        int const value = parTree->nodes[index + unsigned(bit)];
        if (value < 0)
        {
            int const symbol = value + parTree->count;
            // Values below -count are not leaves, so the walk fails.
            if (symbol < 0)
            {
                return false;
            }
            *parSymbol = (unsigned short)symbol;
            return true;
        }
        index = unsigned(value);
    }
    return false;
}

// ---------------------------------------------------------------- lookup tables

unsigned char reverse(unsigned char parByte)
{
    // Used to turn the leading bits of a canonical code, whose first bit is most significant, into
    // table indices in the order the input delivers the bits.
    return (unsigned char)(lookup[parByte >> 4] | (lookup[parByte & 15] << 4));
}

bool generateAccel(s_unzib_stream* parStream, s_huffman_tree* parTree)
{
    buildAccel(parStream->accel, parTree->lengths, parTree->count);
    return true;
}

// Codes of up to 8 bits fill the first level at every index whose low bits
// are the code in reading order; longer codes go to the second-level block
// named by their first 8 bits, made when first needed. Bit patterns that no
// code of the set starts with (only in the single-code and empty sets) hold
// ACCEL_INVALID.
bool fillUpAccel_GEN(unsigned short* parTable, unsigned char* parCounts,
                     [[maybe_unused]] unsigned short* parFirstSymbols, unsigned short* parNextCodes,
                     s_huffman_tree* parTree)
{
    unsigned code = 0;
    parNextCodes[0] = 0;
    int left = 1; // codes of the set still free at each length
    for (unsigned length = 1; length < 16; ++length)
    {
        // The canonical first code of each length is code(L) = (code(L - 1) + counts[L - 1]) << 1.
        // For lengths {1, 2, 2}: length 1 starts at 0 and length 2 at (0 + 1) << 1 = 2, so the
        // codes are 0, 10 and 11.
        code = (code + (length > 1 ? parCounts[length - 1] : 0)) << 1;
        parNextCodes[length] = (unsigned short)code;
        left = left * 2 - parCounts[length];
    }
    // In a complete code every entry of a second-level block is some code's,
    // so the blocks need no filling beforehand.
    bool const complete = left == 0;
    // Zero marks a first-level index not yet used. Blocks are numbered from 2 because the first
    // level fills the space of blocks 0 and 1 (256 = 2 x 128).
    std::memset(parTable, 0, 256 * sizeof(unsigned short));
    for (unsigned symbol = 0; symbol < parTree->count; ++symbol)
    {
        unsigned const length = parTree->lengths[symbol];
        if (length == 0 || length > 8)
        {
            continue;
        }
        // Each code of length L fills every index whose low L bits are the code in reading order.
        // Code 10 of length 2 gives 0x80, reversed to 1, which fills indices 1, 5, 9 and so on: 64
        // entries.
        unsigned const reversed = reverse((unsigned char)((parNextCodes[length]++ << (8 - length)) & 0xFF));
        unsigned short const entry = accelEntry(symbol, length);
        for (unsigned high = 0; high < (1u << (8 - length)); ++high)
        {
            parTable[(high << length) | reversed] = entry;
        }
    }
    unsigned nextBlock = 2;
    for (unsigned symbol = 0; symbol < parTree->count; ++symbol)
    {
        unsigned const length = parTree->lengths[symbol];
        if (length <= 8)
        {
            continue;
        }
        // Codes longer than 8 bits take their next canonical code in symbol order. The first 8
        // bits pick the block and the rest index within it.
        unsigned const code = parNextCodes[length]++;
        unsigned const prefix = reverse((unsigned char)((code >> (length - 8)) & 0xFF));
        if (parTable[prefix] & 0x8000)
        {
            return false; // a shorter code covers this prefix: not a prefix code
        }
        if (parTable[prefix] == 0)
        {
            // At most 256 blocks, numbered 2 to 257, fit after the first level.
            if (nextBlock > 257)
            {
                return false;
            }
            parTable[prefix] = (unsigned short)nextBlock;
            if (!complete)
            {
                // An incomplete code leaves gaps, so a new block starts out all ACCEL_INVALID.
                unsigned short* block = parTable + nextBlock * 128;
                for (unsigned k = 0; k < 128; ++k)
                {
                    block[k] = ACCEL_INVALID;
                }
            }
            ++nextBlock;
        }
        unsigned short* block = parTable + parTable[prefix] * 128u;
        // The code's last length - 8 bits are shifted to lead the byte, then reversed into the low
        // bits. The stride 2^(length - 8) repeats the entry for every value of the unused higher
        // index bits.
        unsigned const low = reverse((unsigned char)((code << (16 - length)) & 0xFF));
        unsigned short const entry = accelEntry(symbol, length);
        for (unsigned index = low; index < 128; index += 1u << (length - 8))
        {
            block[index] = entry;
        }
    }
    for (unsigned index = 0; index < 256; ++index)
    {
        // First-level indices no code reached become ACCEL_INVALID.
        if (parTable[index] == 0)
        {
            parTable[index] = ACCEL_INVALID;
        }
    }
    return true;
}

bool getNextAccel_GEN(unsigned short const* parTable, unsigned short* parSymbol, s_idat_handler* parReader)
{
    unsigned char const* data = parReader->data + parReader->position;
    unsigned const bit = parReader->bit;
    // Joins the next 8 bits from the current bit position across two bytes. A second-level lookup
    // takes the following 7 bits from bytes 1 and 2, so three bytes must be readable.
    unsigned entry = parTable[((data[0] >> bit) | (data[1] << (8 - bit))) & 0xFF];
    if (!(entry & 0x8000))
    {
        entry = parTable[entry * 128 + (((data[1] >> bit) | (data[2] << (8 - bit))) & 0x7F)];
    }
    *parSymbol = (unsigned short)(entry & 0x1FF);
    unsigned const length = accelLength(entry);
    // A length of 0 means the bits start no code of the set.
    if (length == 0)
    {
        return false;
    }
    // Advances the reader by the code's length in bits and whole bytes; 11 bits is 3 bits and 1
    // byte.
    manageByteBit((unsigned char)(length & 7), (unsigned char)(length >> 3), parReader);
    return true;
}

// ---------------------------------------------------------------- writers

bool copySingletToUnzlib(unsigned char parByte, s_unzib_stream* parStream)
{
    // Each writer here advances writePosition and produced together and switches halves when the
    // write half fills.
    parStream->window[writeIndex(parStream)] = parByte;
    ++parStream->produced;
    if (++parStream->writePosition == UNZIB_HALF)
    {
        switchWriteHalf(parStream);
    }
    return true;
}

bool setBlockToUnzlib(unsigned char parValue, unsigned short parN, s_unzib_stream* parStream)
{
    unsigned left = parN;
    while (left > 0)
    {
        // A run may reach the end of the half. It is split there, and switchWriteHalf restarts
        // writing at position 0 of the other half.
        unsigned const room = UNZIB_HALF - parStream->writePosition;
        unsigned const piece = left < room ? left : room;
        std::memset(parStream->window + writeIndex(parStream), parValue, piece);
        parStream->writePosition += piece;
        parStream->produced += piece;
        left -= piece;
        if (parStream->writePosition == UNZIB_HALF)
        {
            switchWriteHalf(parStream);
        }
    }
    return true;
}

// The source must not overlap the bytes written.
bool copyBlockToUnzlib(unsigned char const* parSource, unsigned short parN, s_unzib_stream* parStream)
{
    unsigned left = parN;
    while (left > 0)
    {
        // Split at the half's end in the same way; the source pointer moves on with each piece.
        unsigned const room = UNZIB_HALF - parStream->writePosition;
        unsigned const piece = left < room ? left : room;
        std::memcpy(parStream->window + writeIndex(parStream), parSource, piece);
        parSource += piece;
        parStream->writePosition += piece;
        parStream->produced += piece;
        left -= piece;
        if (parStream->writePosition == UNZIB_HALF)
        {
            switchWriteHalf(parStream);
        }
    }
    return true;
}

// Pieces of at most min(length, distance) bytes never read what they write,
// so an overlapping match repeats its pattern; a piece also stops at the end
// of the ring and of the write half.
bool copyDistLength(unsigned short parLength, unsigned short parDistance, s_unzib_stream* parStream)
{
    // Distance 0, a distance above one half, or one beyond the bytes produced so far has no source
    // in the window.
    if (parDistance == 0 || parDistance > UNZIB_HALF || parDistance > parStream->produced)
    {
        return false;
    }
    if (parDistance == 1)
    {
        // Distance 1 is a run of the previous byte, masked in case that byte ended the other half.
        return setBlockToUnzlib(parStream->window[(writeIndex(parStream) - 1) & RING_MASK], parLength, parStream);
    }
    unsigned left = parLength;
    while (left > 0)
    {
        unsigned const source = (writeIndex(parStream) - parDistance) & RING_MASK;
        // Length 5 at distance 2 after "ab" copies 2, 2 and 1 bytes. ringRoom stops a piece at the
        // ring's end so the source never runs past it; halfRoom keeps each piece inside the write
        // half.
        unsigned piece = left < parDistance ? left : parDistance;
        unsigned const ringRoom = 2 * UNZIB_HALF - source;
        unsigned const halfRoom = UNZIB_HALF - parStream->writePosition;
        piece = piece < ringRoom ? piece : ringRoom;
        piece = piece < halfRoom ? piece : halfRoom;
        copyBlockToUnzlib(parStream->window + source, (unsigned short)piece, parStream);
        left -= piece;
    }
    return true;
}

// ---------------------------------------------------------------- symbols and matches

bool applyTreeRule(unsigned short parSymbol, s_unzib_stream* parStream)
{
    if (parSymbol < 256)
    {
        return copySingletToUnzlib((unsigned char)parSymbol, parStream);
    }
    if (parSymbol == 256)
    {
        return reachEOB(parStream);
    }
    // Length symbols 257 to 285 read their extra bits, a distance and its extra bits, then copy.
    // Any failure ends the stream.
    if (parSymbol < 286)
    {
        if (!decodeAndMove(parSymbol, parStream))
        {
            failStream(parStream);
            return false;
        }
        return true;
    }
    return true; // 286 and 287 produce nothing
}

bool subFonctionMoveLength(unsigned short& parLength, unsigned short parSymbol, s_unzib_stream* parStream)
{
    parLength = 0;
    if (parSymbol < 257 || parSymbol > 285)
    {
        return false;
    }
    unsigned const index = parSymbol - 257u;
    unsigned short extra = 0;
    if (!getNbitShortIdat(parStream->reader, &extra, table_length_bitcount[index]))
    {
        return false;
    }
    // Symbol 269 is index 12: 16 + 3 = 19 plus two extra bits, so 19 to 22.
    parLength = (unsigned short)(table_length_val[index] + 3 + extra);
    return true;
}

bool subFonctionMoveDist(unsigned short& parDistance, unsigned short parSymbol, s_unzib_stream* parStream)
{
    parDistance = 0;
    if (parSymbol >= DISTANCE_SYMBOLS)
    {
        return false;
    }
    unsigned short extra = 0;
    if (!getNbitShortIdat(parStream->reader, &extra, table_dist_bitcount[parSymbol]))
    {
        return false;
    }
    // Symbol 10 gives 33 plus four extra bits, so 33 to 48.
    parDistance = (unsigned short)(table_dist_val[parSymbol] + extra);
    return true;
}

bool decodeAndMove(unsigned short parSymbol, s_unzib_stream* parStream)
{
    unsigned short length = 0;
    if (!subFonctionMoveLength(length, parSymbol, parStream))
    {
        return false;
    }
    unsigned short distanceSymbol = 0;
    // Dynamic blocks decode the distance through the distance tree. Fixed blocks read five bits,
    // first bit most significant, as the symbol.
    if (parStream->BTYPE == 2)
    {
        if (!getNextHuffSymbol(parStream->distanceTree, parStream, &distanceSymbol))
        {
            return false;
        }
    }
    else
    {
        unsigned char fixed = 0;
        if (!getFromStrongToLow5bitCharIdat(parStream->reader, &fixed))
        {
            return false;
        }
        distanceSymbol = fixed;
    }
    unsigned short distance = 0;
    return subFonctionMoveDist(distance, distanceSymbol, parStream) && copyDistLength(length, distance, parStream);
}

// ---------------------------------------------------------------- blocks

bool newBlockUnzib(s_unzib_stream* parStream)
{
    // Clearing producing ends the round that reached the block's end. updateUnzibBuffer then
    // checks the new block's type before decoding a symbol, which matters because a stored block
    // is not symbol-coded.
    parStream->producing = false;
    unsigned char final = 0;
    unsigned char type = 0;
    // Each block starts with one BFINAL bit and two BTYPE bits; type 3 is refused.
    if (!get1bitcharIdat(parStream->reader, &final) || !get2bitcharIdat(parStream->reader, &type))
    {
        return false;
    }
    parStream->BFINAL = final;
    parStream->BTYPE = type;
    switch (type)
    {
    case 0:
        return preTreatUncompressed(parStream);
    case 1:
        return generateDefaultTree(parStream);
    case 2:
        return generateHuffmanTree(parStream);
    default:
        return false;
    }
}

bool preTreatUncompressed(s_unzib_stream* parStream)
{
    s_idat_handler* reader = parStream->reader;
    unsigned char bytes[4] = {};
    // Stored blocks start at a byte boundary. LEN and NLEN follow, each two bytes with the low
    // byte first; LEN alone sets how many bytes follow.
    skipToNextByte(reader);
    for (unsigned char& byte : bytes)
    {
        if (!getAByteIdat(reader, &byte))
        {
            return false;
        }
    }
    parStream->LEN = (unsigned short)(bytes[0] | (bytes[1] << 8));
    parStream->NLEN = (unsigned short)(bytes[2] | (bytes[3] << 8));
    parStream->storedRemaining = parStream->LEN;
    return true;
}

bool applyRuleUncompressed(s_unzib_stream* parStream)
{
    // Copies at most up to the end of the write half per call, and is called again until
    // storedRemaining reaches 0. Bytes copied before a short read still count as produced.
    unsigned const room = UNZIB_HALF - parStream->writePosition;
    unsigned const piece = parStream->storedRemaining < room ? parStream->storedRemaining : room;
    unsigned long long copied = 0;
    bool const complete = copyFromIdat(parStream->reader, parStream->window + writeIndex(parStream), piece, &copied);
    parStream->writePosition += unsigned(copied);
    parStream->produced += copied;
    parStream->storedRemaining = (unsigned short)(parStream->storedRemaining - copied);
    if (!complete)
    {
        failStream(parStream);
        return false;
    }
    if (parStream->writePosition == UNZIB_HALF)
    {
        switchWriteHalf(parStream);
    }
    if (parStream->storedRemaining == 0)
    {
        return reachEOB(parStream);
    }
    return true;
}

bool generateDefaultTree(s_unzib_stream* parStream)
{
    // The fixed tree is built once per stream and reused by later fixed blocks; reachEOB at the
    // last block and failStream free it. Lengths are 8 for symbols 0 to 143, 9 for 144 to 255, 7
    // for 256 to 279 and 8 for 280 to 287.
    if (parStream->fixedTree == nullptr)
    {
        unsigned char* lengths = TRACKED_NEW unsigned char[LITERAL_SYMBOLS];
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        parStream->fixedTree = newTree(LITERAL_SYMBOLS, lengths, true);
        generateTreeBody(parStream->fixedTree);
    }
    parStream->literalTree = parStream->fixedTree;
    // Dynamic blocks overwrite these tables and clear fixedAccel. The tables are therefore rebuilt
    // only when a dynamic block came between two fixed ones.
    if (!parStream->fixedAccel)
    {
        generateAccel(parStream, parStream->fixedTree);
        // Fixed distance codes are 5 bits, first bit most significant: the
        // canonical code of 32 symbols of length 5 (30 and 31 are refused).
        unsigned char distanceLengths[32];
        std::memset(distanceLengths, 5, sizeof distanceLengths);
        buildAccel(parStream->distanceAccel, distanceLengths, 32);
        buildFastTable(parStream->fastLiteral, parStream->accel);
        buildFastTable(parStream->fastDistance, parStream->distanceAccel);
        parStream->fixedAccel = true;
    }
    return true;
}

bool generateHuffmanTree(s_unzib_stream* parStream)
{
    s_idat_handler* reader = parStream->reader;
    unsigned char HLIT = 0;
    unsigned char HDIST = 0;
    unsigned char HCLEN = 0;
    if (!get5bitcharIdat(reader, &HLIT) || !get5bitcharIdat(reader, &HDIST) || !get4bitcharIdat(reader, &HCLEN))
    {
        return false;
    }
    // Literal/length lengths run from 257 to 288, distance lengths from 1 to 32, and code-length
    // lengths from 4 to 19.
    unsigned short const literals = (unsigned short)(HLIT + 257);
    unsigned short const distances = (unsigned short)(HDIST + 1);

    unsigned char codeLengthLengths[19] = {};
    for (unsigned k = 0; k < HCLEN + 4u; ++k)
    {
        if (!get3bitcharIdat(reader, &codeLengthLengths[order_of_tree_code_length[k]]))
        {
            return false;
        }
    }
    if (!isValidCodeSet(codeLengthLengths, 19, CodeKind::CodeLengths))
    {
        return false;
    }
    s_huffman_tree codeLengthTree;
    codeLengthTree.count = 19;
    codeLengthTree.lengths = codeLengthLengths;
    // This tree lives only here and is freed right after the lengths are read.
    generateTreeBody(&codeLengthTree);

    // The literal/length tree owns the array; the distance lengths follow.
    unsigned char* lengths = TRACKED_NEW unsigned char[literals + distances];
    // Both trees are stored in the stream before reading, so the caller's failStream frees them if
    // a later step fails.
    parStream->literalTree = newTree(literals, lengths, true);
    parStream->distanceTree = newTree(distances, lengths + literals, false);
    // The literal and distance lengths are read as one sequence, so a repeat may run from the last
    // literal lengths into the distance lengths.
    bool const read = generateLengthArrayFromTreeCode(&codeLengthTree, lengths, literals + distances, parStream);
    deleteHuffTree(&codeLengthTree);
    if (!read || !isValidCodeSet(lengths, literals, CodeKind::Literals) ||
        !isValidCodeSet(lengths + literals, distances, CodeKind::Distances) ||
        !generateTreeBody(parStream->literalTree) || !generateTreeBody(parStream->distanceTree))
    {
        return false;
    }
    generateAccel(parStream, parStream->literalTree);
    buildAccel(parStream->distanceAccel, parStream->distanceTree->lengths, distances);
    buildFastTable(parStream->fastLiteral, parStream->accel);
    buildFastTable(parStream->fastDistance, parStream->distanceAccel);
    parStream->fixedAccel = false;
    return true;
}

bool generateLengthArrayFromTreeCode(s_huffman_tree* parCodeLengthTree, unsigned char* parLengths, unsigned short parN,
                                     s_unzib_stream* parStream)
{
    unsigned index = 0;
    while (index < parN)
    {
        unsigned short symbol = 0;
        if (!getNextHuffSymbol(parCodeLengthTree, parStream, &symbol))
        {
            return false;
        }
        // Symbols 0 to 15 are lengths. 16 repeats the previous length 3 to 6 times, 17 writes 3 to
        // 10 zeros, and 18 writes 11 to 138 zeros.
        if (symbol < 16)
        {
            parLengths[index++] = (unsigned char)symbol;
            continue;
        }
        unsigned char extra = 0;
        unsigned char value = 0;
        unsigned repeat = 0;
        if (symbol == 16)
        {
            value = index > 0 ? parLengths[index - 1] : 0; // repeats 0 when nothing precedes
            if (!get2bitcharIdat(parStream->reader, &extra))
            {
                return false;
            }
            repeat = 3u + extra;
        }
        else if (symbol == 17)
        {
            if (!get3bitcharIdat(parStream->reader, &extra))
            {
                return false;
            }
            repeat = 3u + extra;
        }
        else if (symbol == 18)
        {
            if (!get7bitcharIdat(parStream->reader, &extra))
            {
                return false;
            }
            repeat = 11u + extra;
        }
        else
        {
            return false;
        }
        // A repeat running past the parN lengths is treated as damage.
        if (index + repeat > parN)
        {
            return false;
        }
        std::memset(parLengths + index, value, repeat);
        index += repeat;
    }
    return true;
}

bool reachEOB(s_unzib_stream* parStream)
{
    // Dynamic trees belong to one block and are freed at its end; the fixed tree stays for later
    // fixed blocks.
    if (parStream->BTYPE == 2)
    {
        releaseDynamicTrees(parStream);
    }
    if (!parStream->BFINAL)
    {
        // When this is not the last block, the next block header is read at once; failing that
        // ends the stream.
        if (!newBlockUnzib(parStream))
        {
            failStream(parStream);
            return false;
        }
        return true;
    }
    // After the last block, ended stops decoding, and the reading side reports short copies once
    // the produced bytes are used up.
    parStream->ended = true;
    parStream->producing = false;
    parStream->literalTree = nullptr;
    releaseTree(parStream->fixedTree);
    return true;
}

// ---------------------------------------------------------------- stream and round

bool newUnzibStream(s_unzib_stream* parStream, s_idat_handler* parReader)
{
    parStream->reader = parReader;
    parStream->writeHalf = 0;
    parStream->readHalf = 0;
    parStream->readPosition = 0;
    parStream->writePosition = 0;
    parStream->BFINAL = 0;
    parStream->BTYPE = 0;
    parStream->literalTree = nullptr;
    parStream->distanceTree = nullptr;
    parStream->fixedTree = nullptr;
    parStream->ended = false;
    parStream->producing = false;
    parStream->fixedAccel = false;
    parStream->LEN = 0;
    parStream->NLEN = 0;
    parStream->storedRemaining = 0;
    parStream->produced = 0;
    // A damaged start leaves an ended stream with nothing produced, and the result is still true.
    if (!newBlockUnzib(parStream))
    {
        failStream(parStream);
        return true;
    }
    // Fills the first half, or as much as the data gives, before anything is read.
    updateUnzibBuffer(parStream);
    return true;
}

void closeUnzibStream(s_unzib_stream* parStream)
{
    // Marks the stream ended and frees any trees it still holds; the produced bytes stay in the
    // window.
    failStream(parStream);
}

bool updateUnzibBuffer(s_unzib_stream* parStream)
{
    unsigned char const half = parStream->writeHalf;
    // Decodes until the write half switches or the stream ends. A match or run crossing the half's
    // end leaves its tail at the start of the new half.
    while (!parStream->ended && parStream->writeHalf == half)
    {
        parStream->producing = true;
        while (parStream->producing)
        {
            // Stored blocks copy bytes directly. Coded blocks run the fast loop; when it returns
            // with producing still set, one symbol goes through the checked path, which covers the
            // data's end, the half's end and the codes the fast loop leaves.
            if (parStream->BTYPE == 0)
            {
                applyRuleUncompressed(parStream);
                continue;
            }
            fastDecode(parStream);
            if (parStream->producing)
            {
                decodeOneSymbol(parStream);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- reading side

bool copyUnzibToTarg(unsigned char* parDestination, unsigned parN, s_unzib_stream* parStream, unsigned* parCopied)
{
    unsigned copied = 0;
    bool complete = true;
    while (copied < parN)
    {
        // Takes what is readable in the read half.
        copied += takeProduced(parDestination + copied, parN - copied, parStream);
        if (copied == parN)
        {
            break;
        }
        // Reading follows writing into the other half. Bytes already there, the tail of a match or
        // run that crossed the half's end, are taken before anything more is decoded.
        if (parStream->readHalf != parStream->writeHalf)
        {
            // The read half is used up: go on in the write half.
            parStream->readHalf = parStream->writeHalf;
            parStream->readPosition = 0;
            if (parStream->writePosition > 0)
            {
                continue;
            }
        }
        // With nothing left to read and nothing more to decode, the copy is short: the result is
        // false and *parCopied holds the count.
        if (parStream->ended)
        {
            complete = false;
            break;
        }
        // This is reached only with reading and writing in the same half and every byte of it
        // read. The half the writer moves into next therefore holds only bytes already read.
        updateUnzibBuffer(parStream);
    }
    if (parCopied != nullptr)
    {
        *parCopied = copied;
    }
    return complete;
}

bool getUnzibSinglet(unsigned char* parByte, s_unzib_stream* parStream)
{
    *parByte = 0;
    // Returns false, with the byte left at 0, when the stream has ended with nothing left to read.
    return copyUnzibToTarg(parByte, 1, parStream);
}

} // namespace Global::PNG
