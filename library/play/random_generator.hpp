// The generator games are drawn from, written out so that a seed names the
// same game on every machine and with every compiler:
//
//   - SplitMix64, started at the seed, gives four 64-bit words;
//   - they are the state of a xoshiro256** generator, whose 64-bit outputs
//     are the random words;
//   - a number below n is drawn with Lemire's multiply-shift method: the
//     128-bit product of a word and n, its high half the number, a product
//     whose low half is below (2^64 - n) mod n rejected and drawn again (so
//     that every number below n is equally likely).
#pragma once

#include <cstdint>

namespace brenlow3::play {

// SplitMix64: a 64-bit counter stepped by the golden ratio, each value mixed.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) noexcept : state_(seed) {}
    std::uint64_t Next() noexcept;

private:
    std::uint64_t state_;
};

// xoshiro256**, its state the first four outputs of SplitMix64(seed).
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed) noexcept;

    // The next 64-bit word.
    std::uint64_t Next() noexcept;
    // A number in [0, bound), every one equally likely; bound must be > 0.
    std::uint64_t Below(std::uint64_t bound) noexcept;

private:
    std::uint64_t state_[4];
};

}  // namespace brenlow3::play
