#include "random_generator.hpp"

namespace brenlow3::play {

namespace {

// GCC and Clang's 128-bit integer, for the full product of two words.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) noexcept {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

std::uint64_t SplitMix64::Next() noexcept {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

RandomGenerator::RandomGenerator(std::uint64_t seed) noexcept {
    SplitMix64 words(seed);
    for (std::uint64_t& word : state_) word = words.Next();
}

std::uint64_t RandomGenerator::Next() noexcept {
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

std::uint64_t RandomGenerator::Below(std::uint64_t bound) noexcept {
    Wide product = static_cast<Wide>(Next()) * bound;
    auto low = static_cast<std::uint64_t>(product);
    if (low < bound) {
        // (2^64 - bound) mod bound: the low halves below it belong to a
        // short last stripe and would favour the smaller numbers.
        const std::uint64_t threshold = (0 - bound) % bound;
        while (low < threshold) {
            product = static_cast<Wide>(Next()) * bound;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

}  // namespace brenlow3::play
