// The program entry: the resource paths from the command line, then the
// application manager's four phases.
#pragma once

namespace Global
{
// The executable's folder with the first argument appended as is (no
// separator is inserted), and the common folder from the second argument;
// prints "Path: ", "Ressources Path: " and "Common Path: " lines.
void RegisterRessourcesPath(int parArgc, char** parArgv);
// Paths, then the manager created, initialised, run, stopped and deleted.
// Returns 0.
int Run(int parArgc, char** parArgv);
} // namespace Global
