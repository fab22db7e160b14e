// The resource folders and the executable's own folder.
#include "utility/Sources/GlobalPath.h"

#include <cerrno>
#include <libgen.h> // for dirname
#include <sstream>
#include <unistd.h>
#include <vector>

#include "utility/Sources/Assert.h"

namespace Global
{
std::string gGlobalPath;
std::string gCommonPath;

namespace
{
    // The full path of the running executable into parBuffer. Answers 0, or -1
    // when the path does not fit, with parSize then set to the bytes needed
    // (terminating zero included); the buffer is then not to be read.
    int GetExecutablePath(char* parBuffer, unsigned int& parSize)
    {
        ssize_t const length = readlink("/proc/self/exe", parBuffer, parSize);
        if (length < 0)
            return -1;
        if (static_cast<std::size_t>(length) < parSize)
        {
            parBuffer[length] = '\0';
            return 0;
        }
        // Too long: readlink truncates silently, so measure with a larger
        // buffer.
        std::vector<char> larger(parSize);
        ssize_t needed = length;
        while (static_cast<std::size_t>(needed) >= larger.size())
        {
            larger.resize(larger.size() * 2);
            needed = readlink("/proc/self/exe", larger.data(), larger.size());
            if (needed < 0)
                return -1;
        }
        parSize = static_cast<unsigned int>(needed) + 1;
        return -1;
    }
} // namespace

void LoadGlobalPath()
{
    unsigned int size = 1024;
    char buffer[1024];
    int const ret = GetExecutablePath(buffer, size);
    if (!ASSERT_ERROR(ret != -1, "Error: ", errno, ", bufsize: ", size))
        return;
    gGlobalPath = GetDirname(buffer);
}

void SetGlobalPath(char const* parPath)
{
    gGlobalPath = parPath;
}

void SetCommonPath(char const* parPath)
{
    gCommonPath = parPath;
}

std::string GetPathFromGlobal(char const* parName)
{
    std::ostringstream path;
    path << gGlobalPath << "/" << parName;
    return path.str();
}

std::string GetPathFromCommon(char const* parName)
{
    std::ostringstream path;
    path << gCommonPath << "/" << parName;
    return path.str();
}

char* GetDirname(char* parPath)
{
    return dirname(parPath);
}
} // namespace Global
