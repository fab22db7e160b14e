// Every file of a corpus made by reference encoders at test time decodes byte
// for byte like libpng, in both row orders: Python's zlib for exact control
// of filters, Adam7, block types and IDAT splits, ImageMagick for files made
// independently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PngTestSupport.h"

using namespace PngTest;
using namespace Global::PNG;

namespace
{

// Corpus files are kept under the build tree. The suite setup deletes and recreates this folder
// before the tests run.
std::string const gCorpusRoot = std::string(CLAVINA_BINARY_DIR) + "/graphics/Tests/PNGParser/corpus";

// Passes the command to the shell and returns std::system's status. Callers compare it with 0,
// which the shell returns when the command succeeds.
int run(std::string const& parCommand)
{
    return std::system(parCommand.c_str());
}

class PngCorpus : public testing::Test
{
protected:
    // Runs once before both tests. It clears the corpus, has the Python script write its files
    // under "python", then has convert write nine files under "magick". The first command that
    // fails stops the setup with a fatal failure.
    static void SetUpTestSuite()
    {
        // The folder is removed and recreated first, so files left by an earlier run can't change
        // the file counts the tests check.
        ASSERT_EQ(run("rm -rf '" + gCorpusRoot + "' && mkdir -p '" + gCorpusRoot + "/magick'"), 0);
        ASSERT_EQ(run("python3 '" CLAVINA_SOURCE_DIR "/graphics/Tests/PNGParser/make_png_corpus.py' '" + gCorpusRoot +
                      "/python'"),
                  0);
        // name, size, options: colour types 0, 2, 4 and 6, depths 8 and 16, plain and Adam7
        struct MagickFile
        {
            char const* name;
            char const* size;
            char const* options;
        };
        // There are nine entries, the count FilesFromImageMagickMatchLibpng requires. At the 1x1
        // and 2x3 Adam7 sizes, some interlace passes are empty.
        MagickFile const files[] = {
            {"rgb8", "640x480", "-depth 8 PNG24:"},
            {"rgba8-adam7", "1024x768", "-alpha set -channel A -evaluate set 60% +channel -interlace PNG PNG32:"},
            {"rgb16", "333x222", "-depth 16 PNG48:"},
            {"rgba16-adam7", "97x61", "-alpha set -channel A -fx 'i/w' +channel -interlace PNG -depth 16 PNG64:"},
            {"grey8", "250x131", "-colorspace Gray -define png:color-type=0 -define png:bit-depth=8 PNG:"},
            {"grey16-adam7", "77x3", "-colorspace Gray -interlace PNG -define png:color-type=0 -depth 16 PNG:"},
            {"greyalpha8", "120x90",
             "-colorspace Gray -alpha set -channel A -fx 'j/h' +channel -define png:color-type=4 -depth 8 "
             "PNG:"},
            {"rgb8-1x1", "1x1", "-depth 8 PNG24:"},
            {"rgb8-2x3-adam7", "2x3", "-interlace PNG -depth 8 PNG24:"},
        };
        for (MagickFile const& file : files)
        {
            // Each image is a plasma fractal with a fixed seed. Each options string ends in a
            // format prefix such as PNG24:, which is joined directly to the quoted output path.
            std::string const command = std::string("convert -size ") + file.size + " plasma:fractal -seed 3 " +
                                        file.options + "'" + gCorpusRoot + "/magick/" + file.name + ".png'";
            // Streaming the command into the message shows which conversion failed.
            ASSERT_EQ(run(command), 0) << command;
        }
    }

    // Compares one file with libpng's decoding; returns false on the first difference.
    static void checkFile(std::string const& parPath)
    {
        SCOPED_TRACE(parPath);
        Bytes const bytes = readFile(parPath);
        Reference const reference = decodeWithLibpng(bytes);
        ASSERT_TRUE(reference.ok);
        // The same bytes are decoded top-down and bottom-up and compared with one libpng
        // reference.
        for (PNG_REVERSE reverse : {PNG_REVERSE_NONE, PNG_REVERSE_VERTICAL})
        {
            Decoded const decoded = decode(bytes, reverse);
            ASSERT_EQ(decoded.result, PNG_FINE);
            ASSERT_EQ(decoded.image.width, reference.width);
            ASSERT_EQ(decoded.image.height, reference.height);
            ASSERT_EQ(decoded.image.colorType, reference.colorType);
            ASSERT_EQ(decoded.image.bitDepth, reference.bitDepth);
            ASSERT_EQ(decoded.image.reverse, reverse);
            // Row length in bytes. For example, rgb16 at 333 wide with 6 bytes per pixel gives
            // 1998.
            size_t const stride = size_t(reference.width) * decoded.image.bytesPerPixel;
            ASSERT_EQ(decoded.image.size, stride * reference.height);
            Bytes const expected =
                reverse == PNG_REVERSE_NONE ? reference.pixels : flipRows(reference.pixels, reference.height, stride);
            ASSERT_TRUE(decoded.pixels == expected) << "pixels differ";
        }
    }
};

TEST_F(PngCorpus, FilesWithControlledFiltersBlocksAndSplitsMatchLibpng)
{
    std::vector<std::string> const files = listFiles(gCorpusRoot + "/python", ".png");
    // More than 200 files must exist, so a script that writes few or none fails here.
    ASSERT_GT(files.size(), 200u);
    for (std::string const& file : files)
    {
        checkFile(file);
        // An ASSERT inside checkFile returns only from checkFile. This check therefore stops the
        // loop at the first file that differs.
        if (HasFatalFailure())
        {
            return;
        }
    }
}

TEST_F(PngCorpus, FilesFromImageMagickMatchLibpng)
{
    std::vector<std::string> const files = listFiles(gCorpusRoot + "/magick", ".png");
    // An exact count catches a convert call that wrote nothing.
    ASSERT_EQ(files.size(), 9u);
    for (std::string const& file : files)
    {
        checkFile(file);
        if (HasFatalFailure())
        {
            return;
        }
    }
}

} // namespace
