// The records of one chunk of a batch packed into one byte string: the form
// in which a worker of the cluster sends them back. Dask sends a bytes object
// as it is, where a list of dicts is taken apart and made again on the way
// (for probabilities about a hundred [row, column] lists a board); the
// process that gathers the chunks reads the bytes back only where a record is
// needed: into the table or the JSON lines without any Python object, into
// dicts only when a Python caller asks for the rows.
//
// The form: a tag byte (solve runs or probabilities), the record count, then
// each record field after field; numbers are little-endian, texts and cell
// lists are preceded by their length. Reading bytes that are not such a
// chunk (cut short, another kind, trailing bytes) is a std::invalid_argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "probability_batch.hpp"
#include "run_record.hpp"

namespace brenlow3_python {

std::string PackRecords(const std::vector<brenlow3_cli::RunRecord>& records);
std::string PackRecords(const std::vector<brenlow3_cli::ProbabilityRecord>& records);

// Appends the records packed in `bytes` to `out`.
void UnpackRecords(std::string_view bytes, std::vector<brenlow3_cli::RunRecord>& out);
void UnpackRecords(std::string_view bytes, std::vector<brenlow3_cli::ProbabilityRecord>& out);

}  // namespace brenlow3_python
