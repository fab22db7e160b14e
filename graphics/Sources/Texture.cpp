// One OpenGL 2D texture with the pixels it was made from.
//
// Sections: upload formats of decoded images; uploads; Texture.
#include "graphics/Sources/Texture.h"

#include "graphics/Sources/Parser/PNGParser/png_parser.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Global
{
namespace
{
    void CheckRenderThread()
    {
        if (ASSERT_FATAL(ThreadManager::HasInstance()))
            ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Render));
    }

    // How a decoded image goes to the GL. Grey images are uploaded as one or
    // two channels and read back as grey through the texture swizzle.
    struct UploadFormat
    {
        GLint internalFormat;
        GLenum format;
        GLenum type;
        unsigned int bytesPerPixel;
        bool grey;
    };

    // False for layouts the GL cannot take as they are (fewer than 8 bits
    // per sample, palette, a header that was never read).
    bool FindUploadFormat(unsigned int parChannels, unsigned int parBitDepth, UploadFormat& parout)
    {
        parout = UploadFormat{0, 0, 0, 0, false};
        if (parBitDepth != 8 && parBitDepth != 16)
            return false;
        bool const wide = parBitDepth == 16;
        switch (parChannels)
        {
        case 1:
            parout = UploadFormat{wide ? GL_R16 : GL_RED, GL_RED, 0, 1, true};
            break;
        case 2:
            parout = UploadFormat{wide ? GL_RG16 : GL_RG, GL_RG, 0, 2, true};
            break;
        case 3:
            parout = UploadFormat{wide ? GL_RGB16 : GL_RGB, GL_RGB, 0, 3, false};
            break;
        case 4:
            parout = UploadFormat{wide ? GL_RGBA16 : GL_RGBA, GL_RGBA, 0, 4, false};
            break;
        default:
            return false;
        }
        parout.type = wide ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
        parout.bytesPerPixel *= wide ? 2u : 1u;
        return true;
    }

    // The decoder stores 16-bit samples most significant byte first; the GL
    // reads them in the host's order.
    std::vector<std::uint16_t> HostOrderSamples(unsigned char const* parDatas, std::uint64_t parByteNb)
    {
        std::vector<std::uint16_t> samples(static_cast<std::size_t>(parByteNb / 2));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint16_t>((parDatas[2 * i] << 8) | parDatas[2 * i + 1]);
        return samples;
    }

    // A new texture bound to GL_TEXTURE_2D, nearest when magnified, linear
    // without mipmaps when minified.
    GLuint GenerateTexture()
    {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        return id;
    }

    // Uploads a decoded image with byte alignment. Both alignments stay 1 in
    // this context afterwards. Nothing is uploaded from a buffer smaller than
    // the image, or in a layout without a GL format: the texture stays empty
    // and samples as black.
    GLuint UploadDecodedImage(unsigned char const* parDatas, std::uint64_t parSize, unsigned int parWidth,
                              unsigned int parHeight, unsigned int parChannels, unsigned int parBitDepth)
    {
        ASSERT_FATAL(parDatas != nullptr);
        GLuint const id = GenerateTexture();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (parDatas == nullptr)
            return id;

        UploadFormat format;
        if (!ASSERT_ERROR(FindUploadFormat(parChannels, parBitDepth, format), "channels: ", parChannels,
                          ", bit depth: ", parBitDepth))
            return id;
        std::uint64_t const needed = std::uint64_t(parWidth) * parHeight * format.bytesPerPixel;
        if (!ASSERT_ERROR(parSize >= needed, "buffer of ", parSize, " bytes for ", parWidth, " x ", parHeight))
            return id;

        if (format.grey)
        {
            GLint const swizzleGrey[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            GLint const swizzleGreyAlpha[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA,
                             format.format == GL_RED ? swizzleGrey : swizzleGreyAlpha);
        }
        if (format.type == GL_UNSIGNED_SHORT)
        {
            std::vector<std::uint16_t> const samples = HostOrderSamples(parDatas, needed);
            glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, GLsizei(parWidth), GLsizei(parHeight), 0,
                         format.format, format.type, samples.data());
        }
        else
        {
            glTexImage2D(GL_TEXTURE_2D, 0, format.internalFormat, GLsizei(parWidth), GLsizei(parHeight), 0,
                         format.format, format.type, parDatas);
        }
        return id;
    }

    enum class FileCheck
    {
        Fits,
        CannotOpen,
        TooLarge,
    };

    // Reads the size that the file's header declares, without decoding, and
    // compares it with the largest texture the GL takes. A file whose header
    // cannot be read is left to the decoder, which says why.
    FileCheck CheckFile(std::string const& parPath, unsigned int& parWidth, unsigned int& parHeight,
                        unsigned int& parLargest)
    {
        parWidth = 0;
        parHeight = 0;
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        parLargest = largest > 0 ? static_cast<unsigned int>(largest) : 0u;

        FILE* const file = std::fopen(parPath.c_str(), "rb");
        if (file == nullptr)
            return FileCheck::CannotOpen;
        unsigned char first[33];
        bool const hasHeader = PNG::getFirstBuffer(first, file) && PNG::checkBufferStartValidity(first);
        std::fclose(file);
        if (!hasHeader)
            return FileCheck::Fits;
        PNG::s_IHDR_chunk header;
        PNG::getIHDRFromBuffer(&header, first);
        parWidth = header.width;
        parHeight = header.height;
        // Without a GL answer (no context) there is no limit to apply.
        if (parLargest != 0 && (parWidth > parLargest || parHeight > parLargest))
            return FileCheck::TooLarge;
        return FileCheck::Fits;
    }

    // Uploads a pixel buffer as it is; the pixel-store state is not changed.
    GLuint UploadPixels(unsigned char const* parDatas, unsigned int parWidth, unsigned int parHeight,
                        int parInternalFormat, unsigned int parFormat)
    {
        ASSERT_FATAL(parDatas != nullptr);
        GLuint const id = GenerateTexture();
        glTexImage2D(GL_TEXTURE_2D, 0, parInternalFormat, GLsizei(parWidth), GLsizei(parHeight), 0, parFormat,
                     GL_UNSIGNED_BYTE, parDatas);
        return id;
    }
} // namespace

// A file that cannot be used gives one report naming it, and an empty
// texture that its users skip (HasFailed).
Texture::Texture(PNGFile const& parFile)
    : FID(0)
    , FDatas(nullptr)
    , FWidth(0)
    , FHeight(0)
    , FFailed(false)
{
    std::string const path = gGlobalPath + "/" + parFile.getPath();
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int largest = 0;
    FileCheck const check = CheckFile(path, width, height, largest);
    if (check != FileCheck::Fits)
    {
        if (check == FileCheck::CannotOpen)
            ASSERT_ERROR(false, "Cannot open texture: ", path);
        else
            ASSERT_ERROR(width <= largest && height <= largest, path, ": ", width, " x ", height,
                         " is larger than the largest texture, ", largest);
        FFailed = true;
        FID = GenerateTexture();
        return;
    }

    PNG::s_image_data image = {};
    PNG::E_PNG_PARSING_ERROR const test_parse = PNG::test_parse(parFile.getPath(), &image, PNG::PNG_REVERSE_VERTICAL);
    FDatas = image.pixels;
    if (!ASSERT_ERROR(test_parse == PNG::PNG_FINE, "couldnt parse the image ! : ", static_cast<int>(test_parse), ": ",
                      path))
    {
        FFailed = true;
        FID = GenerateTexture();
        return;
    }
    FWidth = image.width;
    FHeight = image.height;
    FID = UploadDecodedImage(FDatas, image.size, FWidth, FHeight, image.channels, image.bitDepth);
}

Texture::Texture(unsigned char* parDatas, unsigned int parWidth, unsigned int parHeight, int parInternalFormat,
                 unsigned int parFormat)
    : FID(0)
    , FDatas(parDatas)
    , FWidth(parWidth)
    , FHeight(parHeight)
    , FFailed(false)
{
    FID = UploadPixels(FDatas, FWidth, FHeight, parInternalFormat, parFormat);
}

Texture::~Texture()
{
    CheckRenderThread();
    glDeleteTextures(1, &FID);
    // A file that failed has said so already; it may have no pixels.
    if (FFailed && FDatas == nullptr)
        return;
    if (!ASSERT_FATAL(FDatas != nullptr))
        return;
    TrackedDeleteArray(FDatas);
}

void Texture::Bind() const
{
    CheckRenderThread();
    glBindTexture(GL_TEXTURE_2D, FID);
}
} // namespace Global
