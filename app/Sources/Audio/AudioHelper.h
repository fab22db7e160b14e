// WAV sample reader: loads a canonical 44-byte-header WAV file (the piano's
// key samples) into a WavDatas record.
#pragma once

#include <cstdint>
#include <string>

namespace Global
{
namespace AudioHelper
{
    // One loaded sample: the header fields as stored in the file, then the
    // PCM bytes. Plain data owned by the caller: after a successful load the
    // caller releases Data with TrackedDeleteArray.
    struct WavDatas
    {
        char ChunkID[5]; // "RIFF"
        uint32_t ChunkSize;
        char Format[5];      // "WAVE"
        char Subchunk1ID[5]; // "fmt "
        uint32_t Subchunk1Size;
        uint16_t AudioFormat; // 1: integer PCM
        uint16_t NumChannels;
        uint32_t SampleRate; // frames per second
        uint32_t ByteRate;
        uint16_t BlockAlign;
        uint16_t BitsPerSample;
        char SubChunk2ID[5];    // "data"
        uint32_t SubChunk2Size; // bytes of PCM data
        unsigned char* Data;    // SubChunk2Size bytes, tracked array allocation
    };

    // Reads parPath into parDatas. Returns 0 when the file was read, 1 when it
    // was not (the reason is printed on the standard output). The reader
    // fills the record field by field, so after a failure the fields it did
    // not reach keep their old values; a failed load never leaves data to
    // release in the record.
    // Only the canonical layout is accepted: a 16-byte "fmt " chunk directly
    // followed by the "data" chunk.
    int LoadWAVFile(std::string const& parPath, WavDatas& parDatas);

    // Multi-line dump of the header fields of parDatas (not the data), for
    // error messages.
    std::string WavDatasForDebug(WavDatas const& parDatas);
} // namespace AudioHelper
} // namespace Global
