// The component layer seen as a client that has only the public header sees
// it: objects created by class identifier, used through their interfaces and
// released, with the results of the C++ classes they wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "brenlow3/brenlow3.hpp"
#include "brenlow3/component.hpp"
#include "search_options.hpp"

namespace c = brenlow3::component;
namespace fs = std::filesystem;

namespace {

// Tests the library's binary interface from the client's side: objects are requested by class and
// interface identifier, driven through interface pointers, and answer with a status while values
// come back through pointers. Small helpers turn this into C++ values, so that the tests can
// compare them directly. Many expected values are not written down but come from running the C++
// classes on the same board within the test. Several checks ask whether the library could be
// unloaded, which needs every object in the process to be released, so a reference leaked by one
// test can make a later one fail.
template <class T>
c::Ref<T> Create(const char* classId, const char* interfaceId) {
    c::Ref<T> object;
    // The pointer travels as void, so the compiler cannot check that T is the interface the
    // identifier names; each caller has to pair them correctly. The new object arrives with one
    // reference, which the Ref takes over and later releases.
    const c::Status status = Brenlow3CreateObject(classId, interfaceId, object.put_void());
    // A failure is recorded but does not stop the caller, who then gets an empty Ref. Tests that
    // want to stop before using it assert on the result themselves.
    EXPECT_EQ(status, c::kOk) << classId << " " << interfaceId;
    return object;
}

c::Ref<c::_Solver> NewSolver() {
    return Create<c::_Solver>(c::kSolverClassId, c::kSolverInterfaceId);
}
c::Ref<c::_Board> NewBoard() { return Create<c::_Board>(c::kBoardClassId, c::kBoardInterfaceId); }
c::Ref<c::_Queue> NewQueue() { return Create<c::_Queue>(c::kQueueClassId, c::kQueueInterfaceId); }

// Any status other than kOk counts as still in use. Tests that need the precise answer compare the
// entry point's status with kFalse instead.
bool CanUnloadNow() { return Brenlow3CanUnloadNow() == c::kOk; }

// A folder of its own for one test, removed with the object. Its path is built from the run's
// random seed and the name of the current test, so a Scratch can only be made while a test is
// running. The suite's name is not part of the path: tests that may run at the same time need
// different names even across suites.
class Scratch {
public:
    Scratch() {
        path_ = fs::temp_directory_path() /
                ("brenlow3-component-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name. Tests that count the
        // folder's entries or expect a file to be absent depend on starting from an empty folder.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Scratch() { fs::remove_all(path_); }
    // Only builds the path and creates nothing, so it also serves for files that must be missing.
    // An empty name gives the folder itself.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::string Write(const std::string& name, const std::string& content) const {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before its path is handed out. Binary mode keeps "\r\n" and NUL
        // bytes as given.
        std::ofstream(File(name), std::ios::binary) << content;
        return File(name);
    }

private:
    fs::path path_;
};

// Messages are numbered from 1, so the valid indices are 1 to Count. A failed read is recorded as
// a test failure, and whatever text there is gets returned.
std::string Text(c::_MessageList* list, std::int32_t index) {
    std::string text;
    EXPECT_EQ(c::TextOf(text, [&](char* b, std::int32_t n,
                                  std::int32_t* l) { return list->Item(index, b, n, l); }),
              c::kOk);
    return text;
}

// The row comes first and the column second, as in the interface: after Size(2, 3) the last cell
// is (2, 3).
std::string Cell(c::_Board* board, std::int32_t y, std::int32_t x) {
    std::string text;
    EXPECT_EQ(c::TextOf(text, [&](char* b, std::int32_t n,
                                  std::int32_t* l) { return board->GetValue(y, x, b, n, l); }),
              c::kOk);
    return text;
}

// Gives -1 for a board without a list and 0 for a list that is empty, so the two cases stay
// distinct in a comparison.
std::int32_t MessageCount(c::_Board* board) {
    c::Ref<c::_MessageList> list;
    EXPECT_EQ(board->GetMessages(list.put()), c::kOk);
    std::int32_t count = -1;
    // Having no list is not an error: GetMessages answers kOk and leaves the reference empty, so
    // the status alone does not permit the call on the list.
    if (list) {
        EXPECT_EQ(list->Count(&count), c::kOk);
    }
    return count;
}

}  // namespace

// ---------------------------------------------------------------- creation

TEST(ComponentCreation, EachClassGivesItsInterfaceAndNoOther) {
    struct Class {
        const char* classId;
        const char* interfaceId;
    };
    const Class classes[] = {
        {c::kSolverClassId, c::kSolverInterfaceId},
        {c::kBoardClassId, c::kBoardInterfaceId},
        {c::kQueueClassId, c::kQueueInterfaceId},
        {c::kAnalysisClassId, c::kAnalysisInterfaceId},
        {c::kOutputWriterClassId, c::kOutputWriterInterfaceId},
    };
    // The message list's interface is in this array but belongs to no class above, so every object
    // must refuse it.
    const char* interfaces[] = {c::kSolverInterfaceId,         c::kBoardInterfaceId,
                                c::kQueueInterfaceId,          c::kMessageListInterfaceId,
                                c::kAnalysisInterfaceId,       c::kOutputWriterInterfaceId};
    for (const Class& cls : classes) {
        SCOPED_TRACE(cls.classId);
        auto object = Create<c::_Object>(cls.classId, c::kObjectInterfaceId);
        ASSERT_TRUE(object);
        for (const char* interfaceId : interfaces) {
            void* asked = &asked;  // any non-null value: a refusal must clear it
            const c::Status status = object->QueryInterface(interfaceId, &asked);
            // Compares the pointers and not the texts. That works because both tables use the same
            // constants; an identifier spelled out as a literal in either table would not match.
            if (interfaceId == cls.interfaceId) {
                EXPECT_EQ(status, c::kOk);
                // The interface must start at the same address as the base object. The cast on the
                // next line depends on it, since it turns the void pointer straight into an
                // _Object.
                EXPECT_EQ(asked, static_cast<void*>(object.get()));
                // A successful query adds a reference. Without this release the object would
                // outlive the test, and the later checks that the library can be unloaded would
                // fail.
                static_cast<c::_Object*>(asked)->Release();
            } else {
                EXPECT_EQ(status, c::kNoInterface) << interfaceId;
                EXPECT_EQ(asked, nullptr);
            }
        }
    }
}

TEST(ComponentCreation, IdentifiersReadInAnyCaseWithOrWithoutBraces) {
    const char* spellings[] = {
        "{ce2cccc5-d20d-482e-aa1b-ece2cacabb38}",
        "CE2CCCC5-D20D-482E-AA1B-ECE2CACABB38",
        "ce2cccc5-D20D-482e-AA1B-ece2cacabb38",
    };
    // The three spellings are one identifier: lower case in braces, upper case without braces, and
    // mixed case. The interface identifier is given in lower case without braces, so both
    // parameters are covered.
    for (const char* spelling : spellings) {
        c::Ref<c::_Solver> solver;
        EXPECT_EQ(Brenlow3CreateObject(spelling, "0e631dbb-4738-48f2-8441-678e7723aad3",
                                       solver.put_void()),
                  c::kOk)
            << spelling;
        EXPECT_TRUE(solver);
    }
}

TEST(ComponentCreation, RefusesUnknownAndMalformedIdentifiers) {
    struct Case {
        const char* classId;
        const char* interfaceId;
        c::Status expected;
    };
    // The status tells three kinds of refusal apart. A well-formed identifier that names no class
    // gives kClassNotAvailable, and one that the class does not offer as an interface gives
    // kNoInterface. Text that is no identifier gives kInvalidArgument: a plain name, a last group
    // of 11 digits, a hyphen moved to the end so that the total length is still right, the letter
    // G among the digits, an empty text or a null.
    const Case cases[] = {
        {"{00000000-0000-0000-0000-000000000000}", c::kSolverInterfaceId, c::kClassNotAvailable},
        {c::kSolverInterfaceId, c::kSolverInterfaceId,
         c::kClassNotAvailable},  // an interface is no class
        {c::kSolverClassId, c::kBoardInterfaceId, c::kNoInterface},
        {c::kBoardClassId, c::kMessageListInterfaceId, c::kNoInterface},
        {c::kQueueClassId, "{00000000-0000-0000-0000-000000000000}", c::kNoInterface},
        {"Brenlow3.Solver", c::kSolverInterfaceId, c::kInvalidArgument},
        {"{CE2CCCC5-D20D-482E-AA1B-ECE2CACABB3}", c::kSolverInterfaceId, c::kInvalidArgument},
        {"{CE2CCCC5D20D-482E-AA1B-ECE2CACABB38-}", c::kSolverInterfaceId, c::kInvalidArgument},
        {"{CE2CCCC5-D20D-482E-AA1B-ECE2CACABB3G}", c::kSolverInterfaceId, c::kInvalidArgument},
        {c::kSolverClassId, "", c::kInvalidArgument},
        {nullptr, c::kSolverInterfaceId, c::kInvalidArgument},
        {c::kSolverClassId, nullptr, c::kInvalidArgument},
    };
    for (const Case& test : cases) {
        // The null cases need their own text here, because building a std::string from a null
        // pointer is undefined.
        SCOPED_TRACE(std::string(test.classId ? test.classId : "(null)") + " / " +
                     (test.interfaceId ? test.interfaceId : "(null)"));
        void* object = &object;
        EXPECT_EQ(Brenlow3CreateObject(test.classId, test.interfaceId, &object), test.expected);
        EXPECT_EQ(object, nullptr);
    }
    // A missing place for the result has a status of its own, unlike a null identifier, which
    // counts as an invalid argument.
    EXPECT_EQ(Brenlow3CreateObject(c::kSolverClassId, c::kSolverInterfaceId, nullptr),
              c::kNullPointer);
    EXPECT_TRUE(CanUnloadNow()) << "a refused creation left an object alive";
}

// ---------------------------------------------------------------- lifetime

TEST(ComponentLifetime, UnloadEntryAnswersFromTheObjectsAlive) {
    Scratch scratch;
    const std::string board = scratch.Write("board.csv", "1,?\r\n?,M\r\n");
    // The test measures a count shared by the whole process, so it can only say something if no
    // object is left over when it starts.
    ASSERT_TRUE(CanUnloadNow());

    auto solver = NewSolver();
    EXPECT_EQ(Brenlow3CanUnloadNow(), c::kFalse);
    ASSERT_EQ(solver->SolveBoard(board.c_str(), scratch.File("out.csv").c_str(),
                                 scratch.File("prob.csv").c_str(), c::kFalse16),
              c::kOk);

    // A list handed out keeps the library in use after its solver is gone.
    c::Ref<c::_MessageList> messages;
    ASSERT_EQ(solver->GetMessages(messages.put()), c::kOk);
    ASSERT_TRUE(messages);
    // AddRef and Release answer with the new count. Going from 1 to 2 and back shows that the
    // handed-out list is not counted as a reference to the solver, so the reset below really ends
    // the solver.
    EXPECT_EQ(solver->AddRef(), 2u);
    EXPECT_EQ(solver->Release(), 1u);
    solver.reset();
    EXPECT_EQ(Brenlow3CanUnloadNow(), c::kFalse);
    std::int32_t count = -1;
    EXPECT_EQ(messages->Count(&count), c::kOk);
    // After a run without complaints the list exists and is empty, whereas a solver that has not
    // run yet hands out no list at all.
    EXPECT_EQ(count, 0);
    messages.reset();
    EXPECT_TRUE(CanUnloadNow());

    {
        // The two objects live only in this block; leaving it releases both, which the check after
        // it needs.
        auto board = NewBoard();
        auto queue = NewQueue();
        EXPECT_EQ(Brenlow3CanUnloadNow(), c::kFalse);
    }
    EXPECT_TRUE(CanUnloadNow());
}

// ---------------------------------------------------------------- solver

// Every statistic of a run through the interface equals what the C++ class
// gives for the same board, in both modes.
TEST(ComponentSolver, StatisticsAreThoseOfTheSolverClass) {
    Scratch scratch;
    std::vector<std::string> boards;
    for (const auto& entry : fs::directory_iterator(BRENLOW3_EXAMPLES))
        boards.push_back(entry.path().string());
    boards.push_back(scratch.Write("contradicted.csv", "1,M\r\nM,?\r\n"));
    // Guards against an examples folder that is nearly empty, where the loop would pass without
    // having compared much. One of the five boards is the contradicted one added above, so the
    // folder has to supply at least four.
    ASSERT_GE(boards.size(), 5u);

    for (const std::string& board : boards) {
        for (const bool validate : {false, true}) {
            SCOPED_TRACE(board + (validate ? " validated" : ""));
            // The reference run writes files with the prefix "e-", so neither run overwrites the
            // other's output and the solved boards can be compared at the end.
            brenlow3::Solver expected;
            expected.SolveBoard(board, scratch.File("e-board.csv"), scratch.File("e-prob.csv"),
                                brenlow3::testing::SearchOptions(validate));

            auto solver = NewSolver();
            ASSERT_EQ(solver->SolveBoard(board.c_str(), scratch.File("board.csv").c_str(),
                                         scratch.File("prob.csv").c_str(), c::ToBool16(validate)),
                      c::kOk);
            std::int32_t i[10] = {};
            double d[4] = {};
            ASSERT_EQ(solver->GetCCounter(&i[0]), c::kOk);
            ASSERT_EQ(solver->GetKPCounter(&i[1]), c::kOk);
            // The run time is read for its status only. It differs from run to run, so i[2] has no
            // comparison below.
            ASSERT_EQ(solver->GetRunTime(&i[2]), c::kOk);
            ASSERT_EQ(solver->GetKPCycles(&i[3]), c::kOk);
            ASSERT_EQ(solver->GetTotNumCount(&i[4]), c::kOk);
            ASSERT_EQ(solver->GetTotMineCount(&i[5]), c::kOk);
            ASSERT_EQ(solver->GetTotQCount(&i[6]), c::kOk);
            ASSERT_EQ(solver->GetKPCombosValidated(&i[7]), c::kOk);
            ASSERT_EQ(solver->GetKpCombosFailed(&i[8]), c::kOk);
            ASSERT_EQ(solver->GetMaxNPCombos(&d[0]), c::kOk);
            ASSERT_EQ(solver->GetMaxPCombos(&d[1]), c::kOk);
            ASSERT_EQ(solver->GetMyMaxCombos(&d[2]), c::kOk);
            ASSERT_EQ(solver->GetComboPercent(&d[3]), c::kOk);
            EXPECT_EQ(i[0], expected.CCounter());
            EXPECT_EQ(i[1], expected.KPCounter());
            EXPECT_EQ(i[3], expected.KPCycles());
            EXPECT_EQ(i[4], expected.TotNumCount());
            EXPECT_EQ(i[5], expected.TotMineCount());
            EXPECT_EQ(i[6], expected.TotQCount());
            EXPECT_EQ(i[7], expected.KPCombosValidated());
            EXPECT_EQ(i[8], expected.KpCombosFailed());
            // The floating-point values are compared exactly and without a tolerance: both runs
            // are expected to do the same calculation on the same board, so even a difference in
            // the last bit is a real one.
            EXPECT_EQ(d[0], expected.MaxNPCombos());
            EXPECT_EQ(d[1], expected.MaxPCombos());
            EXPECT_EQ(d[2], expected.MyMaxCombos());
            EXPECT_EQ(d[3], expected.ComboPercent());

            c::Ref<c::_MessageList> messages;
            ASSERT_EQ(solver->GetMessages(messages.put()), c::kOk);
            ASSERT_TRUE(messages);
            std::int32_t count = -1;
            ASSERT_EQ(messages->Count(&count), c::kOk);
            // Stops on a mismatch, because the loop below uses this count to index both lists and
            // would otherwise ask one of them for a message it does not have.
            ASSERT_EQ(count, expected.Messages()->Count());
            for (std::int32_t k = 1; k <= count; ++k)
                EXPECT_EQ(Text(messages.get(), k), expected.Messages()->Item(k));

            // Binary streams make this a comparison byte for byte, line ends included.
            std::ifstream ours(scratch.File("board.csv"), std::ios::binary);
            std::ifstream theirs(scratch.File("e-board.csv"), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ours), {}),
                      std::string(std::istreambuf_iterator<char>(theirs), {}));
        }
    }
}

TEST(ComponentSolver, NewSolverHasNoMessagesAndZeroStatistics) {
    auto solver = NewSolver();
    c::Ref<c::_MessageList> messages;
    EXPECT_EQ(solver->GetMessages(messages.put()), c::kOk);
    EXPECT_FALSE(messages);
    std::int32_t value = -1;
    EXPECT_EQ(solver->GetCCounter(&value), c::kOk);
    EXPECT_EQ(value, 0);
    // Starts from a value that is neither kTrue16 nor kFalse16, so a getter that answers kOk
    // without writing anything is noticed.
    c::Bool16 flag = 7;
    EXPECT_EQ(solver->GetKillFlag(&flag), c::kOk);
    EXPECT_EQ(flag, c::kFalse16);
    EXPECT_EQ(c::ErrorTextOf(solver.get()), "");
}

// A failing run gives a status of its kind and keeps the library's text; no
// exception leaves the library, and the object stays usable.
TEST(ComponentSolver, FailuresBecomeStatusesWithTheirText) {
    Scratch scratch;
    struct Case {
        std::string board;
        c::Status expected;
        std::string inText;
    };
    const Case cases[] = {
        {scratch.File("missing.csv"), c::kFileError, "missing.csv"},
        {scratch.Write("empty.csv", ""), c::kFileError, "empty.csv"},
        {scratch.Write("overflow.csv", "40000,?\r\n?,?\r\n"), c::kOverflowError, "40000"},
        {scratch.Write("conversion.csv", "?,?,?\r\n?,3x,?\r\n?,?,?\r\n"), c::kConversionError,
         "3x"},
    };
    const std::string good = scratch.Write("good.csv", "1,?\r\n?,M\r\n");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.board);
        auto solver = NewSolver();
        EXPECT_EQ(solver->SolveBoard(test.board.c_str(), scratch.File("b.csv").c_str(),
                                     scratch.File("p.csv").c_str(), c::kFalse16),
                  test.expected);
        // The expected text comes from the C++ class run on the same input path. The output names
        // differ between the two runs, so the texts can only be equal if they do not mention the
        // outputs. Should the class not throw, the text stays empty and the comparison below
        // fails.
        std::string expectedText;
        try {
            brenlow3::Solver reference;
            reference.SolveBoard(test.board, scratch.File("rb.csv"), scratch.File("rp.csv"), brenlow3::SolveOptions());
        } catch (const brenlow3::Error& error) {
            expectedText = error.what();
        }
        const std::string text = c::ErrorTextOf(solver.get());
        EXPECT_EQ(text, expectedText);
        EXPECT_NE(text.find(test.inText), std::string::npos) << text;

        // Uses the solver that has just failed, on purpose: a failed run must not leave anything
        // behind that blocks the next one.
        EXPECT_EQ(solver->SolveBoard(good.c_str(), scratch.File("b.csv").c_str(),
                                     scratch.File("p.csv").c_str(), c::kFalse16),
                  c::kOk);
    }
}

TEST(ComponentSolver, BooleansCrossAsSixteenBitValues) {
    Scratch scratch;
    const std::string board = scratch.Write("contradicted.csv", "1,M\r\nM,?\r\n");
    auto solver = NewSolver();
    // Pointers to member functions let one loop test all three flags, as their setters and getters
    // have the same shape.
    struct Flag {
        c::Status (c::_Solver::*set)(c::Bool16);
        c::Status (c::_Solver::*get)(c::Bool16*);
    };
    const Flag flags[] = {
        {&c::_Solver::SetKillFlag, &c::_Solver::GetKillFlag},
        {&c::_Solver::SetPFlag, &c::_Solver::GetPFlag},
        {&c::_Solver::SetKillOnFirstError, &c::_Solver::GetKillOnFirstError},
    };
    for (const Flag& flag : flags) {
        // Each pair is the value written and the value read back: any nonzero value returns as -1,
        // and 0 stays 0. The value 0x100 matters because its low byte is zero, so a conversion
        // that passed through eight bits would turn it into false.
        for (const auto& [written, read] :
             {std::pair<c::Bool16, c::Bool16>{1, -1}, {-1, -1}, {0x100, -1}, {0, 0}}) {
            c::Bool16 value = 5;
            EXPECT_EQ((solver.get()->*flag.set)(written), c::kOk);
            EXPECT_EQ((solver.get()->*flag.get)(&value), c::kOk);
            EXPECT_EQ(value, read) << written;
        }
    }
    // Any nonzero flag selects validation mode, which leaves no messages.
    for (const auto& [validate, expectMessages] :
         {std::pair<c::Bool16, bool>{0, true}, {1, false}, {-1, false}}) {
        ASSERT_EQ(solver->SolveBoard(board.c_str(), scratch.File("b.csv").c_str(),
                                     scratch.File("p.csv").c_str(), validate),
                  c::kOk);
        c::Ref<c::_MessageList> messages;
        ASSERT_EQ(solver->GetMessages(messages.put()), c::kOk);
        std::int32_t count = -1;
        ASSERT_EQ(messages->Count(&count), c::kOk);
        // The contradicted board produces messages in a normal run. In validation mode the list is
        // still handed out, since Count is called on it, but it must be empty.
        EXPECT_EQ(count > 0, expectMessages) << validate;
    }
}

TEST(ComponentSolver, NullArgumentsAreRefused) {
    auto solver = NewSolver();
    // The output names are relative and there is no scratch folder here, so the null path has to
    // be refused before the run gets as far as writing.
    EXPECT_EQ(solver->SolveBoard(nullptr, "b.csv", "p.csv", 0), c::kNullPointer);
    EXPECT_EQ(solver->GetCCounter(nullptr), c::kNullPointer);
    EXPECT_EQ(solver->GetMessages(nullptr), c::kNullPointer);
    // Refusing a null pointer also leaves a text on the object, just as a failed run does.
    EXPECT_FALSE(c::ErrorTextOf(solver.get()).empty());
}

// ---------------------------------------------------------------- board

TEST(ComponentBoard, CellsAndSizesThroughBuffers) {
    auto board = NewBoard();
    std::int32_t value = 0;
    // A board that was never sized has no bounds to report; it answers with a subscript error and
    // not with a size of 0.
    EXPECT_EQ(board->SizeOfX(&value), c::kSubscriptError);  // never sized
    ASSERT_EQ(board->Size(2, 3), c::kOk);
    ASSERT_EQ(board->SizeOfY(&value), c::kOk);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(board->SizeOfX(&value), c::kOk);
    EXPECT_EQ(value, 3);

    // Any byte, a NUL among them, and a text longer than a first buffer.
    const std::string texts[] = {"", "M", std::string("a\0b", 3), std::string(300, '7')};
    for (const std::string& text : texts) {
        // Writes to the last cell, which shows that the sizes given to Size are themselves valid
        // indices. The length is passed along with the bytes, so the NUL inside "a\0b" does not
        // cut the text short.
        ASSERT_EQ(board->SetValue(2, 3, text.data(), static_cast<std::int32_t>(text.size())),
                  c::kOk);
        EXPECT_EQ(Cell(board.get(), 2, 3), text);
    }
    char small[4] = {'x', 'x', 'x', 'x'};
    std::int32_t length = 0;
    // With room for 3 of the 300 bytes, the call still answers kOk, copies "777" and reports the
    // full length of 300. From that a caller knows how much room to provide. The fourth byte keeps
    // its "x", so nothing, not even a terminator, is written beyond the capacity.
    ASSERT_EQ(board->GetValue(2, 3, small, 3, &length), c::kOk);
    EXPECT_EQ(length, 300);
    EXPECT_EQ(std::string(small, 4), "777x");

    // Each pair breaks one bound by a single step and keeps the other coordinate at 0: row 3 of 2,
    // column 4 of 3, and -1 for either. The null buffer with capacity 0 must not hide the
    // subscript error.
    for (const auto& [y, x] : {std::pair{3, 0}, {0, 4}, {-1, 0}, {0, -1}}) {
        EXPECT_EQ(board->GetValue(y, x, nullptr, 0, &length), c::kSubscriptError) << y << "," << x;
        EXPECT_FALSE(c::ErrorTextOf(board.get()).empty());
    }
    // A null text is refused because its length is 2, and a real text because its length is
    // negative; the two mistakes have different statuses.
    EXPECT_EQ(board->SetValue(0, 0, nullptr, 2), c::kNullPointer);
    EXPECT_EQ(board->SetValue(0, 0, "ab", -1), c::kInvalidArgument);
}

TEST(ComponentBoard, MessagesAreSharedByReference) {
    auto board = NewBoard();
    ASSERT_EQ(board->Size(1, 1), c::kOk);
    ASSERT_EQ(board->WriteMessage("first", 5), c::kOk);
    ASSERT_EQ(board->WriteMessage("second", 6), c::kOk);

    c::Ref<c::_MessageList> list;
    ASSERT_EQ(board->GetMessages(list.put()), c::kOk);
    std::string key;
    ASSERT_EQ(c::TextOf(key, [&](char* b, std::int32_t n,
                                 std::int32_t* l) { return list->Key(2, b, n, l); }),
              c::kOk);
    // WriteMessage is not given a key. The board numbers its messages itself, so the second one is
    // found under "2".
    EXPECT_EQ(key, "2");
    EXPECT_EQ(Text(list.get(), 1), "first");
    std::int32_t length = 0;
    // One past the end of a list of two, which pins the upper bound of the index.
    EXPECT_EQ(list->Item(3, nullptr, 0, &length), c::kSubscriptError);

    // Appending through the list lands on the board, and a board given the
    // list shares it.
    ASSERT_EQ(list->Add("x", 1, "third", 5), c::kOk);
    EXPECT_EQ(MessageCount(board.get()), 3);
    auto other = NewBoard();
    ASSERT_EQ(other->SetMessages(list.get()), c::kOk);
    // Writes through the second board and then counts on the first. The step from 3 to 4 shows
    // that both hold one list and not two equal ones.
    ASSERT_EQ(other->WriteMessage("fourth", 6), c::kOk);
    EXPECT_EQ(MessageCount(board.get()), 4);

    // A null detaches the board from the list and is allowed here, unlike the null pointers
    // refused elsewhere. Afterwards GetMessages answers kOk with no list.
    ASSERT_EQ(other->SetMessages(nullptr), c::kOk);
    c::Ref<c::_MessageList> none;
    EXPECT_EQ(other->GetMessages(none.put()), c::kOk);
    EXPECT_FALSE(none);
}

TEST(ComponentBoard, ImportMakesAnIndependentCopy) {
    auto source = NewBoard();
    ASSERT_EQ(source->Size(1, 2), c::kOk);
    ASSERT_EQ(source->SetValue(1, 2, "3", 1), c::kOk);
    // Written as 1 and read back from the copy as kTrue16: the flag is normalised on the way, as
    // the solver's flags are.
    ASSERT_EQ(source->SetFailFlag(1), c::kOk);
    ASSERT_EQ(source->WriteMessage("m", 1), c::kOk);

    auto copy = NewBoard();
    ASSERT_EQ(copy->Import(source.get()), c::kOk);
    EXPECT_EQ(Cell(copy.get(), 1, 2), "3");
    c::Bool16 flag = 0;
    ASSERT_EQ(copy->GetFailFlag(&flag), c::kOk);
    EXPECT_EQ(flag, c::kTrue16);
    ASSERT_EQ(copy->GetSized(&flag), c::kOk);
    EXPECT_EQ(flag, c::kTrue16);
    EXPECT_EQ(MessageCount(copy.get()), 1);

    // The copy is changed only after the import. Cell and messages of the source must stay as they
    // were, in contrast to SetMessages, where the list is shared.
    ASSERT_EQ(copy->SetValue(1, 2, "M", 1), c::kOk);
    ASSERT_EQ(copy->WriteMessage("n", 1), c::kOk);
    EXPECT_EQ(Cell(source.get(), 1, 2), "3");
    EXPECT_EQ(MessageCount(source.get()), 1);
    EXPECT_EQ(copy->Import(nullptr), c::kNullPointer);
}

// ---------------------------------------------------------------- queue

namespace {

// A queue of somebody else's: the library cannot import from it.
class ForeignQueue final : public c::_Queue {
public:
    // Refuses every interface, its own included, so the object cannot be identified by asking it
    // for one.
    c::Status QueryInterface(const char*, void** object) override {
        *object = nullptr;
        return c::kNoInterface;
    }
    // The count is a constant because the test keeps this object on the stack. A Release that
    // deleted it would free memory that was never allocated.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    c::Status ErrorText(char*, std::int32_t, std::int32_t* length) override {
        *length = 0;
        return c::kOk;
    }
    c::Status LoadQ(std::int32_t, std::int32_t) override { return c::kOk; }
    c::Status MoveQ(std::int32_t, std::int32_t) override { return c::kOk; }
    c::Status AccessQ(c::Coord* head) override {
        *head = {-1, -1};
        return c::kOk;
    }
    c::Status RemoveQ(std::int32_t, std::int32_t) override { return c::kOk; }
    c::Status FindQ(std::int32_t, std::int32_t, std::int32_t* position) override {
        *position = -1;
        return c::kOk;
    }
    c::Status Size(std::int32_t* value) override {
        *value = 1;
        return c::kOk;
    }
    c::Status Export(c::Coord*, std::int32_t, std::int32_t* length) override {
        *length = -1;
        return c::kOk;
    }
    c::Status Import(c::_Queue*) override { return c::kNotImplemented; }
};

// Reads the array in two calls, first for the length and then for the elements. A negative length
// means that there is no array, which is returned as the single pair (-2, -2) so that it cannot be
// confused with an array that has no elements.
std::vector<std::pair<int, int>> Exported(c::_Queue* queue) {
    std::int32_t length = 0;
    EXPECT_EQ(queue->Export(nullptr, 0, &length), c::kOk);
    // Has to come before the vector is made: cast to std::size_t, a negative length would become
    // an enormous size.
    if (length < 0) return {{-2, -2}};  // no array
    std::vector<c::Coord> coords(static_cast<std::size_t>(length));
    EXPECT_EQ(queue->Export(coords.data(), length, &length), c::kOk);
    std::vector<std::pair<int, int>> pairs;
    for (const c::Coord& coord : coords) pairs.emplace_back(coord.Y, coord.X);
    return pairs;
}

}  // namespace

TEST(ComponentQueue, OperationsAreThoseOfTheQueueClass) {
    auto queue = NewQueue();
    c::Coord head{};
    ASSERT_EQ(queue->AccessQ(&head), c::kOk);
    EXPECT_EQ(head.Y, -1);
    EXPECT_EQ(head.X, -1);
    EXPECT_EQ(Exported(queue.get()), (std::vector<std::pair<int, int>>{{-2, -2}}));

    // Loads (0,1) twice, at the start and at the end. After the MoveQ below, (0,1) is in the array
    // once, behind (1,0) and (1,2), and (1,0) has become the head.
    for (const auto& [y, x] : {std::pair{0, 1}, {1, 0}, {1, 2}, {0, 1}})
        ASSERT_EQ(queue->LoadQ(y, x), c::kOk);
    ASSERT_EQ(queue->MoveQ(0, 1), c::kOk);
    ASSERT_EQ(queue->AccessQ(&head), c::kOk);
    EXPECT_EQ(head.Y, 1);
    EXPECT_EQ(head.X, 0);
    EXPECT_EQ(Exported(queue.get()),
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 2}, {0, 1}, {-1, -1}}));
    std::int32_t value = 0;
    // FindQ and Size both count in indices of the exported array. That array is (0,0), (1,0),
    // (1,2), (0,1), (-1,-1), so (0,1) is found at 3, and Size gives 4, the last index, although
    // there are five elements. The head is at index 1.
    ASSERT_EQ(queue->FindQ(0, 1, &value), c::kOk);
    EXPECT_EQ(value, 3);
    ASSERT_EQ(queue->Size(&value), c::kOk);
    EXPECT_EQ(value, 4);

    auto copy = NewQueue();
    ASSERT_EQ(copy->Import(queue.get()), c::kOk);
    // Removing the head from the copy closes the gap in its array, while the source keeps all five
    // elements: Import copies the queue and does not share it.
    ASSERT_EQ(copy->RemoveQ(1, 0), c::kOk);
    EXPECT_EQ(Exported(copy.get()),
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {0, 1}, {-1, -1}}));
    EXPECT_EQ(Exported(queue.get()).size(), 5u);

    ForeignQueue foreign;
    EXPECT_EQ(copy->Import(&foreign), c::kInvalidArgument);
    EXPECT_FALSE(c::ErrorTextOf(copy.get()).empty());
    // The refused import must leave the old content alone, so the copy still has the four elements
    // it had after the removal.
    EXPECT_EQ(Exported(copy.get()).size(), 4u);
}

// ---------------------------------------------------------------- analysis

namespace {

c::Ref<c::_Analysis> NewAnalysis() {
    return Create<c::_Analysis>(c::kAnalysisClassId, c::kAnalysisInterfaceId);
}

// Reads one of the analysis's arrays by the array convention: the length
// first, then the elements.
template <class T, class Read>
std::vector<T> ArrayOf(Read&& read) {
    std::int64_t length = -1;
    EXPECT_EQ(read(nullptr, 0, &length), c::kOk);
    // A failed first call can leave the length at -1. Limiting it to 0 gives an empty vector here,
    // where the plain cast would ask for an enormous one.
    std::vector<T> values(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
    std::int64_t again = -1;
    // For an empty array this call may pass a null buffer with capacity 0, and the library has to
    // accept that with kOk.
    EXPECT_EQ(read(values.data(), static_cast<std::int64_t>(values.size()), &again), c::kOk);
    EXPECT_EQ(again, length);
    return values;
}

// An analysis copied into plain values, which stay valid after the next run or after the object is
// gone. The sizes start at -1, so a getter that writes nothing is not mistaken for an empty board.
struct AnalysisRead {
    std::int32_t rows = -1;
    std::int32_t columns = -1;
    std::vector<std::uint8_t> marks;
    std::vector<std::int64_t> counts;
    std::vector<std::tuple<int, int, int>> keyPoints;
    std::string solved;
    c::RunStatistics statistics;
    std::vector<std::string> messages;
};

// Also used after failed and cancelled runs. Each getter is therefore required to answer kOk at
// that point as well, with an empty array where the run left no result.
AnalysisRead ReadAnalysis(c::_Analysis* analysis) {
    AnalysisRead read;
    EXPECT_EQ(analysis->SizeOfY(&read.rows), c::kOk);
    EXPECT_EQ(analysis->SizeOfX(&read.columns), c::kOk);
    read.marks = ArrayOf<std::uint8_t>(
        [&](std::uint8_t* b, std::int64_t n, std::int64_t* l) { return analysis->Marks(b, n, l); });
    read.counts = ArrayOf<std::int64_t>(
        [&](std::int64_t* b, std::int64_t n, std::int64_t* l) { return analysis->Counts(b, n, l); });
    for (const c::KeyPointCell& key : ArrayOf<c::KeyPointCell>(
             [&](c::KeyPointCell* b, std::int64_t n, std::int64_t* l) {
                 return analysis->KeyPoints(b, n, l);
             })) {
        // Tuples compare with ==, and they can be built from the interface's key points as well as
        // from those of the C++ class, which name their fields differently.
        read.keyPoints.emplace_back(key.Y, key.X, key.Count);
    }
    const std::vector<char> solved = ArrayOf<char>(
        [&](char* b, std::int64_t n, std::int64_t* l) { return analysis->SolvedBoard(b, n, l); });
    read.solved.assign(solved.begin(), solved.end());
    EXPECT_EQ(analysis->GetStatistics(&read.statistics), c::kOk);
    c::Ref<c::_MessageList> list;
    EXPECT_EQ(analysis->GetMessages(list.put()), c::kOk);
    // Without a list the messages stay empty, so here a missing list and an empty one look the
    // same.
    if (list) {
        std::int32_t count = 0;
        EXPECT_EQ(list->Count(&count), c::kOk);
        for (std::int32_t i = 1; i <= count; ++i) read.messages.push_back(Text(list.get(), i));
    }
    return read;
}

}  // namespace

// Every part of the result is what brenlow3::Solve gives for the same board:
// marks (deduced, guessed, contradicted), counts, key points of the last
// listing, the solved board, the statistics and the messages.
TEST(ComponentAnalysis, ResultsAreThoseOfTheInMemorySolve) {
    const std::string boards[] = {
        "?,1,?\r\n",                      // a guess, and a cell deduced after it
        "1,?\r\nM,?\r\n",                 // deduced only
        "1,M,?,?,?\r\n?,M,?,1,?\r\n",     // a contradiction; the last listing keeps a key point
        "?,?,?,?\r\n?,2,?,?\r\n?,?,1,?\r\n",  // several cycles
    };
    for (const std::string& text : boards) {
        for (const bool validate : {false, true}) {
            SCOPED_TRACE(text + (validate ? " validate" : ""));
            brenlow3::SolveOptions options;
            options.Validate = validate;
            const brenlow3::SolveResult expected =
                brenlow3::Solve(brenlow3::Board::FromCsv(text), options);
            auto analysis = NewAnalysis();
            ASSERT_EQ(analysis->Solve(text.data(), std::int64_t(text.size()), c::ToBool16(validate),
                                      "board"),
                      c::kOk)
                << c::ErrorTextOf(analysis.get());
            const AnalysisRead read = ReadAnalysis(analysis.get());
            EXPECT_EQ(read.rows, expected.Marks.Rows());
            EXPECT_EQ(read.columns, expected.Marks.Columns());
            std::vector<std::uint8_t> marks;
            // The codes that cross the interface must be the numeric values of the C++
            // enumeration, so reordering that enumeration would break clients and this check.
            for (const brenlow3::CellMark mark : expected.Marks.Values())
                marks.push_back(static_cast<std::uint8_t>(mark));
            EXPECT_EQ(read.marks, marks);
            EXPECT_EQ(read.counts, expected.Counts.Values());
            std::vector<std::tuple<int, int, int>> keys;
            for (const brenlow3::KeyPoint& key : expected.KeyPoints)
                keys.emplace_back(key.Row, key.Column, key.Count);
            EXPECT_EQ(read.keyPoints, keys);
            EXPECT_EQ(read.solved, expected.SolvedBoard.ToCsv());
            EXPECT_EQ(read.statistics.CCounter, expected.Stats.CCounter);
            EXPECT_EQ(read.statistics.KPCounter, expected.Stats.KPCounter);
            EXPECT_EQ(read.statistics.KPCycles, expected.Stats.KPCycles);
            EXPECT_EQ(read.statistics.MaxNPCombos, expected.Stats.MaxNPCombos);
            EXPECT_EQ(read.statistics.MaxPCombos, expected.Stats.MaxPCombos);
            EXPECT_EQ(read.statistics.MyMaxCombos, expected.Stats.MyMaxCombos);
            EXPECT_EQ(read.statistics.ComboPercent, expected.Stats.ComboPercent);
            EXPECT_EQ(read.statistics.TotNumCount, expected.Stats.TotNumCount);
            EXPECT_EQ(read.statistics.TotMineCount, expected.Stats.TotMineCount);
            EXPECT_EQ(read.statistics.TotQCount, expected.Stats.TotQCount);
            EXPECT_EQ(read.statistics.KPCombosValidated, expected.Stats.KPCombosValidated);
            EXPECT_EQ(read.statistics.KpCombosFailed, expected.Stats.KpCombosFailed);
            std::vector<std::string> messages;
            for (const auto& message : expected.Messages) messages.push_back(message.Text);
            EXPECT_EQ(read.messages, messages);
        }
    }
    // Every analysis and every list read from it has gone out of scope by now, so anything still
    // alive is a leaked reference.
    EXPECT_TRUE(CanUnloadNow());
}

// The marks' codes are those the header names: a guess and the cell
// deduced after it are guesses, a first-pass deduction is not.
TEST(ComponentAnalysis, MarkCodesTellDeducedFromGuessed) {
    auto analysis = NewAnalysis();
    const std::string guessed = "?,1,?\r\n";
    ASSERT_EQ(analysis->Solve(guessed.data(), std::int64_t(guessed.size()), c::kFalse16, nullptr),
              c::kOk);
    // The 1 touches both unknown cells and needs one mine, and nothing decides which. The first
    // cell is guessed safe, and the second then has to be the mine. It is deduced, but from a
    // guess, so it carries a guess mark too.
    EXPECT_EQ(ReadAnalysis(analysis.get()).marks,
              (std::vector<std::uint8_t>{c::kMarkGuessSafe, c::kMarkGiven, c::kMarkGuessMine}));
    const std::string deduced = "2,?\r\nM,N\r\n?,?\r\n";
    ASSERT_EQ(analysis->Solve(deduced.data(), std::int64_t(deduced.size()), c::kFalse16, nullptr),
              c::kOk);
    // The 2 touches the M, the N and the unknown cell to its right, so its second mine can only be
    // there: a plain deduction. The two cells of the last row touch no number and stay unknown.
    // The same object is reused, so these marks must replace those of the first run.
    EXPECT_EQ(ReadAnalysis(analysis.get()).marks,
              (std::vector<std::uint8_t>{c::kMarkGiven, c::kMarkMine, c::kMarkGiven, c::kMarkGiven,
                                         c::kMarkUnknown, c::kMarkUnknown}));
    const std::string contradicted = "2,M,M\r\n";
    ASSERT_EQ(analysis->Solve(contradicted.data(), std::int64_t(contradicted.size()), c::kFalse16,
                              nullptr),
              c::kOk);
    // The 2 has a single neighbour, which cannot hold two mines. The number and that neighbour are
    // both marked as the conflict, while the far M, which the 2 does not touch, stays a given
    // cell.
    EXPECT_EQ(ReadAnalysis(analysis.get()).marks,
              (std::vector<std::uint8_t>{c::kMarkConflict, c::kMarkConflict, c::kMarkGiven}));
}

// A failure is a status with the text Solve throws, naming the board. The
// reads then give what SolveBoard leaves for the same board as a file: its
// count file when it wrote one, the statistics as the failure left them;
// never marks, key points or a solved board. A later run succeeds again.
TEST(ComponentAnalysis, FailuresKeepWhatTheRunFoundBeforeThem) {
    Scratch scratch;
    struct Case {
        std::string board;
        c::Status expected;
        std::string inText;
    };
    const Case cases[] = {
        {"", c::kFileError, "game 7"},
        {"40000,?\r\n?,?\r\n", c::kOverflowError, "40000"},
        // Fails in the search: the counts of the first listing are there.
        {"?,?,?\r\n?,3x,?\r\n?,?,?\r\n", c::kConversionError, "3x"},
    };
    auto analysis = NewAnalysis();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.board);
        const std::string good = "?,1,?\r\n";
        // A successful run comes first in each round, so that the object holds marks, key points
        // and a solved board. If the failing run did not clear them, the checks for empty results
        // below would find them.
        ASSERT_EQ(analysis->Solve(good.data(), std::int64_t(good.size()), c::kFalse16, "game 7"),
                  c::kOk);
        EXPECT_EQ(analysis->Solve(test.board.data(), std::int64_t(test.board.size()), c::kFalse16,
                                  "game 7"),
                  test.expected);
        std::string expectedText;
        try {
            brenlow3::SolveOptions options;
            options.BoardName = "game 7";
            // Reading the board is inside the try block too, because the error may come from
            // FromCsv as well as from Solve. Both are given the name, so the text can mention it
            // whichever of them throws.
            static_cast<void>(brenlow3::Solve(brenlow3::Board::FromCsv(test.board, "game 7"), options));
        } catch (const brenlow3::Error& error) {
            expectedText = error.what();
        }
        const std::string text = c::ErrorTextOf(analysis.get());
        EXPECT_EQ(text, expectedText);
        EXPECT_NE(text.find(test.inText), std::string::npos) << text;
        EXPECT_NE(text.find("game 7"), std::string::npos) << text;

        // The same board as a file.
        brenlow3::Solver reference;
        const std::string counts = scratch.File("counts.csv");
        // Removes the count file of the previous case. Otherwise a run that fails before writing
        // one would be compared with stale counts.
        fs::remove(counts);
        // The exception is expected and its text has been checked already. What matters here is
        // what the failed run leaves behind: the statistics in the object and perhaps a count
        // file.
        try {
            reference.SolveBoard(scratch.Write("in.csv", test.board), scratch.File("solved.csv"),
                                 counts, brenlow3::SolveOptions());
        } catch (const brenlow3::Error&) {
        }
        std::string countsText;
        if (fs::exists(counts)) {
            std::ifstream in(counts, std::ios::binary);
            countsText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }

        const AnalysisRead read = ReadAnalysis(analysis.get());
        std::string readCounts;
        for (std::int32_t y = 0; y < read.rows; ++y) {
            for (std::int32_t x = 0; x < read.columns; ++x) {
                if (x > 0) readCounts += ',';
                // The counts are stored row by row: with 3 columns, the cell in row 1 and column 2
                // has index 1 * 3 + 2 = 5. Commas and "\r\n" rebuild the layout of the count file,
                // so the two texts can be compared as a whole. With no rows the text stays empty,
                // like that of a file that was not written.
                readCounts += std::to_string(read.counts[std::size_t(y * read.columns + x)]);
            }
            readCounts += "\r\n";
        }
        EXPECT_EQ(readCounts, countsText);
        EXPECT_EQ(read.counts.size(), std::size_t(read.rows) * std::size_t(read.columns));
        EXPECT_TRUE(read.marks.empty());
        EXPECT_TRUE(read.keyPoints.empty());
        EXPECT_TRUE(read.solved.empty());
        EXPECT_EQ(read.statistics.CCounter, reference.CCounter());
        EXPECT_EQ(read.statistics.KPCounter, reference.KPCounter());
        EXPECT_EQ(read.statistics.KPCycles, reference.KPCycles());
        EXPECT_EQ(read.statistics.TotNumCount, reference.TotNumCount());
        EXPECT_EQ(read.statistics.TotQCount, reference.TotQCount());
        EXPECT_EQ(read.statistics.MaxPCombos, reference.MaxPCombos());
        // The reference may have failed before it had a list, which counts as no messages.
        const std::size_t referenceMessages = reference.Messages() ? reference.Messages()->Count() : 0;
        EXPECT_EQ(read.messages.size(), referenceMessages);
    }
    std::int64_t length = 0;
    EXPECT_EQ(analysis->Solve(nullptr, 3, c::kFalse16, nullptr), c::kNullPointer);
    EXPECT_EQ(analysis->Solve("?", -1, c::kFalse16, nullptr), c::kInvalidArgument);
    // A null buffer is accepted only with capacity 0, when the caller is asking for the length.
    // With room for one element it is an error, and the next call shows that a null length pointer
    // is refused even when nothing is to be copied.
    EXPECT_EQ(analysis->Marks(nullptr, 1, &length), c::kNullPointer);
    EXPECT_EQ(analysis->Counts(nullptr, 0, nullptr), c::kNullPointer);
    EXPECT_EQ(analysis->GetStatistics(nullptr), c::kNullPointer);
}

// Cancel from another thread ends a run that would not end by itself.
TEST(ComponentAnalysis, CancelFromAnotherThreadEndsTheRun) {
    // Sixteen key points that share no cell, each a 2 among eight unknowns:
    // the validation search runs far longer than any test.
    std::string text;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            if (x > 0) text += ',';
            // The numbers stand in rows and columns 1, 4, 7 and 10, each in the middle of its own
            // block of 3 by 3 cells. Every 2 can choose its mines in 28 ways (2 out of 8), and as
            // the blocks are independent there are 28 to the power of 16 combinations, about 10 to
            // the power of 23.
            text += (y % 3 == 1 && x % 3 == 1) ? "2" : "?";
        }
        text += "\r\n";
    }
    auto analysis = NewAnalysis();
    std::atomic<bool> done{false};
    std::thread canceller([&] {
        // Cancels again and again, because a single call might arrive before Solve has started.
        // The test then does not depend on what such an early call does.
        while (!done.load()) {
            analysis->Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const c::Status status = analysis->Solve(text.data(), std::int64_t(text.size()), c::kTrue16, "endless");
    // The thread uses the analysis and the flag by reference, so it has to be stopped and joined
    // before either goes away. The status is checked only after that, as leaving the test with the
    // thread still joinable would end the process.
    done = true;
    canceller.join();
    EXPECT_EQ(status, c::kCancelledError);
    EXPECT_NE(c::ErrorTextOf(analysis.get()).find("cancelled"), std::string::npos);
    // A cancelled run counts as a failed one: no partial marks may be handed out.
    EXPECT_TRUE(ReadAnalysis(analysis.get()).marks.empty());
}

namespace {

c::Ref<c::_OutputWriter> NewWriter() {
    return Create<c::_OutputWriter>(c::kOutputWriterClassId, c::kOutputWriterInterfaceId);
}

// Passes both texts with their lengths, so the content may contain NUL bytes. The path's length is
// a 32-bit value and the content's a 64-bit one.
c::Status WriteThrough(c::_OutputWriter* writer, const std::string& path,
                       const std::string& content) {
    return writer->Write(path.data(), static_cast<std::int32_t>(path.size()), content.data(),
                         static_cast<std::int64_t>(content.size()));
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Keeps the permission bits with the set-user, set-group and sticky bits, and drops the file
    // type, so the result can be compared with a plain mode such as 0640. Since stat follows
    // links, the mode of a link is that of its target.
    return info.st_mode & 07777;
}

}  // namespace

// Through a link, a chain of them, over a file with another hard link: the
// content lands in the final target, whose mode, links and other names stay.
TEST(ComponentOutputWriter, WritesTheTargetOfLinksKeepingModeAndHardLinks) {
    Scratch scratch;
    const std::string target = scratch.Write("target.csv", "old\r\n");
    // A mode that a newly created file does not usually get, so a target replaced by a new file
    // would show.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_hard_link(target, scratch.File("other-name.csv"));
    // The links hold bare names, which are resolved from the folder of the link and not from the
    // working directory. The writer has to follow them in the same way to reach the target.
    fs::create_symlink("target.csv", scratch.File("link.csv"));
    fs::create_symlink("link.csv", scratch.File("link-of-link.csv"));
    auto writer = NewWriter();
    ASSERT_TRUE(writer);

    // The explicit length carries the NUL in the middle; without it the string would end after the
    // first 7 bytes. The literal has 12 characters of its own, so the 13th byte is its closing
    // NUL.
    const std::string content("1,?,M\r\n\0,2\r\n", 13);
    EXPECT_EQ(WriteThrough(writer.get(), scratch.File("link-of-link.csv"), content), c::kOk);
    EXPECT_EQ(Contents(target), content);
    // The second name shows the new content only if the existing file itself was written. Putting
    // a new file in its place would leave the old content here and lower the link count checked
    // below.
    EXPECT_EQ(Contents(scratch.File("other-name.csv")), content);
    EXPECT_TRUE(fs::is_symlink(scratch.File("link.csv")));
    EXPECT_TRUE(fs::is_symlink(scratch.File("link-of-link.csv")));
    EXPECT_EQ(fs::read_symlink(scratch.File("link-of-link.csv")), fs::path("link.csv"));
    EXPECT_EQ(ModeOf(target), mode_t{0640});
    EXPECT_EQ(fs::hard_link_count(target), 2u);
    EXPECT_EQ(c::ErrorTextOf(writer.get()), "");

    // A new file, and an empty content.
    EXPECT_EQ(WriteThrough(writer.get(), scratch.File("new.csv"), ""), c::kOk);
    EXPECT_TRUE(fs::is_regular_file(scratch.File("new.csv")));
    EXPECT_EQ(fs::file_size(scratch.File("new.csv")), 0u);
}

// A write that cannot happen is a FileError naming the file; the old file
// stays whole and nothing is left beside it.
TEST(ComponentOutputWriter, FailuresGiveTheStatusAndTheLibrarysText) {
    Scratch scratch;
    auto writer = NewWriter();
    ASSERT_TRUE(writer);
    const std::string missing = scratch.File("missing/out.csv");
    EXPECT_EQ(WriteThrough(writer.get(), missing, "x"), c::kFileError);
    const std::string text = c::ErrorTextOf(writer.get());
    EXPECT_NE(text.find(missing), std::string::npos) << text;
    EXPECT_NE(text.find("cannot write"), std::string::npos) << text;
    // The missing folder must not be created on the way to the error.
    EXPECT_FALSE(fs::exists(missing));

    // A folder is not an output; a link to one neither.
    fs::create_directory(scratch.File("folder"));
    fs::create_symlink("folder", scratch.File("to-folder"));
    EXPECT_EQ(WriteThrough(writer.get(), scratch.File("folder"), "x"), c::kFileError);
    EXPECT_EQ(WriteThrough(writer.get(), scratch.File("to-folder"), "x"), c::kFileError);
    EXPECT_TRUE(fs::is_directory(scratch.File("folder")));
    // A temporary file made inside the folder during the failed attempt would show up here.
    EXPECT_TRUE(fs::is_empty(scratch.File("folder")));

    // Unusable arguments are refused before anything is touched.
    const std::string kept = scratch.Write("kept.csv", "kept");
    // Up to the NUL this is the path of kept.csv, which exists. A writer that stopped reading
    // there would overwrite that file, and the check of its content below would fail.
    const std::string withNul = kept + std::string(1, '\0') + "x";
    struct Case {
        const char* path;
        std::int32_t pathLength;
        const char* content;
        std::int64_t contentLength;
        c::Status status;
    };
    // A path needs at least one byte, whereas a content of length 0 is allowed, as the previous
    // test shows. A null pointer with a positive length has its own status, both for the path and
    // for the content.
    const Case cases[] = {
        {kept.data(), 0, "x", 1, c::kInvalidArgument},
        {kept.data(), -1, "x", 1, c::kInvalidArgument},
        {nullptr, 4, "x", 1, c::kNullPointer},
        {withNul.data(), static_cast<std::int32_t>(withNul.size()), "x", 1, c::kInvalidArgument},
        {kept.data(), static_cast<std::int32_t>(kept.size()), "x", -1, c::kInvalidArgument},
        {kept.data(), static_cast<std::int32_t>(kept.size()), nullptr, 1, c::kNullPointer},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(writer->Write(one.path, one.pathLength, one.content, one.contentLength),
                  one.status)
            << one.pathLength << " " << one.contentLength;
        // Each refusal has to leave a text on the object.
        EXPECT_NE(c::ErrorTextOf(writer.get()), "");
    }
    EXPECT_EQ(Contents(kept), "kept");
    // The count covers the whole test, so a temporary file left beside the outputs by any of the
    // failed writes above would raise it.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.File("")), fs::directory_iterator()),
              3);  // folder, to-folder, kept.csv
}
