// Textures on a real OpenGL 4.1 core context: PNG files of every layout the
// decoder delivers, drawn 1:1 and read back; pixel buffers; damaged and
// missing files.
#include "graphics/Sources/SimpleTextureVAO.h"
#include "graphics/Sources/Texture.h"
#include "graphics/Tests/Drawing/DrawingFixture.h"
#include "graphics/Tests/Drawing/Reports.h"
#include "graphics/Tests/Drawing/TinyPNG.h"
#include "utility/Sources/NewOverload.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <unistd.h> // for getpid

using namespace Global;
using DrawingTests::CaptureReports;
using DrawingTests::Map;
using DrawingTests::Pixel;
using DrawingTests::Summary;
using DrawingTests::Target;
using testing::ElementsAre;

namespace
{
// This is the target size of the upright-quad test; it is large enough to leave a blank border
// around the magnified quad.
constexpr int kWidth = 12;
constexpr int kHeight = 8;

// Map turns each RGBA pixel string into one of these characters, so a whole frame can be compared
// as text.
std::vector<std::pair<std::string, char>> const kLegend = {
    {"0 0 0 0", '.'}, {"255 0 0 255", 'R'}, {"0 255 0 255", 'G'}, {"0 0 255 255", 'B'}, {"255 255 255 255", 'W'}};

using Rows = std::vector<std::vector<unsigned char>>;

class TextureTest : public DrawingTests::DrawingTest
{
protected:
    void SetUp() override
    {
        DrawingTests::DrawingTest::SetUp();
        // Every test draws with the simpletexture program, taken once here and released in
        // TearDown.
        FProgram = Program("simpletexture");
        // The folder is named by process id only, so the tests of one run share it; TearDown
        // removes it after each test.
        FFolder = std::filesystem::temp_directory_path() / ("clavina-textures-" + std::to_string(getpid()));
        std::filesystem::create_directories(FFolder);
    }

    void TearDown() override
    {
        // The program is released before the base class tears down, so it is gone while everything
        // the base set up still exists.
        FProgram = nullptr;
        std::filesystem::remove_all(FFolder);
        DrawingTests::DrawingTest::TearDown();
    }

    // Loads parBytes as the PNG file parName of a scratch resource folder.
    refptr<Texture> LoadPNG(std::string const& parName, std::vector<unsigned char> const& parBytes,
                            std::vector<DrawingTests::Report>* parout = nullptr)
    {
        // PNGFile takes a name relative to gGlobalPath, so the global path points at the scratch
        // folder only while the texture is built, and goes back before any expectation runs.
        DrawingTests::WriteFile((FFolder / parName).string(), parBytes);
        std::string const savedPath = gGlobalPath;
        gGlobalPath = FFolder.string();
        refptr<Texture> texture;
        auto const reports = CaptureReports([&] { texture = TRACKED_NEW Texture(Texture::PNGFile(parName.c_str())); });
        gGlobalPath = savedPath;
        if (parout != nullptr)
            *parout = reports;
        else
            EXPECT_THAT(Summary(reports), ElementsAre()) << parName;
        return texture;
    }

    // The texture drawn one texel per pixel, top row first.
    std::vector<unsigned char> Draw(Texture const& parTexture)
    {
        int const width = int(parTexture.GetWidth());
        int const height = int(parTexture.GetHeight());
        Target const target(width, height);
        // The quad covers the whole target, which is sized to the texture, so each texel lands on
        // exactly one pixel.
        SimpleTextureVAO quad(FProgram->GetID(), BoundingBox(float2(0.0f, 0.0f), float2(float(width), float(height))));
        parTexture.Bind();
        SetFrame(*FProgram, float(width), float(height));
        // With uColor and uColorFilter both zero, the drawn colours are expected to equal the
        // texels.
        FProgram->UpdateUniform4f("uColor", 0.0f, 0.0f, 0.0f, 0.0f);
        FProgram->UpdateUniform4f("uColorFilter", 0.0f, 0.0f, 0.0f, 0.0f);
        quad.Render();
        // ReadTopDown gives the top row first, in the same order as the expected lists.
        return target.ReadTopDown();
    }

    static std::vector<std::string> Pixels(std::vector<unsigned char> const& parPicture, int parWidth)
    {
        std::vector<std::string> pixels;
        // Pixel i is at x = i % width and y = i / width; for width 3, i = 4 is (1, 1).
        for (std::size_t i = 0; i < parPicture.size() / 4; ++i)
            pixels.push_back(
                Pixel(parPicture, parWidth, int(i % std::size_t(parWidth)), int(i / std::size_t(parWidth))));
        return pixels;
    }

    static GLint LevelWidth(Texture const& parTexture)
    {
        parTexture.Bind();
        // -1 stays only if the query writes nothing; a texture with nothing uploaded reads 0.
        GLint width = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        return width;
    }

    refptr<ShaderProgram> FProgram;
    std::filesystem::path FFolder;
};
} // namespace

TEST_F(TextureTest, EveryDecodedLayoutShowsUpright)
{
    struct Case
    {
        char const* name;
        std::uint32_t width;
        std::uint32_t height;
        unsigned char bitDepth;
        unsigned char colorType;
        Rows rows;                         // top row first, as in the file
        std::vector<std::string> expected; // top row first
    };
    // Colour types 0, 2, 4 and 6 are the PNG grey, RGB, grey-with-alpha and RGBA layouts, each at
    // 8 and 16 bits per sample.
    Case const cases[] = {
        // Rows of 9 bytes: not a multiple of 4.
        {"rgb8.png",
         3,
         2,
         8,
         2,
         {{255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 255, 255, 0, 0, 0, 10, 20, 30}},
         {"255 0 0 255", "0 255 0 255", "0 0 255 255", "255 255 255 255", "0 0 0 255", "10 20 30 255"}},
        {"rgba8.png",
         2,
         2,
         8,
         6,
         {{1, 2, 3, 128, 4, 5, 6, 255}, {7, 8, 9, 0, 10, 11, 12, 64}},
         {"1 2 3 128", "4 5 6 255", "7 8 9 0", "10 11 12 64"}},
        {"grey8.png", 3, 1, 8, 0, {{0, 128, 255}}, {"0 0 0 255", "128 128 128 255", "255 255 255 255"}},
        {"greyalpha8.png", 2, 1, 8, 4, {{100, 200, 50, 255}}, {"100 100 100 200", "50 50 50 255"}},
        // 0x00FF is 1 in 8 bits, and 255 * 256 + 0 would be 254: the byte order shows.
        {"rgb16.png",
         1,
         2,
         16,
         2,
         {{0x00, 0xFF, 0xFF, 0xFF, 0x80, 0x80}, {0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},
         {"1 255 128 255", "0 254 0 255"}},
        {"rgba16.png", 1, 1, 16, 6, {{0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x80, 0x80}}, {"255 0 1 128"}},
        {"greyalpha16.png", 1, 1, 16, 4, {{0xFF, 0xFF, 0x80, 0x80}}, {"255 255 255 128"}},
        {"grey16.png", 2, 1, 16, 0, {{0x80, 0x80, 0x00, 0xFF}}, {"128 128 128 255", "1 1 1 255"}},
    };
    for (Case const& c : cases)
    {
        refptr<Texture> const texture =
            LoadPNG(c.name, DrawingTests::MakePNG(c.width, c.height, c.bitDepth, c.colorType, c.rows));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.width) << c.name;
        EXPECT_EQ(texture->GetHeight(), c.height) << c.name;
        // Rows are given top first as in the file and are expected top first on screen, so a
        // texture drawn upside down fails here.
        EXPECT_EQ(Pixels(Draw(*texture), int(c.width)), c.expected) << c.name;
    }
}

TEST_F(TextureTest, TexturedQuadIsUpright)
{
    Target const target(kWidth, kHeight);
    ShaderProgram* const program = FProgram.Get();
    // 3 x 2 pixels, bottom row first: bottom red green blue, top white red green.
    unsigned char const pixels[] = {255, 0,   0,   255, 0,   255, 0, 255, 0, 0,   255, 255,
                                    255, 255, 255, 255, 255, 0,   0, 255, 0, 255, 0,   255};
    // The buffer is not freed by the test; it is handed to the Texture along with its size.
    unsigned char* const buffer = TRACKED_NEW unsigned char[sizeof(pixels)];
    std::copy(std::begin(pixels), std::end(pixels), buffer);
    refptr<Texture> const texture = TRACKED_NEW Texture(buffer, 3, 2, GL_RGBA, GL_RGBA);
    EXPECT_EQ(texture->GetWidth(), 3u);
    EXPECT_EQ(texture->GetHeight(), 2u);

    // Magnified twice: nearest filtering keeps hard texel edges.
    SimpleTextureVAO quad(program->GetID(), BoundingBox(float2(1.0f, 2.0f), float2(6.0f, 4.0f)));
    texture->Bind();
    SetFrame(*program, float(kWidth), float(kHeight));
    program->UpdateUniform4f("uColor", 0.0f, 0.0f, 0.0f, 0.0f);
    program->UpdateUniform4f("uColorFilter", 0.0f, 0.0f, 0.0f, 0.0f);
    quad.Render();
    // The first buffer row, red green blue, is expected in the bottom two rows of the quad, so
    // buffer data is read bottom row first.
    EXPECT_EQ(Map(target.ReadTopDown(), kWidth, kHeight, kLegend), "............\n"
                                                                   "............\n"
                                                                   ".WWRRGG.....\n"
                                                                   ".WWRRGG.....\n"
                                                                   ".RRGGBB.....\n"
                                                                   ".RRGGBB.....\n"
                                                                   "............\n"
                                                                   "............\n");
}

TEST_F(TextureTest, PixelBufferKeepsItsSize)
{
    // 2 x 1 RGBA: bottom row first, which is the only row here.
    unsigned char* const buffer = TRACKED_NEW unsigned char[8]{9, 8, 7, 255, 1, 2, 3, 255};
    refptr<Texture> const texture = TRACKED_NEW Texture(buffer, 2, 1, GL_RGBA, GL_RGBA);
    EXPECT_EQ(texture->GetWidth(), 2u);
    EXPECT_EQ(texture->GetHeight(), 1u);
    EXPECT_THAT(Pixels(Draw(*texture), 2), ElementsAre("9 8 7 255", "1 2 3 255"));
}

TEST_F(TextureTest, NullPixelBufferIsReportedWithoutACrash)
{
    Texture* texture = nullptr;
    auto reports = CaptureReports([&] { texture = TRACKED_NEW Texture(nullptr, 4, 4, GL_RGBA, GL_RGBA); });
    // The constructor reports the null buffer and returns, with no crash.
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal parDatas != nullptr"));
    reports = CaptureReports([&] { TrackedDelete(texture); });
    // The destructor reports the null buffer again.
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal FDatas != nullptr"));
}

TEST_F(TextureTest, MissingThreadRegistryIsReported)
{
    Texture* const texture = TRACKED_NEW Texture(TRACKED_NEW unsigned char[4]{1, 2, 3, 4}, 1, 1, GL_RGBA, GL_RGBA);
    // Without the thread registry, binding and destroying the texture each give one Fatal report,
    // both from Texture.cpp.
    ThreadManager::DeleteInstance();
    auto reports = CaptureReports([&] { texture->Bind(); });
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal ThreadManager::HasInstance()"));
    EXPECT_THAT(reports.at(0).file, testing::MatchesRegex("Sources/Texture\\.cpp"));
    reports = CaptureReports([&] { TrackedDelete(texture); });
    EXPECT_THAT(Summary(reports), ElementsAre("Fatal ThreadManager::HasInstance()"));
}

// A missing file is one report with its path, and a failed, empty texture
// that says nothing more when destroyed.
TEST_F(TextureTest, MissingFileGivesOneReportAndAFailedTexture)
{
    std::string const savedPath = gGlobalPath;
    gGlobalPath = FFolder.string();
    Texture* texture = nullptr;
    auto reports = CaptureReports([&] { texture = TRACKED_NEW Texture(Texture::PNGFile("Assets/Textures/none.png")); });
    gGlobalPath = savedPath;
    EXPECT_THAT(Summary(reports),
                ElementsAre("Error false: Cannot open texture: " + FFolder.string() + "/Assets/Textures/none.png"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0].file, testing::MatchesRegex("Sources/Texture\\.cpp"));
    EXPECT_TRUE(texture->HasFailed());
    EXPECT_EQ(texture->GetWidth(), 0u);
    EXPECT_EQ(texture->GetHeight(), 0u);
    // Nothing was uploaded, so level 0 of the texture has no width.
    EXPECT_EQ(LevelWidth(*texture), 0);
    reports = CaptureReports([&] { TrackedDelete(texture); });
    // The failed texture is destroyed without any further report.
    EXPECT_THAT(Summary(reports), ElementsAre());
}

// A header declaring more than the GL's largest texture is refused before
// anything is decoded or allocated for it: one report naming the file and
// the size. The largest size itself is taken, and the decoder's rules for
// data cut short stay (the rows never sent are zeros).
TEST_F(TextureTest, DeclaredSizeBeyondTheLargestTextureIsRefusedBeforeDecoding)
{
    GLint largestInt = 0;
    // The limit is read from the live context, so the cases below follow whatever driver runs the
    // test.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestInt);
    ASSERT_GT(largestInt, 0);
    std::uint32_t const largest = std::uint32_t(largestInt);
    struct Case
    {
        char const* name;
        std::uint32_t width;
        std::uint32_t height;
        unsigned char colorType;
    };
    // The palette image would be refused by the decoder with its own report:
    // the size is looked at first.
    Case const refused[] = {
        {"wide.png", largest + 1, 1, 6},  {"tall.png", 1, largest + 1, 6},    {"huge.png", 65536, 65536, 6},
        {"widest.png", 0x7FFFFFFF, 2, 2}, {"palette.png", largest + 1, 1, 3},
    };
    for (Case const& c : refused)
    {
        std::vector<DrawingTests::Report> reports;
        refptr<Texture> texture =
            LoadPNG(c.name, DrawingTests::MakePNG(c.width, c.height, 8, c.colorType, {}, false), &reports);
        ASSERT_NE(texture, nullptr);
        EXPECT_THAT(Summary(reports),
                    ElementsAre("Error width <= largest && height <= largest: " + (FFolder / c.name).string() + ": " +
                                std::to_string(c.width) + " x " + std::to_string(c.height) +
                                " is larger than the largest texture, " + std::to_string(largest)))
            << c.name;
        EXPECT_TRUE(texture->HasFailed()) << c.name;
        EXPECT_EQ(texture->GetWidth(), 0u) << c.name;
        EXPECT_EQ(LevelWidth(*texture), 0) << c.name;
        // A refused texture is destroyed without any report.
        reports = CaptureReports([&] { texture = nullptr; });
        EXPECT_THAT(Summary(reports), ElementsAre()) << c.name;
    }

    // At the largest size, a row of it: decoded (its data is cut short).
    std::vector<DrawingTests::Report> reports;
    // Exactly the largest width is accepted, even though the file carries no rows to decode.
    refptr<Texture> const fits = LoadPNG("fits.png", DrawingTests::MakePNG(largest, 1, 8, 6, {}, false), &reports);
    EXPECT_THAT(Summary(reports), ElementsAre());
    EXPECT_FALSE(fits->HasFailed());
    EXPECT_EQ(fits->GetWidth(), largest);
    // Level 0 has the full width, so the texture was allocated at the largest size.
    EXPECT_EQ(LevelWidth(*fits), GLint(largest));
}

TEST_F(TextureTest, DamagedFilesUploadNothingUnsafe)
{
    // Palette images are refused by the decoder: no pixels at all.
    std::vector<DrawingTests::Report> reports;
    refptr<Texture> texture = LoadPNG("palette.png", DrawingTests::MakePNG(2, 2, 8, 3, {{0, 1}, {1, 0}}), &reports);
    // The decoder's own report carries its result code and the file path.
    EXPECT_THAT(Summary(reports), ElementsAre("Error test_parse == PNG::PNG_FINE: couldnt parse the image ! : 1: " +
                                              (FFolder / "palette.png").string()));
    EXPECT_TRUE(texture->HasFailed());
    EXPECT_EQ(LevelWidth(*texture), 0);
    reports = CaptureReports([&] { texture = nullptr; });
    EXPECT_THAT(Summary(reports), ElementsAre());

    // Samples below 8 bits are not unpacked: nothing to upload.
    texture = LoadPNG("grey1.png", DrawingTests::MakePNG(8, 1, 1, 0, {{0xA5}}), &reports);
    EXPECT_THAT(Summary(reports), ElementsAre("Error FindUploadFormat(parChannels, parBitDepth, format): "
                                              "channels: 1, bit depth: 1"));
    EXPECT_EQ(LevelWidth(*texture), 0);
    texture = nullptr;

    // Image data cut short: the rows never decoded show as transparent black.
    std::vector<unsigned char> file = DrawingTests::MakePNG(2, 3, 8, 6,
                                                            {{255, 255, 255, 255, 255, 255, 255, 255},
                                                             {255, 255, 255, 255, 255, 255, 255, 255},
                                                             {255, 255, 255, 255, 255, 255, 255, 255}});
    // The offset of the chunk type "IDAT" marks where the image data begins.
    std::size_t const idat = std::string(file.begin(), file.end()).find("IDAT");
    // An RGBA row 2 pixels wide is 1 filter byte plus 2 * 4 sample bytes, which is 9 bytes, so
    // only the first of the three rows survives the cut.
    file.resize(idat + 4 + 2 + 5 + 1 + 8); // zlib header, block header, first row only
    texture = LoadPNG("cut.png", file, &reports);
    ASSERT_NE(texture, nullptr);
    // The header still gives three rows, although only one was decoded.
    ASSERT_EQ(texture->GetHeight(), 3u);
    std::vector<std::string> const pixels = Pixels(Draw(*texture), 2);
    // The first two pixels are the one decoded top row; the four after them, the two rows never
    // decoded, are expected to be transparent black.
    EXPECT_THAT(std::vector<std::string>(pixels.begin() + 2, pixels.end()),
                ElementsAre("0 0 0 0", "0 0 0 0", "0 0 0 0", "0 0 0 0"));
}
