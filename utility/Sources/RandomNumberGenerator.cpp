// The 16-bit Fibonacci shift register.
#include "utility/Sources/RandomNumberGenerator.h"

#include "utility/Sources/Assert.h"

namespace Global
{
// The seed goes into the register unchanged; it is only checked, never adjusted, so 0 stays 0.
RandomNumberGenerator::RandomNumberGenerator(unsigned short parSeed)
    : lfsr(parSeed)
{
    ASSERT_ERROR(lfsr != 0);
}

RandomNumberGenerator::~RandomNumberGenerator() = default;

unsigned short RandomNumberGenerator::Rand()
{
    unsigned int const value = lfsr;
    // Feedback is bits 0, 2, 3 and 5 XORed together, shifted in at bit 15; from 1 the bit is 1,
    // giving 32768.
    unsigned int const bit = (value ^ (value >> 2) ^ (value >> 3) ^ (value >> 5)) & 1u;
    lfsr = static_cast<unsigned short>((value >> 1) | (bit << 15));
    return lfsr;
}
} // namespace Global
