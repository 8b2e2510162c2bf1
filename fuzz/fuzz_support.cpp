/*
 * Gives fuzz runs one temporary folder per process to exchange files in, and splits board text
 * into lines and comma-separated fields. The folder is made by the first call that needs its path,
 * and later calls reuse it. The two parsers differ on purpose: input may end lines in several
 * ways, while output is rejected unless each line ends in CR LF. The fields they return are views
 * into the caller's text, which must outlive them.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace brenlow3::fuzz {

namespace {

std::filesystem::path MakeScratchFolder() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
    // afterwards holds the real path.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brenlow3-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("brenlow3 fuzz: cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

// Never destroyed, so that the removal at exit can still use it.
const std::filesystem::path& Folder() {
    static const std::filesystem::path* const folder = [] {
        const auto* made = new std::filesystem::path(MakeScratchFolder());
        std::atexit([] {
            // With an error code, a failed removal is ignored instead of throwing out of an exit
            // handler, which would terminate the process.
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return made;
    }();
    return *folder;
}

std::vector<std::string_view> SplitAtCommas(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        // After a trailing comma start equals the line's size, where substr still gives an empty
        // view: "a," yields "a" and "".
        start = comma + 1;
    }
}

}  // namespace

const std::filesystem::path& ScratchFolder() { return Folder(); }

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = (ScratchFolder() / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // An empty file skips fwrite, so data may then be null. fclose is checked too, since buffered
    // bytes may fail to be written only there.
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
        std::fclose(file) != 0) {
        std::perror(("brenlow3 fuzz: cannot write " + path).c_str());
        std::abort();
    }
    return path;
}

std::string WriteScratchFile(const std::string& name, std::string_view text) {
    return WriteScratchFile(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::optional<std::string> ReadIfExists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // An empty file that opens gives "", not nullopt.
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ScratchNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting lets callers compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

void Finding(const std::string& what) {
    std::fprintf(stderr, "\n==== brenlow3 fuzz finding ====\n%s\n", what.c_str());
    std::fflush(stderr);
    // abort runs no atexit handlers, so the scratch folder stays on disk after a finding.
    std::abort();
}

std::size_t FileLayout::Columns() const {
    std::size_t columns = 2;
    for (const auto& line : lines) {
        columns = std::max(columns, line.size());
    }
    return columns;
}

std::size_t FileLayout::Unknowns() const {
    std::size_t count = 0;
    for (const auto& line : lines) {
        count += static_cast<std::size_t>(std::count(line.begin(), line.end(), "?"));
    }
    return count;
}

FileLayout LayoutOf(std::string_view data) {
    FileLayout layout;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = start;
        while (end < data.size() && data[end] != '\r' && data[end] != '\n') {
            ++end;
        }
        const std::string_view line = data.substr(start, end - start);
        layout.lines.push_back(line.empty() ? std::vector<std::string_view>{}
                                            : SplitAtCommas(line));
        if (end == data.size()) {
            break;
        }
        // compare clips at the end of data, so a final lone CR counts as one character.
        // "a,b\r\n\nc" moves start from 0 to 5 to 6, giving lines of 2, 0 and 1 fields.
        start = end + (data.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return layout;
}

std::optional<std::vector<std::vector<std::string_view>>> OutputLines(std::string_view text) {
    std::vector<std::vector<std::string_view>> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view line = text.substr(start, end - start);
        // The search above stops only at CR LF pairs, so a lone CR or LF, as in "a\nb\r\n", is
        // caught here.
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            return std::nullopt;
        }
        lines.push_back(SplitAtCommas(line));
        start = end + 2;
    }
    return lines;
}

}  // namespace brenlow3::fuzz
