// The 16-bit linear feedback shift register behind every random choice of a
// composition. Its sequence is part of what a seed means: equal seeds must give
// equal pieces on every machine and build.
#pragma once

namespace Global
{
class RandomNumberGenerator
{
public:
    // A seed of 0 is reported: 0 is a fixed point, every draw then gives 0.
    RandomNumberGenerator(unsigned short parSeed);
    ~RandomNumberGenerator();

    // Advances one step (taps x^16 + x^14 + x^13 + x^11 + 1) and returns the
    // new register: 1 to 65535 for a non-zero seed, period 65535.
    unsigned short Rand();

private:
    unsigned short lfsr; // the last value returned, the seed before the first draw
};
} // namespace Global
