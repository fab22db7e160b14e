// One OpenGL 2D texture with the pixels it was made from.
//
// Made from a PNG file (relative to the resource path) or from a pixel buffer;
// uploaded once in the constructor, with rows bottom-up (the first row in
// memory is the bottom of the picture). The CPU copy of the pixels lives as
// long as the texture. Made, bound and destroyed on the render thread.
#pragma once

#include "utility/Sources/SmartPointer.h"

namespace Global
{
class Texture : public virtual SmartPointer
{
public:
    // The path of a texture file, relative to the resource path. Keeps the
    // caller's pointer without copying: the string must outlive the object.
    class TextureFile
    {
    public:
        explicit TextureFile(char const* parPath)
            : FPath(parPath)
        {
        }
        char const* getPath() const { return FPath; }

    private:
        char const* FPath;
    };

    // A texture file in the PNG format.
    class PNGFile : public TextureFile
    {
    public:
        explicit PNGFile(char const* parPath)
            : TextureFile(parPath)
        {
        }
        ~PNGFile() {}
    };

    // Decodes the file and uploads it in the format of the image (grey, grey
    // and alpha, RGB or RGBA; 8 or 16 bits per sample). A file that cannot be
    // opened, whose header declares a size beyond the GL's largest texture
    // (refused before decoding) or that cannot be decoded is reported once,
    // with its path, and gives a failed texture without content.
    explicit Texture(PNGFile const& parFile);
    // Takes ownership of parDatas (tracked array of width x height pixels in
    // parFormat, one byte per sample) and uploads it.
    Texture(unsigned char* parDatas, unsigned int parWidth, unsigned int parHeight, int parInternalFormat,
            unsigned int parFormat);
    virtual ~Texture();

    // Binds to GL_TEXTURE_2D of the active texture unit.
    void Bind() const;
    // The file could not be used: nothing is worth drawing with it.
    bool HasFailed() const { return FFailed; }
    unsigned int GetWidth() const { return FWidth; }
    unsigned int GetHeight() const { return FHeight; }

private:
    unsigned int FID;
    unsigned char* FDatas;
    unsigned int FWidth;
    unsigned int FHeight;
    bool FFailed;
};
} // namespace Global
