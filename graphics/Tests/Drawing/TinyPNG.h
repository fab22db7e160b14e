// Writes small PNG files for the texture tests: one IDAT chunk holding a zlib
// stream of stored (uncompressed) deflate blocks, filter 0 on every row.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace DrawingTests
{
// Appends the value as four bytes, most significant first, which is the byte order PNG uses for
// chunk lengths, image sizes and CRCs. For example, 300 becomes 00 00 01 2C.
inline void PutBigEndian(std::vector<unsigned char>& parout, std::uint32_t parValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        parout.push_back(static_cast<unsigned char>(parValue >> shift));
}

// Computes the bitwise reflected CRC-32 that PNG chunks carry: it starts from all ones, applies
// polynomial 0xEDB88320 and inverts the result at the end. The value 0u - (crc & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is XORed in only for set bits,
// without a branch.
inline std::uint32_t Crc32(unsigned char const* parData, std::size_t parSize)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < parSize; ++i)
    {
        crc ^= parData[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The length field counts only the data. The CRC covers the type and the data but not the length,
// so start is taken after the length is written. Only the first four characters of parType are
// used.
inline void PutChunk(std::vector<unsigned char>& parout, char const* parType, std::vector<unsigned char> const& parData)
{
    PutBigEndian(parout, static_cast<std::uint32_t>(parData.size()));
    std::size_t const start = parout.size();
    parout.insert(parout.end(), parType, parType + 4);
    parout.insert(parout.end(), parData.begin(), parData.end());
    PutBigEndian(parout, Crc32(parout.data() + start, parout.size() - start));
}

// parRows: the rows from the top of the picture down, samples as stored in
// the file (16-bit samples most significant byte first).
inline std::vector<unsigned char> MakePNG(std::uint32_t parWidth, std::uint32_t parHeight, unsigned char parBitDepth,
                                          unsigned char parColorType,
                                          std::vector<std::vector<unsigned char>> const& parRows,
                                          bool parWithImage = true)
{
    std::vector<unsigned char> file = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<unsigned char> header;
    PutBigEndian(header, parWidth);
    PutBigEndian(header, parHeight);
    // Compression method, filter method and interlace are all 0, so rows are read without
    // interlacing.
    header.insert(header.end(), {parBitDepth, parColorType, 0, 0, 0});
    PutChunk(file, "IHDR", header);

    if (parWithImage)
    {
        std::vector<unsigned char> raw;
        for (auto const& row : parRows)
        {
            // Every row gets filter byte 0 (no filter) in front of its samples. Rows are not
            // padded, so each row must already hold exactly the bytes its width and depth need.
            raw.push_back(0);
            raw.insert(raw.end(), row.begin(), row.end());
        }
        // The value 0x7801 is 30721, which is 31 * 991, so it passes the zlib header check; the
        // low nibble 8 of the first byte selects deflate.
        std::vector<unsigned char> zlib = {0x78, 0x01};
        std::size_t offset = 0;
        // A do-while loop, so that data with no rows still gets one final stored block of length
        // 0.
        do
        {
            // A stored block holds at most 65535 bytes. For example, 70000 raw bytes give one
            // block of 65535 and a final block of 4465.
            std::size_t const length = std::min<std::size_t>(raw.size() - offset, 65535);
            bool const last = offset + length == raw.size();
            // This byte holds BFINAL in bit 0 and BTYPE 00 (stored); its padding bits are zero, so
            // LEN starts on a byte boundary.
            zlib.push_back(last ? 1 : 0);
            zlib.push_back(static_cast<unsigned char>(length));
            zlib.push_back(static_cast<unsigned char>(length >> 8));
            zlib.push_back(static_cast<unsigned char>(~length));
            zlib.push_back(static_cast<unsigned char>(~length >> 8));
            zlib.insert(zlib.end(), raw.begin() + std::ptrdiff_t(offset),
                        raw.begin() + std::ptrdiff_t(offset + length));
            offset += length;
        } while (offset < raw.size());
        // The Adler-32 of the uncompressed bytes, filter bytes included, with both sums taken
        // modulo 65521. It is written big-endian as b in the high half and a in the low half.
        std::uint32_t a = 1;
        std::uint32_t b = 0;
        for (unsigned char byte : raw)
        {
            a = (a + byte) % 65521u;
            b = (b + a) % 65521u;
        }
        PutBigEndian(zlib, (b << 16) | a);
        PutChunk(file, "IDAT", zlib);
    }
    // IEND is written even when parWithImage is false, so that file has a header and an end but no
    // IDAT.
    PutChunk(file, "IEND", {});
    return file;
}

inline void WriteFile(std::string const& parPath, std::vector<unsigned char> const& parBytes)
{
    // The stream is a temporary, so the file is closed when the statement ends.
    std::ofstream(parPath, std::ios::binary)
        .write(reinterpret_cast<char const*>(parBytes.data()), std::streamsize(parBytes.size()));
}
} // namespace DrawingTests
