// Writing a board file line by line: the lines are gathered in memory and
// the whole file is handed to the one output writer (brenlow3/output_file.hpp)
// on Commit, so that nothing reaches the output before every line is there.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "brenlow3/output_file.hpp"

namespace brenlow3 {

class BoardFileWriter {
public:
    explicit BoardFileWriter(const std::string& path) : BoardFileWriter(OutputFile(path)) {}
    explicit BoardFileWriter(OutputFile target, std::stop_token cancel = {})
        : target_(std::move(target)), cancel_(std::move(cancel)) {}

    // Appends `line` followed by CR LF.
    void WriteLine(std::string_view line) {
        content_ += line;
        content_ += "\r\n";
    }
    // Writes every line gathered to the output (FileError when it cannot,
    // CancelledError on a cancel); the output is left as it was until then.
    void Commit() { target_.Write(content_, cancel_); }

private:
    OutputFile target_;
    std::stop_token cancel_;
    std::string content_;
};

}  // namespace brenlow3
