// Reading back what OpenAL Soft's wave backend recorded: the mix as mono
// samples, its level over a time span and the strongest frequency near a
// pitch.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace WaveRecording
{
constexpr double Rate = 44100.;

// The recording, mixed to mono, in [-1, 1].
inline std::vector<double> ReadRecording(std::filesystem::path const& parPath)
{
    std::ifstream in(parPath, std::ios::binary);
    std::vector<unsigned char> const bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u32 = [&bytes](size_t parAt) {
        return uint32_t(bytes[parAt]) | uint32_t(bytes[parAt + 1]) << 8 | uint32_t(bytes[parAt + 2]) << 16 |
               uint32_t(bytes[parAt + 3]) << 24;
    };
    std::vector<double> mono;
    unsigned channels = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        std::string const id(bytes.begin() + at, bytes.begin() + at + 4);
        size_t const size = std::min<size_t>(u32(at + 4), bytes.size() - at - 8);
        if (id == "fmt ")
        {
            channels = bytes[at + 10];
            EXPECT_EQ(u32(at + 12), Rate);
            EXPECT_EQ(bytes[at + 22], 16); // bits per sample
        }
        else if (id == "data" && channels > 0)
        {
            for (size_t frame = at + 8; frame + 2 * channels <= at + 8 + size; frame += 2 * channels)
            {
                double sum = 0.;
                for (unsigned c = 0; c < channels; ++c)
                    sum += int16_t(bytes[frame + 2 * c] | bytes[frame + 2 * c + 1] << 8) / 32768.;
                mono.push_back(sum / channels);
            }
        }
        at += 8 + size + (size & 1);
    }
    return mono;
}

inline double Rms(std::vector<double> const& parSignal, double parFrom, double parTo)
{
    size_t const begin = std::min(parSignal.size(), size_t(parFrom * Rate));
    size_t const end = std::min(parSignal.size(), size_t(parTo * Rate));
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
