// The icon textures made at set-up (scripts/assets/icons.sh), read by our own
// PNG decoder from the resource folder: sizes, 8-bit RGBA, light shapes on a
// transparent ground, and a back arrow that a white tint does not wash out.
#include "graphics/Sources/Parser/PNGParser/png_parser.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

#include <gtest/gtest.h>

#include <string>

namespace MusicPanelTests
{
namespace
{
    using namespace Global;

    struct Icon
    {
        char const* file;
        unsigned size;
    };

    // One decoded picture, rows from the top.
    class Picture
    {
    public:
        explicit Picture(char const* parFile)
        {
            std::string const old = gGlobalPath;
            gGlobalPath = std::string(CLAVINA_SOURCE_DIR) + "/resources";
            FResult = PNG::test_parse(parFile, &FImage, PNG::PNG_REVERSE_NONE);
            gGlobalPath = old;
        }
        ~Picture()
        {
            if (FImage.pixels != nullptr)
                TrackedDeleteArray(FImage.pixels);
        }

        PNG::E_PNG_PARSING_ERROR FResult;
        PNG::s_image_data FImage = {};

        unsigned char const* At(unsigned parX, unsigned parY) const
        {
            return FImage.pixels + (std::size_t(parY) * FImage.width + parX) * 4;
        }
    };

    // The simple-texture program's tint: the texel's colour moved towards
    // white by the tint's alpha, its own alpha kept.
    float TintedLuminance(unsigned char const* parTexel, float parTint)
    {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
            sum += float(parTexel[i]) * (1.0f - parTint) + 255.0f * parTint;
        return sum / 3.0f;
    }
} // namespace

class Icons : public testing::TestWithParam<Icon>
{
};

TEST_P(Icons, LightShapeOnTransparentGround)
{
    Icon const icon = GetParam();
    Picture const picture(icon.file);
    ASSERT_EQ(picture.FResult, PNG::PNG_FINE) << icon.file << " (made by scripts/assets/icons.sh)";
    PNG::s_image_data const& image = picture.FImage;
    ASSERT_EQ(image.width, icon.size);
    ASSERT_EQ(image.height, icon.size);
    ASSERT_EQ(image.bitDepth, 8);
    ASSERT_EQ(image.channels, 4);
    ASSERT_EQ(image.colorType, 6);

    unsigned transparent = 0;
    unsigned lightOpaque = 0;
    for (unsigned y = 0; y < image.height; ++y)
    {
        for (unsigned x = 0; x < image.width; ++x)
        {
            unsigned char const* texel = picture.At(x, y);
            if (texel[3] == 0)
                ++transparent;
            else if (texel[3] == 255 && texel[0] > 200 && texel[1] > 200 && texel[2] > 200)
                ++lightOpaque;
        }
    }
    unsigned const all = image.width * image.height;
    EXPECT_EQ(picture.At(0, 0)[3], 0) << "corners stay transparent";
    EXPECT_EQ(picture.At(image.width - 1, image.height - 1)[3], 0);
    EXPECT_GT(transparent, all / 4);
    EXPECT_GT(lightOpaque, all / 20) << "a light shape is drawn";
}

INSTANTIATE_TEST_SUITE_P(MusicPanel, Icons,
                         testing::Values(Icon{"Assets/Textures/play.png", 40}, Icon{"Assets/Textures/pause.png", 40},
                                         Icon{"Assets/Textures/stop.png", 40}, Icon{"Assets/Textures/replay.png", 40},
                                         Icon{"Assets/Textures/backup-restore.png", 40},
                                         Icon{"Assets/Textures/skip-previous.png", 40},
                                         Icon{"Assets/Textures/rewind.png", 40}, Icon{"Assets/Textures/circle.png", 40},
                                         Icon{"Assets/Textures/fast-forward.png", 40},
                                         Icon{"Assets/Textures/arrow-left-bold.png", 48}));

// Under the back button's hover (white at 0x88) and pressed (0x55) looks, the
// arrow's dark outline still stands apart from its light inside.
TEST(BackArrow, VisibleUnderTheWhiteTint)
{
    Picture const picture("Assets/Textures/arrow-left-bold.png");
    ASSERT_EQ(picture.FResult, PNG::PNG_FINE);
    for (float tint : {0x88 / 255.0f, 0x55 / 255.0f})
    {
        float darkest = 255.0f;
        float lightest = 0.0f;
        for (unsigned y = 0; y < picture.FImage.height; ++y)
        {
            for (unsigned x = 0; x < picture.FImage.width; ++x)
            {
                unsigned char const* texel = picture.At(x, y);
                if (texel[3] < 255)
                    continue;
                darkest = std::min(darkest, TintedLuminance(texel, tint));
                lightest = std::max(lightest, TintedLuminance(texel, tint));
            }
        }
        EXPECT_GT(lightest - darkest, 60.0f) << "tint " << tint;
    }
}
} // namespace MusicPanelTests
