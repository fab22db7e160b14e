// WAV sample reader. The file layout, all little-endian, nothing between
// the fields:
//   0 "RIFF", 4 ChunkSize, 8 "WAVE",
//   12 "fmt ", 16 Subchunk1Size, 20 AudioFormat, 22 NumChannels,
//   24 SampleRate, 28 ByteRate, 32 BlockAlign, 34 BitsPerSample,
//   36 "data", 40 SubChunk2Size, 44 the PCM bytes.
#include "app/Sources/Audio/AudioHelper.h"

#include "utility/Sources/NewOverload.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

namespace Global
{
namespace AudioHelper
{
    namespace
    {
        // The canonical header is read as one 44-byte block, so every field sits at the fixed
        // offset listed above and the PCM bytes start right after it.
        constexpr size_t HeaderSize = 44;

        // Closes the file on every return path.
        struct FileCloser
        {
            FILE* file;
            // fopen may have failed, so the handle is checked before fclose; the reader can then
            // return early on any path without closing by hand.
            ~FileCloser()
            {
                if (file != nullptr)
                    fclose(file);
            }
        };

        // Copies a four-byte tag and adds a terminator, so the tag compares with memcmp and prints
        // as a C string in the debug dump.
        void CopyId(char (&parOut)[5], unsigned char const* parBytes)
        {
            memcpy(parOut, parBytes, 4);
            parOut[4] = '\0';
        }

        uint16_t ReadU16(unsigned char const* parBytes)
        {
            // Assembles the value low byte first, whatever the host byte order; bytes 0x10 0x00
            // give 16.
            return static_cast<uint16_t>(parBytes[0] | (parBytes[1] << 8));
        }

        uint32_t ReadU32(unsigned char const* parBytes)
        {
            // Each byte is widened before shifting, so the shift by 24 stays in unsigned
            // arithmetic; bytes 0x44 0xAC 0x00 0x00 give 0xAC44, that is 44100.
            return static_cast<uint32_t>(parBytes[0]) | (static_cast<uint32_t>(parBytes[1]) << 8) |
                   (static_cast<uint32_t>(parBytes[2]) << 16) | (static_cast<uint32_t>(parBytes[3]) << 24);
        }

        int InvalidHeader(std::string const& parPath)
        {
            std::cout << "Error: \"" << parPath << "\": invalid header." << std::endl;
            // Returns 1 so LoadWAVFile can return this call directly as its failure code.
            return 1;
        }

        // Bytes left in the file after the header; the position is restored.
        uint64_t BytesAfterHeader(FILE* parFile)
        {
            // Called just after the 44-byte header read, so the position is 44. A failed ftell or
            // seek gives 0, which fails any non-zero data size at the check below.
            long const position = ftell(parFile);
            if (position < 0 || fseek(parFile, 0, SEEK_END) != 0)
                return 0;
            long const end = ftell(parFile);
            // The data is read next from the current position, so the position must be restored
            // after measuring the end.
            fseek(parFile, position, SEEK_SET);
            // For a 1044-byte file this gives 1044 - 44 = 1000.
            return end > position ? static_cast<uint64_t>(end - position) : 0;
        }
    } // namespace

    int LoadWAVFile(std::string const& parPath, WavDatas& parDatas)
    {
        FileCloser closer{fopen(parPath.c_str(), "rb")};
        unsigned char header[HeaderSize];
        // A missing file and a file shorter than 44 bytes get the same message.
        if (closer.file == nullptr || fread(header, 1, HeaderSize, closer.file) != HeaderSize)
        {
            std::cout << "File error: \"" << parPath << "\"" << std::endl;
            return 1;
        }

        CopyId(parDatas.ChunkID, header + 0);
        parDatas.ChunkSize = ReadU32(header + 4);
        CopyId(parDatas.Format, header + 8);
        // Only the four tag bytes are compared, not the terminator.
        if (memcmp(parDatas.ChunkID, "RIFF", 4) != 0 || memcmp(parDatas.Format, "WAVE", 4) != 0)
            return InvalidHeader(parPath);

        CopyId(parDatas.Subchunk1ID, header + 12);
        parDatas.Subchunk1Size = ReadU32(header + 16);
        // The format fields are stored before the tag check, so a failed load's dump still shows
        // what was read.
        parDatas.AudioFormat = ReadU16(header + 20);
        parDatas.NumChannels = ReadU16(header + 22);
        parDatas.SampleRate = ReadU32(header + 24);
        parDatas.ByteRate = ReadU32(header + 28);
        parDatas.BlockAlign = ReadU16(header + 32);
        parDatas.BitsPerSample = ReadU16(header + 34);
        if (memcmp(parDatas.Subchunk1ID, "fmt ", 4) != 0)
            return InvalidHeader(parPath);

        // The tag is read at offset 36 whatever Subchunk1Size says; a longer "fmt " chunk or an
        // extra chunk moves "data" elsewhere, and such a file fails here.
        CopyId(parDatas.SubChunk2ID, header + 36);
        parDatas.SubChunk2Size = ReadU32(header + 40);
        if (memcmp(parDatas.SubChunk2ID, "data", 4) != 0)
            return InvalidHeader(parPath);

        // The size comes from the file: check it against what the file really
        // holds before allocating anything.
        uint64_t const available = BytesAfterHeader(closer.file);
        // Trailing bytes beyond the data chunk are allowed; only a shortfall fails.
        if (available < parDatas.SubChunk2Size)
        {
            std::cout << "Wrong wav data size: " << available << "/" << parDatas.SubChunk2Size << std::endl;
            parDatas.Data = nullptr;
            return 1;
        }

        // A zero size gives an empty array, and the zero-byte read below then succeeds.
        unsigned char* data = TRACKED_NEW unsigned char[parDatas.SubChunk2Size];
        size_t const read = fread(data, 1, parDatas.SubChunk2Size, closer.file);
        if (read != parDatas.SubChunk2Size)
        {
            // The file shrank between the size check and the read.
            std::cout << "Wrong wav data size: " << read << "/" << parDatas.SubChunk2Size << std::endl;
            // Released with the tracked delete that matches the tracked allocation.
            TrackedDeleteArray(data);
            parDatas.Data = nullptr;
            return 1;
        }
        // Ownership of the array passes to the record's owner.
        parDatas.Data = data;
        return 0;
    }

    std::string WavDatasForDebug(WavDatas const& parDatas)
    {
        std::ostringstream out;
        // The IDs print as text because CopyId terminated them; the record must have been zeroed
        // or loaded first.
        out << "WavDatas:\n"
            << "\tChunkID: " << parDatas.ChunkID << "\n"
            << "\tChunkSize: " << parDatas.ChunkSize << "\n"
            << "\tFormat: " << parDatas.Format << "\n"
            << "\tSubchunk1ID: " << parDatas.Subchunk1ID << "\n"
            << "\tSubchunk1Size: " << parDatas.Subchunk1Size << "\n"
            << "\tAudioFormat: " << parDatas.AudioFormat << "\n"
            << "\tNumChannels: " << parDatas.NumChannels << "\n"
            << "\tSampleRate: " << parDatas.SampleRate << "\n"
            << "\tByteRate: " << parDatas.ByteRate << "\n"
            << "\tBlockAlign: " << parDatas.BlockAlign << "\n"
            << "\tBitsPerSample: " << parDatas.BitsPerSample << "\n"
            << "\tSubChunk2ID: " << parDatas.SubChunk2ID << "\n"
            << "\tSubChunk2Size: " << parDatas.SubChunk2Size << "\n";
        return out.str();
    }
} // namespace AudioHelper
} // namespace Global
