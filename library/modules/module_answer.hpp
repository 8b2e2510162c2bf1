// What the modules' C entries share: the texts they hand over (copies the
// caller frees with the module's free entry), and the answer of a
// computation with its failure turned into "error" and the failure's text,
// so that no exception crosses the boundary.
#pragma once

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace brenlow3::modules {

// A copy of `text` from malloc, for the free entry; null when memory ran out.
inline char* CopyText(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Runs `compute`, which gives the answer's text, and hands that text over in
// `*text`. A failure gives "error", then on the next line its text
// (`outOfMemory` when memory ran out). Returns 0, or nonzero when no text
// could be made at all.
template <typename Compute>
int Answer(char** text, const char* outOfMemory, Compute compute) {
    std::string answer;
    try {
        answer = compute();
    } catch (const std::bad_alloc&) {
        answer = std::string("error\n") + outOfMemory + "\n";
    } catch (const std::exception& e) {
        answer = std::string("error\n") + e.what() + "\n";
    } catch (...) {
        answer = "error\nan unknown failure\n";
    }
    *text = CopyText(answer);
    return *text ? 0 : 1;
}

}  // namespace brenlow3::modules
