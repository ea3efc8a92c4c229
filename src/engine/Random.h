#pragma once

#include <cstdint>
#include <random>

namespace volix::engine {

// A seedable generator. The engine holds the shared one; code that needs a generator for one
// draw makes its own. The mapping to ranges is our own, so a seed gives the same draws everywhere.
class Random {
public:
    Random();
    explicit Random(std::uint32_t seed) { Seed(seed); }

    void Seed(std::uint32_t seed);
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    float Value();
    std::uint32_t NextUInt() { return static_cast<std::uint32_t>(generator_()); }

private:
    std::mt19937 generator_;
};

// The shared generator of the running engine.
Random& SharedRandom();

}  // namespace volix::engine
