// Clavina: composes piano music from a seed and plays it on a drawn piano.
#include "app/Sources/Program.h"
#include "utility/Sources/StandardStreams.h"

int main(int argc, char** argv)
{
    // Before anything opens a file: a closed standard descriptor would be
    // taken by the next file opened (the X connection, a sample).
    Global::OpenMissingStandardStreams();
    return Global::Run(argc, argv);
}
