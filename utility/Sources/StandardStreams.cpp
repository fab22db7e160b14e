// The three standard descriptors at start-up; POSIX.
#include "utility/Sources/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

namespace Global
{
void OpenMissingStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
    {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        // open takes the lowest free number, which is fd: the ones below are open.
        int const opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != fd)
        {
            dup2(opened, fd);
            close(opened);
        }
    }
}
} // namespace Global
