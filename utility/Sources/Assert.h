// Assertion reports: the three check macros, the report itself and the
// builder of its message.
//
// A check never stops the program. ASSERT_FATAL / ASSERT_ERROR / ASSERT_WARNING
// evaluate their condition exactly once; when it is false they build the
// message from the remaining arguments (evaluated only then), write the report
// on the standard error and yield false, so that the caller can skip a step
// that would be unsafe:
//
//     if (!ASSERT_FATAL(parId < size, "id: ", parId))
//         return FValues[size - 1];
//
// The condition text in the report is the macro argument as written.
#pragma once

#include <cstddef>
#include <cstring> // for strnlen
#include <sstream>
#include <string>
#include <type_traits>

namespace Global
{
namespace Assert
{
    // Writes the report on the standard error in one piece and breaks into an
    // attached debugger. Thread-safe; never allocates through the tracker, so
    // it may run while the allocation tracker holds its lock.
    void MyAssert(char const* parLevel, char const* parCondition, char const* parFile, unsigned int parLine,
                  std::string parMessage);

    namespace Detail
    {
        // One template for every kind, so that a character array is never
        // taken for a pointer and read past its end.
        template <typename T>
        void WriteValue(std::ostringstream& parStream, T const& parValue)
        {
            if constexpr (std::is_array_v<T>)
            {
                // A fixed character buffer: its text up to the first zero, and
                // never past its end when there is none.
                static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>,
                              "only character arrays can be written");
                parStream.write(parValue, static_cast<std::streamsize>(strnlen(parValue, std::extent_v<T>)));
            }
            else if constexpr (std::is_same_v<T, char const*> || std::is_same_v<T, char*>)
            {
                parStream << (parValue != nullptr ? parValue : "(null)");
            }
            else if constexpr (std::is_enum_v<T>)
            {
                // Enumerations (even 8-bit ones) are written as numbers.
                parStream << static_cast<long long>(static_cast<std::underlying_type_t<T>>(parValue));
            }
            else if constexpr (std::is_same_v<T, wchar_t> || std::is_same_v<T, signed char> ||
                               std::is_same_v<T, unsigned char> || std::is_same_v<T, char8_t> ||
                               std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>)
            {
                // A character code, never the character itself.
                parStream << static_cast<long long>(parValue);
            }
            else
            {
                parStream << parValue;
            }
        }
    } // namespace Detail

    // Writes every value one after the other, with nothing between them.
    template <typename... Args>
    std::string AssertMsgToString(Args const&... parArgs)
    {
        if constexpr (sizeof...(Args) == 0)
        {
            return std::string();
        }
        else
        {
            std::ostringstream stream;
            (Detail::WriteValue(stream, parArgs), ...);
            return stream.str();
        }
    }
} // namespace Assert

// True while a debugger (or any other tracer) traces the process; false when
// that cannot be told.
bool IsInDebugger();
} // namespace Global

// The condition is stringized here, before any macro in it is expanded, so that
// the report shows it as written.
#define ASSERT_FATAL(parCondition, ...)                                                                                \
    CLAVINA_ASSERT_CHECK("Fatal", #parCondition, (parCondition)__VA_OPT__(, ) __VA_ARGS__)
#define ASSERT_ERROR(parCondition, ...)                                                                                \
    CLAVINA_ASSERT_CHECK("Error", #parCondition, (parCondition)__VA_OPT__(, ) __VA_ARGS__)
#define ASSERT_WARNING(parCondition, ...)                                                                              \
    CLAVINA_ASSERT_CHECK("Warning", #parCondition, (parCondition)__VA_OPT__(, ) __VA_ARGS__)

#define CLAVINA_ASSERT_CHECK(parLevel, parText, parCondition, ...)                                                     \
    (static_cast<bool>(parCondition) || (::Global::Assert::MyAssert(parLevel, parText, __FILE__, __LINE__,             \
                                                                    ::Global::Assert::AssertMsgToString(__VA_ARGS__)), \
                                         false))
