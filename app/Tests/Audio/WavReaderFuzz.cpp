// libFuzzer harness: any bytes given to the WAV reader as a file load or fail
// cleanly, and a successful load holds exactly the data size it announces.
#include "app/Sources/Audio/AudioHelper.h"
#include "utility/Sources/NewOverload.h"

#include <filesystem>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h> // for getpid

namespace
{
// The reader reports failures on the standard output: keep the run quiet.
struct QuietOutput
{
    QuietOutput() { std::cout.setstate(std::ios::failbit); }
};

std::string const& ScratchFile()
{
    static std::string const path =
        (std::filesystem::temp_directory_path() / ("clavina_wav_fuzz_" + std::to_string(getpid()) + ".wav")).string();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* parData, size_t parSize)
{
    static QuietOutput quiet;
    FILE* file = fopen(ScratchFile().c_str(), "wb");
    if (file == nullptr)
        abort();
    if (parSize > 0 && fwrite(parData, 1, parSize, file) != parSize)
        abort();
    fclose(file);

    Global::AudioHelper::WavDatas datas;
    memset(&datas, 0, sizeof(datas));
    if (Global::AudioHelper::LoadWAVFile(ScratchFile(), datas) == 0)
    {
        if (parSize < 44 || datas.SubChunk2Size > parSize - 44 || datas.Data == nullptr)
            abort();
        // Every byte handed out must be the file's own.
        if (memcmp(datas.Data, parData + 44, datas.SubChunk2Size) != 0)
            abort();
        Global::TrackedDeleteArray(datas.Data);
    }
    else if (datas.Data != nullptr)
    {
        abort();
    }
    (void)Global::AudioHelper::WavDatasForDebug(datas);
    return 0;
}
