/*
 * Draws 32-bit numbers from a Mersenne Twister and maps them to ranges with plain arithmetic. A
 * draw takes one NextUInt, except that an empty integer range takes none, so the seed and the
 * order of calls decide the results.
 */
#include "engine/Random.h"

#include "engine/Engine.h"

namespace volix::engine {

Random::Random() {
    Seed(std::random_device{}());
}

void Random::Seed(std::uint32_t seed) {
    generator_.seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first because the span can exceed an int. With a span of 6, a draw of 2147483648
    // gives pick 3.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift keeps the draw uniform enough for game picks without a rejection loop.
    const std::uint64_t pick = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(pick));
}

float Random::Value() {
    return static_cast<float>(static_cast<double>(NextUInt()) / 4294967295.0);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

Random& SharedRandom() {
    if (Engine* engine = Engine::Current()) return engine->GetRandom();
    static Random fallback;
    return fallback;
}

}  // namespace volix::engine
