// Whether the process is being traced, read from the kernel's status record.
#include "utility/Sources/Assert.h"

#include <cstdlib> // for strtol
#include <fcntl.h>
#include <unistd.h>

namespace Global
{
// Reads "TracerPid:" from /proc/self/status with plain system calls: no
// allocation, so that it is safe while the allocation tracker holds its lock.
bool IsInDebugger()
{
    int const fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    char buffer[8192];
    std::size_t length = 0;
    while (length < sizeof(buffer) - 1)
    {
        ssize_t const count = read(fd, buffer + length, sizeof(buffer) - 1 - length);
        if (count <= 0)
            break;
        length += static_cast<std::size_t>(count);
    }
    close(fd);
    buffer[length] = '\0';

    static char const key[] = "TracerPid:";
    char const* found = std::strstr(buffer, key);
    if (found == nullptr)
        return false;
    return std::strtol(found + sizeof(key) - 1, nullptr, 10) != 0;
}
} // namespace Global
