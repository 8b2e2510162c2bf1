// Helpers shared by the library tests: scratch folders, files, and a view of
// a Solver's statistics that can be compared as a whole.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "brenlow3/brenlow3.hpp"
#include "reference_internals.hpp"

namespace brenlow3::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Writes `content` byte for byte into `name` and gives its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
bool Exists(const std::filesystem::path& path);

// The folder of the test data.
std::filesystem::path DataDir();

// A sized board from rows of comma-separated cell texts, as a board file
// would give them ("1,?,,M"); shorter rows are padded with "".
Board BoardOf(const std::vector<std::string>& rows);
// The rows of a board, each as its cell texts joined by ",".
std::vector<std::string> RowsOf(const Board& board);
// The entries of a message list in order; empty for no list.
std::vector<std::string> TextsOf(const std::shared_ptr<MessageList>& list);
inline std::vector<std::string> MessagesOf(const Board& board) { return TextsOf(board.Messages()); }
// A queue holding every numbered cell of `board`, row by row, as a solve
// run loads it.
Queue QueueOfNumbered(const Board& board);
// The entries of a queue, head first (without placeholder and end mark).
std::vector<BoardCoord> EntriesOf(const Queue& queue);
// The combination counts in the bytes of a count file: the numbers joined by
// ",", every line ended by CR LF.
std::string CountsCsv(const Grid<std::int64_t>& counts);
// The names of the files in a folder, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

}  // namespace brenlow3::testing

namespace brenlow3 {

// Coordinates print as (Y, X) in test failures.
inline void PrintTo(const BoardCoord& c, std::ostream* os) { *os << "(" << c.Y << ", " << c.X << ")"; }



}  // namespace brenlow3
