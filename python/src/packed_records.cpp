/*
 * Turns lists of run records and of probability records into one byte string and back. A string
 * starts with a tag byte and a 32-bit count; the fields of each record follow with no names
 * between them, so every UnpackRecords must read in exactly the order its PackRecords writes.
 * Numbers are little-endian on any machine, and texts and lists carry their length in front.
 * Packer appends to a string it owns, while Unpacker moves a position through bytes it only views,
 * checks what is left before it reads, and throws std::invalid_argument on input that does not
 * fit.
 */
#include "packed_records.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "statistics_fields.hpp"

namespace brenlow3_python {
namespace {

using brenlow3_cli::ProbabilityRecord;
using brenlow3_cli::RunRecord;

// The first byte of a chunk: which records follow.
constexpr char kRunTag = 'S';
constexpr char kProbabilityTag = 'P';

// On a little-endian machine (all that run the cluster in practice) the
// numbers, and the cells as pairs of them, are copied as they lie in memory;
// elsewhere assembled byte by byte.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
// Cells copies whole positions on little-endian machines, so a position must be exactly the 8
// bytes the other branch writes, with no padding. Row must also stay declared before Column, which
// this does not check.
static_assert(sizeof(brenlow3::CellPosition) == 8 && std::is_trivially_copyable_v<brenlow3::CellPosition>);

class Packer {
public:
    // The count goes out before any record, so it must equal the number of records packed
    // afterwards.
    explicit Packer(char tag, std::size_t count) {
        out_.push_back(tag);
        Count(count);
    }

    void Byte(bool value) { out_.push_back(value ? '\1' : '\0'); }
    void Int(std::int32_t value) { Bits(static_cast<std::uint32_t>(value), 4); }
    // The bit pattern travels, not a decimal text, so -0.0, NaN and the last digit come back
    // unchanged.
    void Real(double value) { Bits(std::bit_cast<std::uint64_t>(value), 8); }
    void Count(std::size_t count) {
        // Four bytes hold at most 4294967295; a larger count would lose its upper bits and the
        // reader would lose its place.
        if (count > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("a chunk's record holds more than 2^32 items");
        }
        Bits(count, 4);
    }
    // With the length in front a text may hold any byte, NUL included: "ab" goes out as 02 00 00
    // 00 61 62.
    void Text(std::string_view text) {
        Count(text.size());
        out_.append(text);
    }
    void Texts(const std::vector<std::string>& texts) {
        Count(texts.size());
        for (const auto& text : texts) Text(text);
    }
    // The flag keeps an absent text apart from an empty one: absent is the single byte 00, empty
    // is 01 and a length of four zero bytes.
    void OptionalText(const std::optional<std::string>& text) {
        Byte(text.has_value());
        if (text) Text(*text);
    }
    void Cells(const std::vector<brenlow3::CellPosition>& cells) {
        Count(cells.size());
        if constexpr (kLittleEndian) {
            out_.append(reinterpret_cast<const char*>(cells.data()), cells.size() * sizeof(brenlow3::CellPosition));
        } else {
            for (const auto& cell : cells) {
                Int(cell.Row);
                Int(cell.Column);
            }
        }
    }

    // Moves the string out, so this is the last call on a packer.
    std::string Take() { return std::move(out_); }

private:
    // Writes the low `bytes` bytes of the value, lowest first: 258 in four bytes is 02 01 00 00.
    // On a little-endian machine those are the first bytes in memory, so both branches give the
    // same output.
    void Bits(std::uint64_t value, int bytes) {
        if constexpr (kLittleEndian) {
            out_.append(reinterpret_cast<const char*>(&value), static_cast<std::size_t>(bytes));
        } else {
            for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }

    std::string out_;
};

// The viewed bytes must outlive the unpacker; the texts and cells it returns are copies and do not
// depend on them.
class Unpacker {
public:
    // The records that follow a tag `tag` at the start of `bytes`.
    Unpacker(std::string_view bytes, char tag) : bytes_(bytes) {
        if (bytes_.empty() || bytes_[0] != tag) Fail("not a chunk of this kind of record");
        at_ = 1;
    }

    bool Byte() {
        Need(1);
        const char value = bytes_[at_++];
        if (value != '\0' && value != '\1') Fail("a flag that is neither 0 nor 1");
        return value == '\1';
    }
    std::int32_t Int() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bits(4))); }
    double Real() { return std::bit_cast<double>(Bits(8)); }
    std::size_t Count() { return static_cast<std::size_t>(Bits(4)); }
    std::string Text() {
        const std::size_t size = Count();
        // Needed before substr, which would quietly return a shorter text when the bytes run out.
        Need(size);
        std::string text(bytes_.substr(at_, size));
        at_ += size;
        return text;
    }
    std::vector<std::string> Texts() {
        const std::size_t count = Count();
        std::vector<std::string> texts;
        // No room is reserved from the count, which is not yet proven: each text takes at least
        // four bytes of input, so a count that is too large ends in a failure once the bytes run
        // out.
        for (std::size_t i = 0; i < count; ++i) texts.push_back(Text());
        return texts;
    }
    std::optional<std::string> OptionalText() {
        if (!Byte()) return std::nullopt;
        return Text();
    }
    std::vector<brenlow3::CellPosition> Cells() {
        const std::size_t count = Count();
        Need(count * 8);  // before the room is taken: a count cannot ask for more than is there
        std::vector<brenlow3::CellPosition> cells(count);
        if constexpr (kLittleEndian) {
            std::memcpy(cells.data(), bytes_.data() + at_, count * sizeof(brenlow3::CellPosition));
            at_ += count * sizeof(brenlow3::CellPosition);
        } else {
            for (auto& cell : cells) {
                cell.Row = Int();
                cell.Column = Int();
            }
        }
        return cells;
    }

    void End() const {
        if (at_ != bytes_.size()) Fail("bytes after the last record");
    }

private:
    std::uint64_t Bits(int bytes) {
        Need(static_cast<std::size_t>(bytes));
        // Starts at zero so that a four-byte read leaves the upper half clear.
        std::uint64_t value = 0;
        if constexpr (kLittleEndian) {
            std::memcpy(&value, bytes_.data() + at_, static_cast<std::size_t>(bytes));
        } else {
            for (int i = 0; i < bytes; ++i) {
                // Goes through unsigned char because a plain char of 80 hex or above may be
                // negative, and widening it would set all the higher bits.
                value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
            }
        }
        at_ += static_cast<std::size_t>(bytes);
        return value;
    }
    void Need(std::size_t size) const {
        // The position never passes the end, so this subtraction cannot wrap, whereas adding a
        // huge size to the position could.
        if (size > bytes_.size() - at_) Fail("cut short");
    }
    [[noreturn]] void Fail(const char* what) const {
        throw std::invalid_argument("packed records of a batch chunk, at byte " + std::to_string(at_) + ": " + what);
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The table kStatisticsFields sets the order and the width, 4 bytes for a whole number and 8 for a
// real one. UnpackStatistics walks the same table, so both sides of a transfer need the same one.
void Pack(Packer& pack, const brenlow3::Statistics& s) {
    for (const auto& field : kStatisticsFields) {
        if (field.Whole) pack.Int(s.*field.Whole);
        else pack.Real(s.*field.Real);
    }
}

brenlow3::Statistics UnpackStatistics(Unpacker& unpack) {
    brenlow3::Statistics s;
    for (const auto& field : kStatisticsFields) {
        if (field.Whole) s.*field.Whole = unpack.Int();
        else s.*field.Real = unpack.Real();
    }
    return s;
}

}  // namespace

std::string PackRecords(const std::vector<RunRecord>& records) {
    Packer pack(kRunTag, records.size());
    for (const auto& r : records) {
        pack.Text(r.File);
        Pack(pack, r.Stats);
        pack.Texts(r.Messages);
        pack.OptionalText(r.Error);
    }
    return pack.Take();
}

std::string PackRecords(const std::vector<ProbabilityRecord>& records) {
    Packer pack(kProbabilityTag, records.size());
    for (const auto& r : records) {
        pack.Text(r.File);
        pack.Text(r.Output);
        pack.OptionalText(r.Error);
        // A failed record ends after its error text; the reader makes the same choice and leaves
        // the remaining fields as a new record has them.
        if (r.Error) continue;
        pack.Byte(r.Consistent);
        pack.Text(r.Placements);
        pack.Text(r.Reason);
        pack.Cells(r.Conflict);
        pack.Cells(r.Safe);
        pack.Cells(r.Mines);
    }
    return pack.Take();
}

// Appends to `out` without clearing it. If a later record fails to unpack, the ones before it are
// already there.
void UnpackRecords(std::string_view bytes, std::vector<RunRecord>& out) {
    Unpacker unpack(bytes, kRunTag);
    const std::size_t count = unpack.Count();
    for (std::size_t i = 0; i < count; ++i) {
        RunRecord r;
        r.File = unpack.Text();
        r.Stats = UnpackStatistics(unpack);
        r.Messages = unpack.Texts();
        r.Error = unpack.OptionalText();
        out.push_back(std::move(r));
    }
    // Bytes left over mean that writer and reader disagree on the layout, so they count as a
    // failure.
    unpack.End();
}

void UnpackRecords(std::string_view bytes, std::vector<ProbabilityRecord>& out) {
    Unpacker unpack(bytes, kProbabilityTag);
    const std::size_t count = unpack.Count();
    for (std::size_t i = 0; i < count; ++i) {
        ProbabilityRecord r;
        r.File = unpack.Text();
        r.Output = unpack.Text();
        r.Error = unpack.OptionalText();
        if (!r.Error) {
            r.Consistent = unpack.Byte();
            r.Placements = unpack.Text();
            r.Reason = unpack.Text();
            r.Conflict = unpack.Cells();
            r.Safe = unpack.Cells();
            r.Mines = unpack.Cells();
        }
        out.push_back(std::move(r));
    }
    unpack.End();
}

}  // namespace brenlow3_python
