// Recording with OpenAL Soft's wave backend and reading back what it
// recorded: the mix as mono samples, its level over a time span and the
// strongest frequency near a pitch.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace WaveRecording
{
constexpr double Rate = 44100.;

// Has the next OpenAL device record its stereo 16-bit mix at Rate to
// parFolder/mix.wav (parGeneral: more lines for the [general] section);
// returns the recording's path. OpenAL Soft reads this when a device opens.
inline std::filesystem::path RecordMixIn(std::filesystem::path const& parFolder, std::string const& parGeneral = "")
{
    std::filesystem::create_directories(parFolder);
    std::filesystem::path const recording = parFolder / "mix.wav";
    std::ofstream(parFolder / "alsoft.conf") << "[general]\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                                             << parGeneral << "[wave]\nfile=" << recording.string() << "\n";
    setenv("ALSOFT_CONF", (parFolder / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return recording;
}

// Calls parStep every 10 ms of real time for parSeconds, as the update loop
// steps the piano.
template <typename Step>
void StepInRealTime(double parSeconds, Step const& parStep)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    Clock::time_point const end =
        next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(parSeconds));
    while (next < end)
    {
        parStep();
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
}

// What a recording holds: its mix as mono samples in [-1, 1] (16-bit PCM
// read), the largest magnitude of any one channel's sample, and the format
// its "fmt " chunk gives, if it has one.
struct Recording
{
    bool hasFormat = false;
    uint32_t rate = 0;
    unsigned bitsPerSample = 0;
    std::vector<double> mono;
    double peak = 0.;
};

inline Recording ReadWave(std::filesystem::path const& parPath)
{
    std::ifstream in(parPath, std::ios::binary);
    std::vector<unsigned char> const bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u32 = [&bytes](size_t parAt) {
        return uint32_t(bytes[parAt]) | uint32_t(bytes[parAt + 1]) << 8 | uint32_t(bytes[parAt + 2]) << 16 |
               uint32_t(bytes[parAt + 3]) << 24;
    };
    Recording recording;
    unsigned channels = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        std::string const id(bytes.begin() + at, bytes.begin() + at + 4);
        size_t const size = std::min<size_t>(u32(at + 4), bytes.size() - at - 8);
        if (id == "fmt ")
        {
            channels = bytes[at + 10];
            recording.hasFormat = true;
            recording.rate = u32(at + 12);
            recording.bitsPerSample = bytes[at + 22];
        }
        else if (id == "data" && channels > 0)
        {
            for (size_t frame = at + 8; frame + 2 * channels <= at + 8 + size; frame += 2 * channels)
            {
                double sum = 0.;
                for (unsigned c = 0; c < channels; ++c)
                {
                    double const value = int16_t(bytes[frame + 2 * c] | bytes[frame + 2 * c + 1] << 8) / 32768.;
                    recording.peak = std::max(recording.peak, std::abs(value));
                    sum += value;
                }
                recording.mono.push_back(sum / channels);
            }
        }
        at += 8 + size + (size & 1);
    }
    return recording;
}

// The recording, mixed to mono, in [-1, 1]; its format must be 16-bit PCM at
// Rate.
inline std::vector<double> ReadRecording(std::filesystem::path const& parPath)
{
    Recording recording = ReadWave(parPath);
    if (recording.hasFormat)
    {
        EXPECT_EQ(recording.rate, Rate);
        EXPECT_EQ(recording.bitsPerSample, 16u); // bits per sample
    }
    return std::move(recording.mono);
}

inline double Rms(std::vector<double> const& parSignal, double parFrom, double parTo)
{
    size_t const begin = std::min(parSignal.size(), size_t(std::max(0., parFrom) * Rate));
    size_t const end = std::min(parSignal.size(), size_t(std::max(0., parTo) * Rate));
    double sum = 0.;
    for (size_t i = begin; i < end; ++i)
        sum += parSignal[i] * parSignal[i];
    return end > begin ? std::sqrt(sum / (end - begin)) : 0.;
}

inline double Decibels(double parLevel, double parReference)
{
    return 20. * std::log10(std::max(parLevel, 1e-12) / parReference);
}

// Strongest frequency within 50 cents of parNear, to a tenth of a cent.
inline double PeakNear(std::vector<double> const& parSignal, double parFrom, double parTo, double parNear)
{
    size_t const begin = size_t(parFrom * Rate), length = size_t((parTo - parFrom) * Rate);
    auto magnitude = [&](double parFrequency) {
        double re = 0., im = 0.;
        for (size_t n = 0; n < length; ++n)
        {
            double const hann = 0.5 - 0.5 * std::cos(2. * std::numbers::pi * n / (length - 1));
            double const phase = 2. * std::numbers::pi * parFrequency * n / Rate;
            re += parSignal[begin + n] * hann * std::cos(phase);
            im -= parSignal[begin + n] * hann * std::sin(phase);
        }
        return std::hypot(re, im);
    };
    double bestCents = 0., best = -1.;
    for (double step : {5., 1., 0.1})
    {
        double const centre = bestCents;
        for (int i = step == 5. ? -10 : -5; i <= (step == 5. ? 10 : 5); ++i)
        {
            double const cents = centre + i * step;
            double const value = magnitude(parNear * std::pow(2., cents / 1200.));
            if (value > best)
            {
                best = value;
                bestCents = cents;
            }
        }
    }
    return parNear * std::pow(2., bestCents / 1200.);
}
} // namespace WaveRecording
