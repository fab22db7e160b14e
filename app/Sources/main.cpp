// Clavina: composes piano music from a seed and plays it on a drawn piano.
#include "app/Sources/Program.h"

int main(int argc, char** argv)
{
    return Global::Run(argc, argv);
}
