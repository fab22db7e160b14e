// The 88 generated piano samples: each loads, is neither silent nor clipped,
// and sounds the pitch of its key (27.5 Hz times 2^(k/12) for key k); the
// set is scaled to one peak, which the output level is built on.
#include "app/Sources/Audio/AudioHelper.h"
#include "app/Sources/Music/MusicHelper.h"
#include "utility/Sources/NewOverload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

using namespace Global;

namespace
{
constexpr double SampleRate = 44100.;

std::string SamplePath(unsigned parKey)
{
    return std::string(CLAVINA_SOURCE_DIR) + "/resources/Assets/Sounds/" + Music::NoteIdToString(parKey) + ".wav";
}

double KeyFrequency(unsigned parKey)
{
    return 27.5 * std::pow(2., parKey / 12.);
}

double Cents(double parFrequency, double parReference)
{
    return 1200. * std::log2(parFrequency / parReference);
}

// Mono signal in [-1, 1] from 16-bit little-endian PCM, channels averaged.
std::vector<double> MonoSignal(AudioHelper::WavDatas const& parDatas)
{
    size_t const channels = parDatas.NumChannels;
    size_t const frames = parDatas.SubChunk2Size / (2 * channels);
    std::vector<double> signal(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        double sum = 0.;
        for (size_t c = 0; c < channels; ++c)
        {
            unsigned char const* bytes = parDatas.Data + 2 * (i * channels + c);
            sum += static_cast<int16_t>(bytes[0] | (bytes[1] << 8)) / 32768.;
        }
        signal[i] = sum / channels;
    }
    return signal;
}

// Spectrum of one stretch of a signal, Hann-windowed, evaluated at any
// frequency.
class Spectrum
{
public:
    Spectrum(std::vector<double> const& parSignal, size_t parStart, size_t parLength)
        : FWindowed(parLength)
    {
        for (size_t n = 0; n < parLength; ++n)
            FWindowed[n] =
                parSignal[parStart + n] * (0.5 - 0.5 * std::cos(2. * std::numbers::pi * n / (parLength - 1)));
    }

    double Magnitude(double parFrequency) const
    {
        // e^(-i w n) by repeated rotation: no sine or cosine per sample.
        double const step = 2. * std::numbers::pi * parFrequency / SampleRate;
        double const stepRe = std::cos(step), stepIm = -std::sin(step);
        double rotRe = 1., rotIm = 0., re = 0., im = 0.;
        for (double value : FWindowed)
        {
            re += value * rotRe;
            im += value * rotIm;
            double const nextRe = rotRe * stepRe - rotIm * stepIm;
            rotIm = rotRe * stepIm + rotIm * stepRe;
            rotRe = nextRe;
        }
        return std::hypot(re, im);
    }

    struct Peak
    {
        double frequency;
        double magnitude;
    };

    // The strongest frequency within 50 cents of parNear, to a tenth of a cent.
    Peak PeakNear(double parNear) const
    {
        Peak best{parNear, -1.};
        double bestCents = 0.;
        auto tryCents = [&](double parCents) {
            double const frequency = parNear * std::pow(2., parCents / 1200.);
            double const magnitude = Magnitude(frequency);
            if (magnitude > best.magnitude)
            {
                best = {frequency, magnitude};
                bestCents = parCents;
            }
        };
        for (double cents = -50.; cents <= 50.; cents += 5.)
            tryCents(cents);
        for (double step : {1., 0.1})
        {
            double const centre = bestCents;
            for (int i = -5; i <= 5; ++i)
                tryCents(centre + i * step);
        }
        return best;
    }

private:
    std::vector<double> FWindowed;
};

TEST(PianoSamples, EachKeyLoadsAndSoundsItsPitch)
{
    AudioHelper::WavDatas datas{};
    double setPeak = 0.;
    for (unsigned key = 0; key < 88; ++key)
    {
        std::string const path = SamplePath(key);
        SCOPED_TRACE(path);
        ASSERT_EQ(AudioHelper::LoadWAVFile(path, datas), 0) << "run scripts/make_assets.sh first";
        EXPECT_EQ(datas.AudioFormat, 1);
        EXPECT_EQ(datas.BitsPerSample, 16);
        EXPECT_EQ(datas.SampleRate, 44100u);
        EXPECT_TRUE(datas.NumChannels == 1 || datas.NumChannels == 2);
        std::vector<double> const signal = MonoSignal(datas);
        TrackedDeleteArray(datas.Data);
        datas.Data = nullptr;

        double peak = 0.;
        for (double value : signal)
            peak = std::max(peak, std::abs(value));
        EXPECT_GT(peak, 0.1) << "silent";
        EXPECT_LT(peak, 32767. / 32768.) << "clipped";
        setPeak = std::max(setPeak, peak);

        // Past the hammer's attack, up to one second.
        size_t const start = static_cast<size_t>(0.05 * SampleRate);
        size_t const length = std::min(signal.size() - start, static_cast<size_t>(SampleRate));
        Spectrum const spectrum(signal, start, length);
        double const expected = KeyFrequency(key);

        // The lowest strings barely sound their first partial: the fundamental
        // is then read from the lowest partial that stands out.
        Spectrum::Peak partials[3];
        double strongest = 0.;
        for (int h = 0; h < 3; ++h)
        {
            partials[h] = spectrum.PeakNear(expected * (h + 1));
            strongest = std::max(strongest, partials[h].magnitude);
        }
        int h = 0;
        while (partials[h].magnitude < 0.1 * strongest)
            ++h;
        double const fundamental = partials[h].frequency / (h + 1);
        EXPECT_LT(std::abs(Cents(fundamental, expected)), 5.)
            << "sounds " << fundamental << " Hz, key is " << expected << " Hz";

        // Nothing between the partials: the pitch is not an octave lower.
        for (double between : {0.5, 1.5})
            EXPECT_LT(spectrum.PeakNear(expected * between).magnitude, 0.1 * strongest) << "subharmonic " << between;
    }
    // The loudest sample of the set is at -1 dBFS (samples made by an older
    // maker are quieter: run scripts/make_assets.sh).
    EXPECT_NEAR(20. * std::log10(setPeak), -1., 0.05);
}
} // namespace
