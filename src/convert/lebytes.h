#pragma once
// Little-endian integers in byte buffers: every file format here stores
// them so, whatever the processor's own order.

#include <bit>
#include <cstdint>
#include <cstring>

// The n-byte (1 to 8) unsigned value at p.
inline std::uint64_t getle(const unsigned char* p, int n)
{
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // One load where n is known: the loop below is as slow as it reads.
        std::memcpy(&v, p, static_cast<std::size_t>(n));
    } else {
        for (int i = 0; i < n; ++i)
            v |= std::uint64_t(p[i]) << (8 * i);
    }
    return v;
}

// Writes the low n bytes (1 to 8) of v at p.
inline void putle(unsigned char* p, std::uint64_t v, int n)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, static_cast<std::size_t>(n));
    } else {
        for (int i = 0; i < n; ++i)
            p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}
