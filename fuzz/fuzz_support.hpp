// Shared by the fuzz targets: the process's scratch folder, files, the layout
// of a board file as the format defines it (read here independently of the
// library), and how a finding ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow3::fuzz {

// A folder of this process's own under the system's temporary folder, made on
// first use and removed when the process exits normally (so parallel fuzzing
// jobs never share files).
const std::filesystem::path& ScratchFolder();

// Writes `size` bytes to `name` in the scratch folder and gives its path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);
std::string WriteScratchFile(const std::string& name, std::string_view text);
std::optional<std::string> ReadIfExists(const std::string& path);
// The names in the scratch folder, sorted.
std::vector<std::string> ScratchNames();

// Prints what went wrong and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Finding(const std::string& what);

// The lines of a board file and their fields. A line ends at CR LF, a lone
// CR or a lone LF; a line end at the very end of the file starts no further
// line; an empty line has no field, any other line one more field than it
// has commas.
struct FileLayout {
    std::vector<std::vector<std::string_view>> lines;

    // Columns of the board: the most fields on a line, and at least two.
    std::size_t Columns() const;
    std::size_t Cells() const { return lines.size() * Columns(); }
    // Fields that are exactly "?".
    std::size_t Unknowns() const;
};

FileLayout LayoutOf(std::string_view data);

// Any text other than "M", "?", "N" and "" is a numbered cell.
inline bool IsNumbered(std::string_view text) {
    return !(text.empty() || text == "M" || text == "?" || text == "N");
}

// The lines of an output file: each must end with CR LF (nullopt otherwise),
// and is split at its commas (an empty line gives one empty field).
std::optional<std::vector<std::vector<std::string_view>>> OutputLines(std::string_view text);

}  // namespace brenlow3::fuzz
