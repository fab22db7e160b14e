// The program's version, as the window's title and the version text of both
// screens show it.
#pragma once

#include <string>

namespace Global
{
// The version number: it follows "Clavina v" wherever the program shows it.
inline constexpr char kClavinaVersion[] = "0.1.1";

// "Clavina v0.1.1": the window's title.
inline std::string GetVersionTitle()
{
    return std::string("Clavina v") + kClavinaVersion;
}
} // namespace Global
