// A set of indexes 0..n-1 with constant-time insertion and removal and a fast
// search for the next member at or after a position: a bit per index, with a
// summary bit per word and a top bit per 64 summary words, so that long
// empty stretches are skipped 4096 and 262144 indexes at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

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
        count_ = 0;
    }

    std::int32_t Size() const noexcept { return size_; }
    std::int32_t Count() const noexcept { return count_; }
    bool Empty() const noexcept { return count_ == 0; }

    bool Contains(std::int32_t i) const noexcept {
        return (words_[Word(i)] >> Bit(i)) & 1U;
    }

    void Insert(std::int32_t i) noexcept {
        std::uint64_t& word = words_[Word(i)];
        const std::uint64_t mask = std::uint64_t{1} << Bit(i);
        if ((word & mask) == 0) {
            if (word == 0) {
                // The word's summary bit, and its group's top bit, are set
                // exactly while it has a member.
                const std::size_t s = Word(i) / 64;
                summary_[s] |= std::uint64_t{1} << (Word(i) % 64);
                top_[s / 64] |= std::uint64_t{1} << (s % 64);
            }
            word |= mask;
            ++count_;
        }
    }

    void Erase(std::int32_t i) noexcept {
        std::uint64_t& word = words_[Word(i)];
        const std::uint64_t mask = std::uint64_t{1} << Bit(i);
        if ((word & mask) != 0) {
            word &= ~mask;
            if (word == 0) {
                const std::size_t s = Word(i) / 64;
                summary_[s] &= ~(std::uint64_t{1} << (Word(i) % 64));
                if (summary_[s] == 0) {
                    top_[s / 64] &= ~(std::uint64_t{1} << (s % 64));
                }
            }
            --count_;
        }
    }

    // The smallest member >= from, or kNone.
    std::int32_t NextFrom(std::int32_t from) const noexcept {
        if (from >= size_ || count_ == 0) {
            return kNone;
        }
        std::size_t w = Word(from);
        std::uint64_t bits = words_[w] & (~std::uint64_t{0} << Bit(from));
        if (bits != 0) {
            return static_cast<std::int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
        // Next non-empty word through the summary of its group of 64 words.
        std::size_t s = (w + 1) / 64;
        if (s >= summary_.size()) {
            return kNone;
        }
        std::uint64_t group = summary_[s] & (~std::uint64_t{0} << ((w + 1) % 64));
        if (group == 0) {
            // Next non-empty group through the top level.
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
        }
        w = s * 64 + static_cast<std::size_t>(std::countr_zero(group));
        return static_cast<std::int32_t>(w * 64 +
                                         static_cast<std::size_t>(std::countr_zero(words_[w])));
    }

    // The first member met going round from `from` (from, from+1, ..., n-1,
    // 0, ..., from-1), or kNone.
    std::int32_t NextCyclic(std::int32_t from) const noexcept {
        if (count_ == 0) {
            return kNone;
        }
        const std::int32_t found = from < size_ ? NextFrom(from) : kNone;
        return found != kNone ? found : NextFrom(0);
    }

private:
    static std::size_t Word(std::int32_t i) noexcept { return static_cast<std::size_t>(i) / 64; }
    static unsigned Bit(std::int32_t i) noexcept { return static_cast<unsigned>(i) % 64; }

    std::int32_t size_ = 0;
    std::int32_t count_ = 0;
    std::vector<std::uint64_t> words_;
    std::vector<std::uint64_t> summary_;
    std::vector<std::uint64_t> top_;
};

}  // namespace brenlow3::detail
