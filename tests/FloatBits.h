#pragma once

#include <cstdint>
#include <cstring>

// Audio results are compared bit for bit, so tests look at a float's encoding.
inline std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

inline float floatFromBits (std::uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}
