// An expected failure in one line of a test:
//
//     const CaughtError e = ExpectError(ErrorKind::Overflow, "\"40000\"", [&] { Pass(queue, board); });
//     EXPECT_EQ(2, e.row);
//
// The statement must throw a brenlow3::Error of the given kind whose text
// holds the fragment; anything else (no failure, another kind, another
// exception, a text without the fragment) fails the test at the caller's
// line. What was caught is handed back for the checks of its place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "brenlow3/errors.hpp"

namespace brenlow3::testing {

// What ExpectError caught: the error's text and place (its file, and the
// cell's row and column from one; empty and 0 where it names none).
struct CaughtError {
    bool caught = false;  // false: no brenlow3::Error of the kind was thrown
    std::string text;
    std::string file;
    std::int32_t row = 0;
    std::int32_t column = 0;
};

template <typename Statement>
CaughtError ExpectError(ErrorKind kind, std::string_view fragment, Statement&& statement,
                        std::source_location where = std::source_location::current()) {
    CaughtError result;
    auto fail = [&](const std::string& what) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << what;
    };
    try {
        std::forward<Statement>(statement)();
        fail("no failure, expected an error of kind " + std::string(Error(kind, "").KindName()) + " holding \"" +
             std::string(fragment) + "\"");
        return result;
    } catch (const Error& error) {
        if (error.Kind() != kind) {
            fail(std::string("an error of kind ") + error.KindName() + ", expected " + Error(kind, "").KindName() +
                 ": " + error.what());
            return result;
        }
        result.caught = true;
        result.text = error.what();
        result.file = error.File();
        result.row = error.Row();
        result.column = error.Column();
    } catch (const std::exception& other) {
        fail(std::string("another exception: ") + other.what());
        return result;
    }
    if (result.text.find(fragment) == std::string::npos) {
        fail("the text \"" + result.text + "\" does not hold \"" + std::string(fragment) + "\"");
    }
    return result;
}

}  // namespace brenlow3::testing
