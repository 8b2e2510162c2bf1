/*
 * Gives tests temporary files to work on and turns library objects into plain strings and vectors
 * that can be compared whole. Text rows become a Board through BoardOf and come back through
 * RowsOf, while a Board's numbered cells pass into a Queue that EntriesOf reads back. The helpers
 * keep no shared state; a ScratchDir owns its folder, so paths taken from it are good only while
 * that object lives.
 */
#include "support/test_support.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace brenlow3::testing {

ScratchDir::ScratchDir() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("brenlow3-test-" + std::to_string(entropy()));
        // create_directory gives false when the folder already exists, so a name clash draws a new
        // number and two tests never share a folder. Other failures throw and end the loop.
        if (std::filesystem::create_directory(path_)) {
            break;
        }
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing, which in a destructor would
    // end the program.
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::Write(const std::string& name, const std::string& content) const {
    const auto path = path_ / name;
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path.string();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened gives an empty string, just like an empty file; use Exists
    // where the difference matters.
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

std::filesystem::path DataDir() { return BRENLOW3_TEST_DATA; }

namespace {

std::vector<std::string> SplitAtCommas(const std::string& row) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = row.find(',', start);
        // With no comma left, npos as the length takes the rest of the row. "1,?,,M" gives "1",
        // "?", "" and "M"; an empty row gives one empty field.
        fields.push_back(row.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// Works by exclusion: "0" and any text other than these four count as numbered.
bool IsNumbered(const std::string& t) { return !(t == "N" || t.empty() || t == "?" || t == "M"); }

}  // namespace

Board BoardOf(const std::vector<std::string>& rows) {
    std::vector<std::vector<std::string>> cells;
    std::size_t width = 1;
    for (const std::string& row : rows) {
        cells.push_back(SplitAtCommas(row));
        width = std::max(width, cells.back().size());
    }
    Board board;
    // Size takes the last indices, not the counts: 2 rows of 3 cells pass 1 and 2.
    board.Size(static_cast<std::int32_t>(cells.size()) - 1, static_cast<std::int32_t>(width) - 1);
    for (std::size_t y = 0; y < cells.size(); ++y) {
        for (std::size_t x = 0; x < cells[y].size(); ++x) {
            board.Value(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x), cells[y][x]);
        }
    }
    return board;
}

std::vector<std::string> RowsOf(const Board& board) {
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y <= board.SizeOfY(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x <= board.SizeOfX(); ++x) {
            if (x > 0) {
                row += ',';
            }
            row += board.Value(y, x);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> TextsOf(const std::shared_ptr<MessageList>& list) {
    std::vector<std::string> texts;
    if (list) {
        // List items are numbered from 1 to Count() inclusive.
        for (std::int32_t i = 1; i <= list->Count(); ++i) {
            texts.push_back(list->Item(i));
        }
    }
    return texts;
}

Queue QueueOfNumbered(const Board& board) {
    Queue queue;
    for (std::int32_t y = 0; y <= board.SizeOfY(); ++y) {
        for (std::int32_t x = 0; x <= board.SizeOfX(); ++x) {
            if (IsNumbered(board.Value(y, x))) {
                queue.LoadQ(y, x);
            }
        }
    }
    return queue;
}

std::vector<BoardCoord> EntriesOf(const Queue& queue) {
    const auto coords = queue.Export();
    // The first and last coordinates are dropped below, which needs at least two; exactly two give
    // an empty result.
    if (!coords || coords->size() < 2) {
        return {};
    }
    return std::vector<BoardCoord>(coords->begin() + 1, coords->end() - 1);
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string CountsCsv(const Grid<std::int64_t>& counts) {
    std::string text;
    for (std::int32_t y = 0; y < counts.Rows(); ++y) {
        for (std::int32_t x = 0; x < counts.Columns(); ++x) {
            if (x > 0) {
                text += ',';
            }
            text += std::to_string(counts.At(y, x));
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace brenlow3::testing
