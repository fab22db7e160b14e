/*
 * Opens FreeType faces by name and style and keeps each one, keyed by its full file path, for as
 * long as the manager lives. Init must run before GetFont: it records the fonts folder and creates
 * the library and the stroker shared by all text. The destructor frees the faces before the
 * stroker and the library.
 */
#include "graphics/Sources/Text/FontManager.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace Global
{
namespace
{
    bool FileExists(char const* parPath)
    {
        std::ifstream file(parPath);
        // The stream is good only when the open succeeded.
        return file.good();
    }
} // namespace

Font::Font(FT_Face parFace)
    : FFace(parFace)
{
}

Font::~Font()
{
    // A null face is handed over too: FreeType reports it as an invalid
    // handle and does nothing else.
    FT_Error const fterrortest = FT_Done_Face(FFace);
    ASSERT_ERROR(fterrortest == FT_Err_Ok, "FT_Done_Face(FFace)", ": ", fterrortest);
}

void FontManager::CreateInstance()
{
    // A second call is reported, and the new instance then replaces the pointer.
    ASSERT_ERROR(FInstance == nullptr);
    FInstance = TRACKED_NEW FontManager();
}

FontManager::FontManager()
    : FLibrary(nullptr)
    , FStroker(nullptr)
{
}

FontManager::~FontManager()
{
    // Each Font's destructor calls FT_Done_Face, which needs a live library, so the faces must be
    // freed before FT_Done_FreeType.
    FFontMap.clear();
    if (FStroker != nullptr)
        FT_Stroker_Done(FStroker);
    if (FLibrary != nullptr)
        FT_Done_FreeType(FLibrary);
}

void FontManager::Init(char const* parFontsPath)
{
    if (!ASSERT_FATAL(parFontsPath != nullptr))
        return;
    ASSERT_ERROR(FFontsPath.empty());
    ASSERT_ERROR(FLibrary == nullptr);
    ASSERT_ERROR(FStroker == nullptr);
    ASSERT_ERROR(FFontMap.empty());
    // A second Init keeps the library that the open faces belong to.
    if (FLibrary != nullptr)
        return;
    FFontsPath = parFontsPath;
    FT_Error fterrortest = FT_Init_FreeType(&FLibrary);
    ASSERT_ERROR(fterrortest == FT_Err_Ok, "FT_Init_FreeType(&FLibrary)", ": ", fterrortest);
    // A failed init leaves FLibrary null, so GetFont skips FT_New_Face and caches null faces.
    if (fterrortest != FT_Err_Ok)
    {
        FLibrary = nullptr;
        return;
    }
    fterrortest = FT_Stroker_New(FLibrary, &FStroker);
    ASSERT_ERROR(fterrortest == FT_Err_Ok, "FT_Stroker_New(FLibrary, &FStroker)", ": ", fterrortest);
}

Font* FontManager::GetFont(char const* parName, int parStyle)
{
    if (!ASSERT_FATAL(parName != nullptr))
        return nullptr;
    ASSERT_ERROR(!FFontsPath.empty());
    ASSERT_ERROR(FLibrary != nullptr);
    ASSERT_ERROR(FStroker != nullptr);

    std::stringstream ss;
    ss << gGlobalPath << "/" << FFontsPath << "/" << parName;
    // Example: name "Arial" with style Bold | Italic (3) gives gGlobalPath/<fonts folder>/Arial
    // Bold Italic.ttf.
    if ((parStyle & Bold) != 0)
        ss << " Bold";
    if ((parStyle & Italic) != 0)
        ss << " Italic";
    ss << ".ttf";

    // Because the key is the full path, each style of one name gets its own entry.
    auto const found = FFontMap.find(ss.str());
    if (found != FFontMap.end())
        return found->second.Get();

    // A missing file is reported twice, once by the assert and once on stdout; loading is still
    // attempted, and FT_New_Face then fails.
    if (!ASSERT_ERROR(FileExists(ss.str().c_str()), ss.str()))
        std::cout << "File Not Found: " << ss.str() << std::endl;

    FT_Face face = nullptr;
    FT_Error fterrortest = FT_Err_Invalid_Library_Handle;
    // Without a library FreeType cannot even report a missing file.
    if (FLibrary != nullptr)
        fterrortest = FT_New_Face(FLibrary, ss.str().c_str(), 0, &face);
    ASSERT_ERROR(fterrortest == FT_Err_Ok, "FT_New_Face(FLibrary, ss.str().c_str(), 0, &face)", ": ", fterrortest, ": ",
                 ss.str());
    // On failure the face is forced to null, so the Font never holds a half-made handle.
    if (fterrortest != FT_Err_Ok)
        face = nullptr;

    Font* const font = TRACKED_NEW Font(face);
    // Failed fonts are cached too, so a missing file is reported only on its first request.
    FFontMap[ss.str()] = font;
    return font;
}
} // namespace Global
