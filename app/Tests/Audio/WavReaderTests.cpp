// The WAV sample reader: files written by sox load with exactly sox's
// samples; malformed files fail with their message and leave no data.
#include "app/Sources/Audio/AudioHelper.h"
#include "utility/Sources/NewOverload.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h> // for getpid

using namespace Global;
namespace fs = std::filesystem;

namespace
{
using Bytes = std::vector<unsigned char>;

// Reads the whole file as raw bytes, with no newline translation.
Bytes ReadFile(fs::path const& parPath)
{
    std::ifstream in(parPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode writes every byte unchanged.
void WriteFile(fs::path const& parPath, Bytes const& parBytes)
{
    std::ofstream out(parPath, std::ios::binary);
    out.write(reinterpret_cast<char const*>(parBytes.data()), static_cast<std::streamsize>(parBytes.size()));
}

// Little-endian order, low byte first: 0x1234 is written as 0x34 then 0x12.
void Put16(Bytes& parOut, uint16_t parValue)
{
    parOut.push_back(parValue & 0xFF);
    parOut.push_back(parValue >> 8);
}

// Four bytes, lowest first, the way WAV headers store 32-bit fields.
void Put32(Bytes& parOut, uint32_t parValue)
{
    for (int shift = 0; shift < 32; shift += 8)
        parOut.push_back((parValue >> shift) & 0xFF);
}

// Copies exactly four characters and no terminator, because chunk identifiers are fixed at four
// bytes; "fmt " keeps its trailing space.
void PutId(Bytes& parOut, char const* parId)
{
    for (int i = 0; i < 4; ++i)
        parOut.push_back(static_cast<unsigned char>(parId[i]));
}

// A canonical 16-bit mono file at 22050 Hz holding parData.
Bytes CanonicalWav(Bytes const& parData)
{
    // Fields are written in header order, so the data starts at offset 44, which the tests below
    // rely on.
    Bytes out;
    PutId(out, "RIFF");
    // The RIFF size counts everything after its own eight bytes: 36 header bytes plus the data, so
    // 10 data bytes give 46, as in the dump test.
    Put32(out, static_cast<uint32_t>(36 + parData.size()));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    // A format chunk of 16 bytes, with audio format 1 and one channel.
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, 22050);
    // Byte rate is 22050 samples × 1 channel × 2 bytes = 44100, and block align is 1 × 16 / 8 = 2.
    Put32(out, 44100);
    Put16(out, 2);
    Put16(out, 16);
    PutId(out, "data");
    Put32(out, static_cast<uint32_t>(parData.size()));
    out.insert(out.end(), parData.begin(), parData.end());
    return out;
}

// Every field set to a value no file in these tests holds, so that a test can
// tell which fields a failed load reached.
AudioHelper::WavDatas Sentinel()
{
    AudioHelper::WavDatas datas;
    // The memset leaves Data null, so a load that fails before allocating still shows nullptr.
    memset(&datas, 0, sizeof(datas));
    for (char* id : {datas.ChunkID, datas.Format, datas.Subchunk1ID, datas.SubChunk2ID})
        strcpy(id, "????");
    datas.ChunkSize = datas.Subchunk1Size = datas.SampleRate = datas.ByteRate = datas.SubChunk2Size = 7777;
    datas.AudioFormat = datas.NumChannels = datas.BlockAlign = datas.BitsPerSample = 77;
    return datas;
}

class WavReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder name carries the process id and the test name, so concurrent runs and
        // separate tests never share files; TearDown removes it with everything written inside.
        FFolder = fs::temp_directory_path() / ("clavina_wav_" + std::to_string(getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }

    // Loads parPath; returns the result and sets FOutput to what was printed.
    int Load(fs::path const& parPath, AudioHelper::WavDatas& parDatas)
    {
        ::testing::internal::CaptureStdout();
        // Capture starts before the call and is collected right after it, so FOutput holds only
        // this load's messages.
        int const result = AudioHelper::LoadWAVFile(parPath.string(), parDatas);
        FOutput = ::testing::internal::GetCapturedStdout();
        return result;
    }

    fs::path FFolder;
    std::string FOutput;
};

struct SoxCase
{
    int bits;
    int channels;
    int rate;
};

// For each format, sox synthesises a 0.1 s two-tone file and then dumps its samples raw; the
// reader's Data must equal that dump byte for byte.
TEST_F(WavReaderTest, LoadsExactlyTheSamplesSoxWrote)
{
    SoxCase const cases[] = {
        {8, 1, 8000}, {8, 2, 11025}, {16, 1, 22050}, {16, 2, 44100}, {16, 1, 48000}, {8, 1, 44100}, {16, 2, 96000},
    };
    for (SoxCase const& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bits) + " bit, " + std::to_string(c.channels) + " channels, " +
                     std::to_string(c.rate) + " Hz");
        fs::path const wav = FFolder / "sox.wav";
        fs::path const raw = FFolder / "sox.raw";
        // Both commands pass -D so that sox adds no dither, and the paths are single-quoted so the
        // shell keeps any spaces in the temporary directory.
        std::string const make = "sox -D -n -r " + std::to_string(c.rate) + " -b " + std::to_string(c.bits) + " -c " +
                                 std::to_string(c.channels) + " '" + wav.string() +
                                 "' synth 0.1 sine 440 sine 660 gain -3";
        std::string const dump = "sox -D '" + wav.string() + "' -t raw '" + raw.string() + "'";
        // std::system returns 0 only when the command ran and succeeded, so a missing sox stops
        // this case.
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        ASSERT_EQ(std::system(dump.c_str()), 0) << dump;
        Bytes const samples = ReadFile(raw);

        AudioHelper::WavDatas datas = Sentinel();
        ASSERT_EQ(Load(wav, datas), 0) << FOutput;
        EXPECT_EQ(FOutput, "");
        EXPECT_EQ(datas.NumChannels, c.channels);
        EXPECT_EQ(datas.BitsPerSample, c.bits);
        EXPECT_EQ(datas.SampleRate, static_cast<uint32_t>(c.rate));
        // For 16-bit stereo at 96000 Hz: block align is 2 × 16 / 8 = 4 and byte rate is 96000 × 4
        // = 384000.
        EXPECT_EQ(datas.BlockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(datas.ByteRate, static_cast<uint32_t>(c.rate * c.channels * c.bits / 8));
        // Sizes are asserted first, so the comparison below never reads past Data.
        ASSERT_EQ(datas.SubChunk2Size, samples.size());
        ASSERT_NE(datas.Data, nullptr);
        EXPECT_EQ(Bytes(datas.Data, datas.Data + datas.SubChunk2Size), samples);
        // The reader allocates Data, and the caller frees it with TrackedDeleteArray.
        TrackedDeleteArray(datas.Data);
    }
}

TEST_F(WavReaderTest, DumpsEveryHeaderField)
{
    fs::path const path = FFolder / "mono16.wav";
    WriteFile(path, CanonicalWav(Bytes(10, 0x11)));
    AudioHelper::WavDatas datas = Sentinel();
    ASSERT_EQ(Load(path, datas), 0);
    // ChunkSize 46 is 36 plus 10 data bytes, and Subchunk1ID keeps its trailing space before the
    // newline.
    EXPECT_EQ(AudioHelper::WavDatasForDebug(datas), "WavDatas:\n"
                                                    "\tChunkID: RIFF\n"
                                                    "\tChunkSize: 46\n"
                                                    "\tFormat: WAVE\n"
                                                    "\tSubchunk1ID: fmt \n"
                                                    "\tSubchunk1Size: 16\n"
                                                    "\tAudioFormat: 1\n"
                                                    "\tNumChannels: 1\n"
                                                    "\tSampleRate: 22050\n"
                                                    "\tByteRate: 44100\n"
                                                    "\tBlockAlign: 2\n"
                                                    "\tBitsPerSample: 16\n"
                                                    "\tSubChunk2ID: data\n"
                                                    "\tSubChunk2Size: 10\n");
    TrackedDeleteArray(datas.Data);
}

TEST_F(WavReaderTest, EmptyDataAndTrailingBytesAreAccepted)
{
    struct Case
    {
        char const* name;
        Bytes file;
        uint32_t dataSize;
    };
    Bytes withTrailer = CanonicalWav(Bytes{1, 2, 3, 4});
    // The reader takes SubChunk2Size bytes after the header and ignores anything that follows.
    withTrailer.insert(withTrailer.end(), {'L', 'I', 'S', 'T', 9, 9});
    Bytes floatFormat = CanonicalWav(Bytes{1, 2, 3, 4});
    // Offset 20 is the AudioFormat field: 12 bytes of RIFF header, then "fmt " and its four-byte
    // size.
    floatFormat[20] = 3; // not refused by the reader: only identifiers are tested
    Case const cases[] = {
        {"exactly 44 bytes", CanonicalWav({}), 0},
        {"bytes after the data", withTrailer, 4},
        {"floating point format", floatFormat, 4},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::path const path = FFolder / "file.wav";
        WriteFile(path, c.file);
        AudioHelper::WavDatas datas = Sentinel();
        ASSERT_EQ(Load(path, datas), 0) << FOutput;
        EXPECT_EQ(datas.SubChunk2Size, c.dataSize);
        // Even zero data bytes give a non-null Data, which the caller frees like any other.
        EXPECT_NE(datas.Data, nullptr);
        EXPECT_EQ(Bytes(datas.Data, datas.Data + datas.SubChunk2Size),
                  Bytes(c.file.begin() + 44, c.file.begin() + 44 + c.dataSize));
        TrackedDeleteArray(datas.Data);
    }
}

// How far a failed load got: the last header field it filled.
enum class Reached
{
    Nothing,
    RiffChunk,   // ChunkID, ChunkSize, Format
    FormatChunk, // and Subchunk1ID to BitsPerSample
    DataHeader,  // and SubChunk2ID, SubChunk2Size
};

TEST_F(WavReaderTest, MalformedFilesFailWithTheirMessage)
{
    // Eight data bytes make a 52-byte file.
    Bytes const good = CanonicalWav(Bytes(8, 0x22));
    // Overwrites the four bytes at an offset; 0, 8, 12 and 36 are where the RIFF, WAVE, fmt and
    // data identifiers sit.
    auto with = [&good](size_t parOffset, char const* parId) {
        Bytes file = good;
        memcpy(file.data() + parOffset, parId, 4);
        return file;
    };
    // A valid WAV file with an 18-byte format chunk (the extension size).
    Bytes longFormat(good.begin(), good.begin() + 36);
    // Offset 16 is the format chunk size; with two padding bytes added, the data id moves two
    // bytes later, so the id read at offset 36 is not "data".
    longFormat[16] = 18;
    longFormat.insert(longFormat.end(), {0, 0});
    longFormat.insert(longFormat.end(), good.begin() + 36, good.end());
    // A LIST chunk between the format chunk and the data.
    Bytes listFirst(good.begin(), good.begin() + 36);
    // The LIST chunk takes offsets 36 to 47, twelve bytes, pushing the data id past the place
    // where the reader reads it.
    PutId(listFirst, "LIST");
    Put32(listFirst, 4);
    PutId(listFirst, "INFO");
    listFirst.insert(listFirst.end(), good.begin() + 36, good.end());
    Bytes cutShort = good;
    // Three bytes short: 8 bytes announced, 5 present, which gives "5/8".
    cutShort.resize(good.size() - 3);
    Bytes hugeClaim = good;
    // Offsets 40 to 43 hold SubChunk2Size; all 0xFF is 4294967295, while only 8 bytes follow the
    // header.
    for (int i = 40; i < 44; ++i)
        hugeClaim[i] = 0xFF;

    std::string const quoted = "\"" + (FFolder / "bad.wav").string() + "\"";
    std::string const invalid = "Error: " + quoted + ": invalid header.\n";
    struct Case
    {
        char const* name;
        Bytes file;
        std::string output;
        Reached reached;
    };
    Case const cases[] = {
        {"43 bytes", Bytes(good.begin(), good.begin() + 43), "File error: " + quoted + "\n", Reached::Nothing},
        {"empty file", {}, "File error: " + quoted + "\n", Reached::Nothing},
        {"not RIFF", with(0, "RIFX"), invalid, Reached::RiffChunk},
        {"not WAVE", with(8, "AVI "), invalid, Reached::RiffChunk},
        {"no fmt chunk", with(12, "fmt_"), invalid, Reached::FormatChunk},
        {"18-byte fmt chunk", longFormat, invalid, Reached::DataHeader},
        {"LIST chunk before data", listFirst, invalid, Reached::DataHeader},
        {"lower-case data id", with(36, "DATA"), invalid, Reached::DataHeader},
        {"data cut short", cutShort, "Wrong wav data size: 5/8\n", Reached::DataHeader},
        {"data size larger than any file", hugeClaim, "Wrong wav data size: 8/4294967295\n", Reached::DataHeader},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::path const path = FFolder / "bad.wav";
        WriteFile(path, c.file);
        AudioHelper::WavDatas datas = Sentinel();
        EXPECT_EQ(Load(path, datas), 1);
        EXPECT_EQ(FOutput, c.output);
        EXPECT_EQ(datas.Data, nullptr);

        // Fields the reader reached hold the file's values, the others their old ones.
        EXPECT_EQ(std::string(datas.ChunkID) == "????", c.reached < Reached::RiffChunk);
        EXPECT_EQ(datas.ChunkSize == 7777, c.reached < Reached::RiffChunk);
        EXPECT_EQ(datas.SampleRate == 7777, c.reached < Reached::FormatChunk);
        EXPECT_EQ(std::string(datas.Subchunk1ID) == "????", c.reached < Reached::FormatChunk);
        EXPECT_EQ(std::string(datas.SubChunk2ID) == "????", c.reached < Reached::DataHeader);
        EXPECT_EQ(datas.SubChunk2Size == 7777, c.reached < Reached::DataHeader);
    }
}

TEST_F(WavReaderTest, MissingFileIsAFileError)
{
    AudioHelper::WavDatas datas = Sentinel();
    fs::path const path = FFolder / "missing.wav";
    // A file that cannot be opened prints a file error and touches no header field.
    EXPECT_EQ(Load(path, datas), 1);
    EXPECT_EQ(FOutput, "File error: \"" + path.string() + "\"\n");
    EXPECT_STREQ(datas.ChunkID, "????");
    EXPECT_EQ(datas.Data, nullptr);
}
} // namespace
