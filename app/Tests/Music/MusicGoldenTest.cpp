// Whole pieces: the checked-in dump of a table of pieces, and a sweep over
// many seed texts with a run of minor variants each.
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"
#include "app/Tests/Music/MusicDump.h"
#include "app/Tests/Music/MusicTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace Global::Music;

TEST(GoldenPieces, DumpMatchesTheCheckedInOne)
{
    std::ifstream file(CLAVINA_SOURCE_DIR "/app/Tests/Music/golden/music_dump.txt", std::ios::binary);
    ASSERT_TRUE(file) << "missing golden dump";
    std::ostringstream expected;
    expected << file.rdbuf();
    std::string const dump = MusicTest::DumpGoldenCases();
    // Compare line by line so that a failure shows where the pieces part.
    std::istringstream a(expected.str());
    std::istringstream b(dump);
    std::string lineA;
    std::string lineB;
    for (int line = 1; std::getline(a, lineA); ++line)
    {
        ASSERT_TRUE(std::getline(b, lineB)) << "dump ends at line " << line;
        ASSERT_EQ(lineA, lineB) << "line " << line;
    }
    EXPECT_FALSE(std::getline(b, lineB)) << "dump is longer than the golden one";
}

TEST(GoldenPieces, SweepOfSeedsAndMinorVariantsStaysOnTheKeyboard)
{
    constexpr int kSeedTexts = 1000;
    constexpr int kMinorVariants = 30;
    std::map<std::string, int> reportCounts;
    std::size_t states = 0;

    for (int algorithm = 0; algorithm < 2; ++algorithm)
        for (int i = 1; i <= kSeedTexts; ++i)
        {
            // Single seeds and full sets of four, spread over the 16-bit range.
            unsigned int const a = (static_cast<unsigned int>(i) * 40503u) % 65536u;
            std::wstring const seedText = i % 2 == 1
                                              ? std::to_wstring(a == 0 ? 1 : a)
                                              : std::to_wstring(i) + L" " + std::to_wstring((a * 3u + 7u) % 65536u) +
                                                    L" " + std::to_wstring((a * 5u + 1u) % 65536u) + L" " +
                                                    std::to_wstring((a * 11u + 3u) % 65536u);
            PatternGenerator patterns;
            MusicGenerator generator;
            patterns.SetSeedForNextMusic(seedText);

            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            if (algorithm == 1)
                patterns.PatternRepeat();
            else
                patterns.Random();
            testing::internal::GetCapturedStdout();
            for (int variant = 0; variant <= kMinorVariants; ++variant)
            {
                if (variant == 1)
                {
                    // A fresh composition makes no report at all.
                    ASSERT_EQ(testing::internal::GetCapturedStderr(), "") << "seed " << i << " algorithm " << algorithm;
                    testing::internal::CaptureStderr();
                }
                if (variant > 0)
                    patterns.Minor();
                generator.GenerateMusic(&patterns);
                auto const& music = generator.GetMusic().states;
                states += music.size();
                ASSERT_FALSE(music.empty());
                for (std::size_t s = 0; s < music.size(); ++s)
                {
                    ASSERT_TRUE(s == 0 || music[s - 1].time < music[s].time) << "seed " << i << " variant " << variant;
                    for (PlayerNote const& note : music[s].notes)
                    {
                        ASSERT_LE(note.key, 87) << "seed " << i << " variant " << variant;
                        ASSERT_GT(note.duration, 0.0f);
                        ASSERT_GE(note.volume, 0.0f);
                        ASSERT_LE(note.volume, 1.0f);
                    }
                }
            }
            for (MusicTest::Report const& report : MusicTest::ParseReports(testing::internal::GetCapturedStderr()))
                ++reportCounts[report.level + ": " + report.condition];
        }

    // Minor variants lower the degrees until octaves fall below the piano's
    // first, and raise keys past its top: those reports only.
    for (auto const& [report, count] : reportCounts)
        EXPECT_TRUE(report == "Warning: FMovedKeys == 0" || report == "Error: parOctave + octave > 0")
            << report << " x" << count;
    EXPECT_GT(states, 0u);
}
