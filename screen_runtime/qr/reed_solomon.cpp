#include "screen_runtime/qr/reed_solomon.h"

#include <array>

namespace qr {

namespace {

struct Field {
    std::array<uint8_t, 512> exp{};   // doubled, so a sum of two logarithms needs no modulo
    std::array<uint8_t, 256> log{};
};

constexpr Field makeField()
{
    Field f;
    unsigned x = 1;
    for (int i = 0; i < 255; ++i) {
        f.exp[static_cast<size_t>(i)] = static_cast<uint8_t>(x);
        f.log[x] = static_cast<uint8_t>(i);
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i)
        f.exp[static_cast<size_t>(i)] = f.exp[static_cast<size_t>(i - 255)];
    return f;
}

constexpr Field kField = makeField();

constexpr uint8_t multiply(uint8_t a, uint8_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return kField.exp[static_cast<size_t>(kField.log[a]) + kField.log[b]];
}

// Generator polynomials (x - a^0)(x - a^1)...(x - a^(n-1)) for every degree n, leading 1 left
// out, highest remaining degree first.
using Generators = std::array<std::array<uint8_t, kMaxEcPerBlock>, kMaxEcPerBlock + 1>;

constexpr Generators makeGenerators()
{
    Generators g{};
    for (int degree = 1; degree <= kMaxEcPerBlock; ++degree) {
        // poly holds the coefficients of degree-1 .. 0 of the monic product so far.
        std::array<uint8_t, kMaxEcPerBlock + 1> poly{};
        poly[0] = 1;                    // the product starts as the constant 1
        int length = 1;
        for (int i = 0; i < degree; ++i) {
            const uint8_t root = kField.exp[static_cast<size_t>(i)];
            std::array<uint8_t, kMaxEcPerBlock + 1> next{};
            for (int j = 0; j < length; ++j) {
                next[static_cast<size_t>(j)] ^= poly[static_cast<size_t>(j)];
                next[static_cast<size_t>(j + 1)] ^= multiply(poly[static_cast<size_t>(j)], root);
            }
            poly = next;
            ++length;
        }
        for (int j = 0; j < degree; ++j)
            g[static_cast<size_t>(degree)][static_cast<size_t>(j)] = poly[static_cast<size_t>(j + 1)];
    }
    return g;
}

constexpr Generators kGenerators = makeGenerators();

} // namespace

uint8_t gfMultiply(uint8_t a, uint8_t b) { return multiply(a, b); }

void reedSolomon(std::span<const uint8_t> data, std::span<uint8_t> ec)
{
    const size_t n = ec.size();
    const auto &generator = kGenerators[n];
    for (uint8_t &byte : ec)
        byte = 0;
    for (uint8_t value : data) {
        const uint8_t factor = value ^ ec[0];
        for (size_t j = 0; j + 1 < n; ++j)
            ec[j] = ec[j + 1] ^ multiply(generator[j], factor);
        ec[n - 1] = multiply(generator[n - 1], factor);
    }
}

} // namespace qr
