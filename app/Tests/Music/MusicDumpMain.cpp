// Writes the dump of the golden pieces, or, with --check FILE, compares it
// with FILE and tells the first line that differs. Built at several
// optimisation levels and with both compilers: the pieces must not change.
#include "app/Tests/Music/MusicDump.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    std::string const dump = MusicTest::DumpGoldenCases();
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0)
    {
        std::ifstream file(argv[2], std::ios::binary);
        if (!file)
        {
            std::cerr << "cannot read " << argv[2] << '\n';
            return 2;
        }
        std::ostringstream expected;
        expected << file.rdbuf();
        if (expected.str() == dump)
        {
            std::cout << "dump identical to " << argv[2] << '\n';
            return 0;
        }
        std::istringstream a(expected.str());
        std::istringstream b(dump);
        std::string lineA;
        std::string lineB;
        for (int line = 1;; ++line)
        {
            bool const moreA = static_cast<bool>(std::getline(a, lineA));
            bool const moreB = static_cast<bool>(std::getline(b, lineB));
            if (!moreA && !moreB)
                break;
            if (!moreA || !moreB || lineA != lineB)
            {
                std::cerr << "line " << line << " differs\n  expected: " << lineA << "\n  got:      " << lineB << '\n';
                break;
            }
        }
        return 1;
    }
    std::cout << dump;
    return 0;
}
