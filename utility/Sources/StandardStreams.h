// The three standard descriptors (input, output, error) at start-up.
#pragma once

namespace Global
{
// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// the next file the program opens cannot take a standard number: the
// terminal reader would otherwise read, and the reports write into, whatever
// that file is (the X server's socket, a sample). Call first thing in main,
// before anything opens a file. Plain system calls; no report (the error
// stream may be the closed one).
void OpenMissingStandardStreams();
} // namespace Global
