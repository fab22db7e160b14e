// The pattern generator: seed text, minor variant, both compositions with
// their report, the piece description and the fixed test pieces.
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/PatternGenerator.h"
#include "app/Tests/Music/MusicTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Global;
using namespace Global::Music;
using MusicTest::OutputOf;
using MusicTest::ReportsOf;
using MusicTest::Summaries;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace
{
	// Seeds as the description shows them: "Seed: a b c d".
	std::wstring SeedLine(PatternGenerator const& parGenerator)
	{
		std::wstring const text = parGenerator.GetPropertiesAsString();
		std::size_t const start = text.find(L"Seed: ");
		return text.substr(start + 6, text.find(L'\n', start) - start - 6);
	}

	std::vector<int> RootsOf(BassPart const& parBassPart)
	{
		std::vector<int> roots;
		for (Chord const& chord : parBassPart.chords)
			roots.push_back(chord.GetDegrees().front().degree);
		return roots;
	}

	std::wstring Letters(Structure const& parStructure)
	{
		std::wstring letters;
		for (MicroStructure const& section : parStructure.microStructures)
			for (auto const& entry : section.melody)
				letters += static_cast<wchar_t>(L'A' + entry.first);
		return letters;
	}

	using Compose = void (PatternGenerator::*)();
}

TEST(SeedText, NumbersAreReadIntoTheSeeds)
{
	struct Case
	{
		wchar_t const* text;
		wchar_t const* seeds;
		std::size_t errors;
	};
	Case const cases[] = {
		{L"1 2 3 4", L"1 2 3 4", 0},
		{L"12 34", L"12 34 0 0", 0},
		{L"  7", L"7 0 0 0", 0},
		{L"1    2", L"1 2 0 0", 0},
		{L"7 ", L"7 0 0 0", 1},
		{L"1 2 3 4 5", L"1 2 3 4", 0},
		{L"65535", L"65535 0 0 0", 0},
		{L"65536", L"0 0 0 0", 0},
		{L"70000", L"4464 0 0 0", 0},
		{L"-1", L"65535 0 0 0", 0},
		{L"abc", L"0 0 0 0", 1},
		{L"5 x 6", L"5 0 0 0", 1},
		{L"99999999999", L"0 0 0 0", 1},
		// Characters beyond ASCII never stand for digits or blanks.
		{L"\u0131", L"0 0 0 0", 1},
		{L"4\u0120" L"5", L"4 0 0 0", 1},
	};
	for (Case const& c : cases)
	{
		PatternGenerator generator;
		auto const reports = ReportsOf([&] { generator.SetSeedForNextMusic(c.text); });
		EXPECT_EQ(SeedLine(generator), c.seeds) << c.text;
		ASSERT_EQ(reports.size(), c.errors) << c.text;
		for (auto const& report : reports)
		{
			EXPECT_EQ(report.level, "Error");
			EXPECT_EQ(report.condition, "false");
			EXPECT_THAT(report.file, testing::EndsWith("Sources/Music/PatternGenerator.cpp"));
			EXPECT_EQ(report.message, "");
		}
	}
}

TEST(SeedText, GivenSeedsReplaceOnlyTheirOwn)
{
	PatternGenerator generator;
	generator.SetSeedForNextMusic(L"1 2 3 4");
	generator.SetSeedForNextMusic(L"9");
	EXPECT_EQ(SeedLine(generator), L"9 2 3 4");
	generator.SetSeedForNextMusic(L"");
	EXPECT_EQ(SeedLine(generator), L"9 2 3 4");
	ReportsOf([&] { generator.SetSeedForNextMusic(L"5 6 "); });
	EXPECT_EQ(SeedLine(generator), L"5 6 3 4");
}

TEST(Composition, SeedsOneToFourGiveTheDocumentedPiece)
{
	for (Compose const compose : {&PatternGenerator::Random, &PatternGenerator::PatternRepeat})
	{
		PatternGenerator generator;
		generator.SetSeedForNextMusic(L"1 2 3 4");
		std::string const output = OutputOf([&] { (generator.*compose)(); });
		EXPECT_EQ(output,
			"Properties: 1\nBass: 2\nBass Pattern: 3\nMelody: 4\n"
			"\nProperties: \n    key: F#\n    mode: Major\n    tempo: 62\n\n");
		Structure const& structure = generator.GetStructure();
		ASSERT_EQ(structure.microStructures.size(), 3u);
		MusicProperties const& first = structure.microStructures[0].properties;
		EXPECT_EQ(first.key, 8);
		EXPECT_EQ(first.mode, Mode::Major);
		EXPECT_EQ(first.tempo, 62);
		EXPECT_EQ(first.beats_per_measure, 4);
		EXPECT_EQ(structure.microStructures[2].properties.key, 9);
		ASSERT_EQ(structure.datas.bass.size(), 2u);
		EXPECT_THAT(RootsOf(structure.datas.bass[0]), ElementsAre(0, -3, -2, 1));
		EXPECT_THAT(RootsOf(structure.datas.bass[1]), ElementsAre(0, -2, 1, -2));
		EXPECT_EQ(SeedLine(generator), L"1 2 3 4");
	}
}

TEST(Composition, SeedOneDrawsTheOtherThree)
{
	for (Compose const compose : {&PatternGenerator::Random, &PatternGenerator::PatternRepeat})
	{
		PatternGenerator generator;
		generator.SetSeedForNextMusic(L"1");
		std::string const output = OutputOf([&] { (generator.*compose)(); });
		EXPECT_EQ(output,
			"Properties: 1\nBass: 4096\nBass Pattern: 32\nMelody: 47025\n"
			"\nProperties: \n    key: F#\n    mode: Major\n    tempo: 62\n\n");
		Structure const& structure = generator.GetStructure();
		EXPECT_THAT(RootsOf(structure.datas.bass[0]), ElementsAre(0, -2, 1, -2));
		EXPECT_THAT(RootsOf(structure.datas.bass[1]), ElementsAre(0, 1, -2, 1));
		EXPECT_EQ(SeedLine(generator), L"1 4096 32 47025");
	}
}
