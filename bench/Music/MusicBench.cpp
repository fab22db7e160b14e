// Composing and laying out one piece with each algorithm, over many seeds.
// The counters give the median and the worst time of one piece in
// milliseconds; the whole must stay well under one update step (10 ms).
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

using namespace Global::Music;

namespace
{
// Swallows the generation report while timing.
class NullBuffer : public std::streambuf
{
protected:
    // Returning the character instead of EOF, and the full count from xsputn, makes every write to
    // std::cout succeed, so the stream never enters a failed state while the report is swallowed.
    int overflow(int parCharacter) override { return parCharacter; }
    std::streamsize xsputn(char const*, std::streamsize parCount) override { return parCount; }
};

// Seeds run from 1 to kSeeds, and the benchmarks run 2 * kSeeds iterations, so each seed is
// composed exactly twice.
constexpr unsigned int kSeeds = 1000;

void ComposeAndLayOut(benchmark::State& parState, bool parPatternRepeat)
{
    NullBuffer null;
    std::streambuf* const previous = std::cout.rdbuf(&null);
    std::vector<double> milliseconds;
    unsigned int seed = 0;
    for (auto _ : parState)
    {
        // Cycles 0 → 1, 1 → 2, …, 1000 → 1, so the first iteration uses seed 1 and the 1001st
        // starts over.
        seed = seed % kSeeds + 1;
        // Spreads the seed texts apart: seed 1 gives "66", seed 2 gives "131", seed 1000 gives
        // "65001".
        std::wstring const seedText = std::to_wstring(seed * 65u + 1u);
        // The clock starts before both generators are built, so their construction counts toward
        // the piece's time.
        auto const start = std::chrono::steady_clock::now();
        PatternGenerator patterns;
        MusicGenerator generator;
        patterns.SetSeedForNextMusic(seedText);
        if (parPatternRepeat)
            patterns.PatternRepeat();
        else
            patterns.Random();
        generator.GenerateMusic(&patterns);
        benchmark::DoNotOptimize(generator.GetMusic().states.data());
        auto const end = std::chrono::steady_clock::now();
        double const elapsed = std::chrono::duration<double>(end - start).count();
        // With UseManualTime this is the only time the benchmark reports, so seed formatting and
        // vector growth stay out of it.
        parState.SetIterationTime(elapsed);
        milliseconds.push_back(elapsed * 1000.0);
    }
    // The real buffer is restored before the counters are set, so output after the loop is visible
    // again.
    std::cout.rdbuf(previous);

    std::sort(milliseconds.begin(), milliseconds.end());
    if (!milliseconds.empty())
    {
        // With an even count this is the upper middle value: 2000 sorted times give index 1000.
        parState.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
        parState.counters["worst_ms"] = milliseconds.back();
        // Gives the share of one 10 ms update step taken by the slowest piece, e.g. 2.5 ms → 0.25.
        parState.counters["worst_per_10ms_step"] = milliseconds.back() / 10.0;
    }
}

void BM_RandomPiece(benchmark::State& parState)
{
    ComposeAndLayOut(parState, false);
}

void BM_PatternRepeatPiece(benchmark::State& parState)
{
    ComposeAndLayOut(parState, true);
}
} // namespace

BENCHMARK(BM_RandomPiece)->UseManualTime()->Iterations(2 * kSeeds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternRepeatPiece)->UseManualTime()->Iterations(2 * kSeeds)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
