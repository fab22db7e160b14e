// The two resource folders and the joining of a folder with a relative name.
//
// Written only by the program entry on the main thread before any other thread
// exists; read without a lock afterwards. The joins insert one "/" between
// folder and name and nothing else: they neither test that a folder exists nor
// tidy separators.
#pragma once

#include <string>

namespace Global
{
extern std::string gGlobalPath; // the resource folder, no trailing "/"
extern std::string gCommonPath; // the common folder, relative to gGlobalPath; empty when not given

// Sets gGlobalPath to the folder of the running executable. A path that does
// not fit in 1024 bytes is reported and leaves gGlobalPath unchanged.
void LoadGlobalPath();
void SetGlobalPath(char const* parPath);
void SetCommonPath(char const* parPath);

// gGlobalPath + "/" + parName
std::string GetPathFromGlobal(char const* parName);
// gCommonPath + "/" + parName
std::string GetPathFromCommon(char const* parName);

// The folder part of parPath, as POSIX dirname gives it: parPath may be
// changed, and the result may live in storage that the next call reuses.
char* GetDirname(char* parPath);
} // namespace Global
