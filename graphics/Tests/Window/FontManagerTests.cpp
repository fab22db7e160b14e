// Font manager: file names by style, the cache, a missing font, and use
// before Init. Fonts are read from the generated resources folder.
#include "Reports.h"

#include "graphics/Sources/Text/FontManager.h"
#include "utility/Sources/GlobalPath.h"

#include <gtest/gtest.h>

namespace WindowTests
{
using namespace Global;

namespace
{
    // Source file name that every font-manager report below is matched against.
    char const* const FontFile = "Text/FontManager.cpp";
}

class FontManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved so TearDown can put back whatever global path other tests in the binary were
        // using.
        FSavedPath = gGlobalPath;
        // Init's relative folder is resolved under this path, as the missing-font test's expected
        // path shows.
        SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
        FontManager::CreateInstance();
    }

    void TearDown() override
    {
        // Two tests delete the manager themselves, so the check keeps TearDown from deleting it a
        // second time.
        if (FontManager::HasInstance())
            Singleton<FontManager>::DeleteInstance();
        SetGlobalPath(FSavedPath.c_str());
    }

    static FontManager& Fonts() { return *FontManager::GetInstance(); }

    std::string FSavedPath;
};

TEST_F(FontManagerTest, StylesPickTheirFilesAndRequestsShareOneFont)
{
    // Init must come before GetFont; the last test shows the path, library and stroker reports
    // that appear without it.
    Fonts().Init("common/Fonts");
    ASSERT_NE(Fonts().GetStroker(), nullptr);
    struct Case
    {
        int style;
        bool bold;
        bool italic;
    };
    std::vector<Font*> fonts;
    // Any report while loading the four styles fails the test, so each style must map to an
    // existing file.
    auto const reports = CaptureReports([&] {
        // Style works as a bit set, bit 0 for bold and bit 1 for italic, so 0 to 3 cover regular,
        // bold, italic and bold italic; the face's FreeType style flags show which file was really
        // loaded.
        for (Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}})
        {
            Font* const font = Fonts().GetFont("Arial", c.style);
            ASSERT_NE(font, nullptr);
            ASSERT_NE(font->GetFace(), nullptr) << "style " << c.style;
            EXPECT_EQ((font->GetFace()->style_flags & FT_STYLE_FLAG_BOLD) != 0, c.bold) << "style " << c.style;
            EXPECT_EQ((font->GetFace()->style_flags & FT_STYLE_FLAG_ITALIC) != 0, c.italic) << "style " << c.style;
            fonts.push_back(font);
        }
    });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    ASSERT_EQ(fonts.size(), 4u) << "the Arial files are made by scripts/assets/fonts.sh";
    // A repeated request returns the same pointer, so fonts are cached rather than loaded again.
    EXPECT_EQ(Fonts().GetFont("Arial", 3), fonts[3]);
    // Bits other than bold and italic add nothing to the name.
    EXPECT_EQ(Fonts().GetFont("Arial", 4), fonts[0]);
}

TEST_F(FontManagerTest, MissingFontIsReportedOnceAndTheProgramGoesOn)
{
    Fonts().Init("common/Fonts");
    // Built from the resources folder, the fonts folder, then the family plus " Bold" for style 1,
    // then ".ttf".
    std::string const path = CLAVINA_SOURCE_DIR "/resources/common/Fonts/Nowhere Bold.ttf";
    Font* font = nullptr;
    // The failed existence check prints to stdout, captured here to pin its exact text.
    testing::internal::CaptureStdout();
    auto reports = CaptureReports([&] { font = Fonts().GetFont("Nowhere", 1); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File Not Found: " + path + "\n");
    // Two reports for one request: the file check fails, then FT_New_Face fails on the same path.
    ExpectReports(reports, {Expect("Error", FontFile, "FileExists(ss.str().c_str())", path),
                            Expect("Error", FontFile, "fterrortest == FT_Err_Ok",
                                   "FT_New_Face(FLibrary, ss.str().c_str(), 0, &face): 1: " + path)});
    // The manager still hands back a font, only with a null face, so callers must check GetFace.
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFace(), nullptr);

    testing::internal::CaptureStdout();
    // The second request is served from the cache: same pointer, no print and no report, so a
    // missing file is reported only once.
    reports = CaptureReports([&] { EXPECT_EQ(Fonts().GetFont("Nowhere", 1), font); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(reports.empty());

    // The faceless font is closed with the manager, which FreeType refuses.
    reports = CaptureReports([&] { Singleton<FontManager>::DeleteInstance(); });
    ExpectReports(reports, {Expect("Error", FontFile, "fterrortest == FT_Err_Ok", "FT_Done_Face(FFace): 35")});
}

TEST_F(FontManagerTest, UseBeforeInitAndASecondInit)
{
    testing::internal::CaptureStdout();
    // Before Init a font still comes back, faceless; stdout is drained only to keep it out of the
    // test log.
    auto reports = CaptureReports([&] { EXPECT_EQ(Fonts().GetFont("Arial", 0)->GetFace(), nullptr); });
    testing::internal::GetCapturedStdout();
    // Only the first three reports are pinned, those for the path, library and stroker; loading
    // may add more after them.
    ASSERT_GE(reports.size(), 3u);
    ExpectReports({reports[0], reports[1], reports[2]},
                  {Expect("Error", FontFile, "!FFontsPath.empty()"), Expect("Error", FontFile, "FLibrary != nullptr"),
                   Expect("Error", FontFile, "FStroker != nullptr")});

    reports = CaptureReports([&] {
        // Five reports in all: the first Init finds the map already holding the font cached above,
        // and the second finds path, library, stroker and map all set.
        Fonts().Init("common/Fonts");
        Fonts().Init("common/Fonts");
    });
    ExpectReports(reports,
                  {Expect("Error", FontFile, "FFontMap.empty()"), Expect("Error", FontFile, "FFontsPath.empty()"),
                   Expect("Error", FontFile, "FLibrary == nullptr"), Expect("Error", FontFile, "FStroker == nullptr"),
                   Expect("Error", FontFile, "FFontMap.empty()")});
    // Deleted under CaptureReports because closing the cached faceless font reports; TearDown then
    // finds no instance.
    CaptureReports([] { Singleton<FontManager>::DeleteInstance(); });
}
} // namespace WindowTests
