// A set of indexes 0..n-1 with constant-time insertion and removal, neither
// with a branch, and a fast search for the next member at or after a
// position: a bit per index, with a summary bit per word and a top bit per 64
// summary words, so that long empty stretches are skipped 4096 and 262144
// indexes at a time.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "board/delimiters.hpp"

namespace brenlow3::detail {

class IndexSet {
public:
    static constexpr std::int32_t kNone = -1;

    explicit IndexSet(std::int32_t size = 0) { Reset(size); }

    void Reset(std::int32_t size) {
        size_ = size;
        const std::size_t words = (static_cast<std::size_t>(size) + 63) / 64;
        words_.assign(words, 0);
        summary_.assign((words + 63) / 64, 0);
        top_.assign((summary_.size() + 63) / 64, 0);
    }

    std::int32_t Size() const noexcept { return size_; }
    // Empties the set at once.
    void Clear() noexcept {
        std::fill(words_.begin(), words_.end(), 0);
        std::fill(summary_.begin(), summary_.end(), 0);
        std::fill(top_.begin(), top_.end(), 0);
    }
    // The members counted (a pass over the bits: the set keeps no count,
    // which every change would otherwise wait on).
    std::int32_t Count() const noexcept {
        std::int32_t count = 0;
        for (const std::uint64_t word : words_) {
            count += BitsSet64(word);
        }
        return count;
    }

    bool Contains(std::int32_t i) const noexcept {
        return (words_[Word(i)] >> Bit(i)) & 1U;
    }

    void Insert(std::int32_t i) noexcept { Assign(i, true); }
    void Erase(std::int32_t i) noexcept { Assign(i, false); }

    // Makes i a member or not, without a branch. A word's summary bit, and
    // its group's top bit, are set whenever the word gains a member; they
    // may stay set once it is empty again, until a search that meets them
    // finds it empty and clears them.
    void Assign(std::int32_t i, bool member) noexcept {
        const std::size_t w = Word(i);
        const std::uint64_t in = member;
        const std::uint64_t old = words_[w];
        words_[w] = (old & ~(std::uint64_t{1} << Bit(i))) | (in << Bit(i));
        const std::size_t s = w / 64;
        summary_[s] |= in << (w % 64);
        top_[s / 64] |= in << (s % 64);
    }

    // Makes first + i a member for every bit i of `bits`.
    void InsertMask(std::int32_t first, std::uint32_t bits) noexcept {
        if (bits == 0) {
            return;
        }
        const std::size_t w = Word(first);
        const unsigned b = Bit(first);
        const auto add = [this](std::size_t word, std::uint64_t mask) {
            words_[word] |= mask;
            const std::size_t s = word / 64;
            summary_[s] |= std::uint64_t{1} << (word % 64);
            top_[s / 64] |= std::uint64_t{1} << (s % 64);
        };
        const std::uint64_t low = static_cast<std::uint64_t>(bits) << b;
        if (low != 0) {
            add(w, low);
        }
        // The bits that pass the end of the first word.
        if (b > 32) {
            if (const std::uint64_t high = static_cast<std::uint64_t>(bits) >> (64 - b); high != 0) {
                add(w + 1, high);
            }
        }
    }

    // The smallest member >= from, or kNone.
    std::int32_t NextFrom(std::int32_t from) const noexcept {
        if (from >= size_) {
            return kNone;
        }
        std::size_t w = Word(from);
        const std::uint64_t bits = words_[w] & (~std::uint64_t{0} << Bit(from));
        if (bits != 0) {
            return static_cast<std::int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
        while (true) {
            // The next word after w with its summary bit set.
            std::size_t s = (w + 1) / 64;
            if (s >= summary_.size()) {
                return kNone;
            }
            std::uint64_t group = summary_[s] & (~std::uint64_t{0} << ((w + 1) % 64));
            if (group == 0) {
                // The next group with its top bit set.
                std::size_t t = (s + 1) / 64;
                if (t >= top_.size()) {
                    return kNone;
                }
                std::uint64_t groups = top_[t] & (~std::uint64_t{0} << ((s + 1) % 64));
                while (groups == 0) {
                    if (++t >= top_.size()) {
                        return kNone;
                    }
                    groups = top_[t];
                }
                s = t * 64 + static_cast<std::size_t>(std::countr_zero(groups));
                group = summary_[s];
                if (group == 0) {
                    // A group emptied since: cleared, and the search goes on after it.
                    top_[t] &= ~(std::uint64_t{1} << (s % 64));
                    w = s * 64 + 63;
                    continue;
                }
            }
            w = s * 64 + static_cast<std::size_t>(std::countr_zero(group));
            if (words_[w] != 0) {
                return static_cast<std::int32_t>(
                    w * 64 + static_cast<std::size_t>(std::countr_zero(words_[w])));
            }
            // A word emptied since: cleared, and the search goes on after it.
            summary_[s] &= ~(std::uint64_t{1} << (w % 64));
            if (summary_[s] == 0) {
                top_[s / 64] &= ~(std::uint64_t{1} << (s % 64));
            }
        }
    }

    // The first member met going round from `from` (from, from+1, ..., n-1,
    // 0, ..., from-1), or kNone.
    std::int32_t NextCyclic(std::int32_t from) const noexcept {
        const std::int32_t found = from < size_ ? NextFrom(from) : kNone;
        return found != kNone ? found : NextFrom(0);
    }

private:
    static std::size_t Word(std::int32_t i) noexcept { return static_cast<std::size_t>(i) / 64; }
    static unsigned Bit(std::int32_t i) noexcept { return static_cast<unsigned>(i) % 64; }

    std::int32_t size_ = 0;
    std::vector<std::uint64_t> words_;
    // Kept up to date lazily by the searches, which do not change the set.
    mutable std::vector<std::uint64_t> summary_;
    mutable std::vector<std::uint64_t> top_;
};

}  // namespace brenlow3::detail
