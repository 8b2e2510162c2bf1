// Queue: the key set of LoadQ, the order kept by MoveQ and RemoveQ, FindQ
// positions, Size, Export with placeholder and end mark, and Import.
#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::EntriesOf;

// Value of the end mark. AccessQ gives it too when there is no entry to return, so an expected
// head can be written as this constant for an empty queue.
constexpr BoardCoord kNone{-1, -1};

enum class OpKind { Load, Move, Remove };

// One step of a scripted case, kept as data so that a table row can list a whole sequence and
// Apply can replay it on a new queue.
struct Op {
    OpKind kind;
    std::int32_t y;
    std::int32_t x;
};

// Changes the queue in place and catches nothing, so an error thrown by a step ends the test that
// replays it.
void Apply(Queue& q, const Op& op) {
    switch (op.kind) {
    case OpKind::Load:
        q.LoadQ(op.y, op.x);
        break;
    case OpKind::Move:
        q.MoveQ(op.y, op.x);
        break;
    case OpKind::Remove:
        q.RemoveQ(op.y, op.x);
        break;
    }
}

// The three makers let a table row read like the calls it stands for. Arguments go row first, then
// column, as in BoardCoord: Load(0, 1) is expected to appear as {0, 1}.
Op Load(std::int32_t y, std::int32_t x) { return {OpKind::Load, y, x}; }
Op Move(std::int32_t y, std::int32_t x) { return {OpKind::Move, y, x}; }
Op Remove(std::int32_t y, std::int32_t x) { return {OpKind::Remove, y, x}; }

// The expected entries leave out the placeholder and the end mark; the test adds those itself when
// it checks Size and Export.
struct OrderCase {
    const char* name;
    std::vector<Op> ops;
    std::vector<BoardCoord> entries;  // head first
};

// googletest finds this by argument-dependent lookup and prints the case name; without it a
// failure would show the parameter as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class QueueOrder : public ::testing::TestWithParam<OrderCase> {};

// Replays the steps on a new queue and compares one expected list with what EntriesOf, AccessQ,
// Size and Export each report, so the four views must agree.
TEST_P(QueueOrder, EntriesHeadAndSizeFollowTheOperations) {
    Queue q;
    for (const Op& op : GetParam().ops) {
        Apply(q, op);
    }
    const auto& entries = GetParam().entries;
    EXPECT_EQ(entries, EntriesOf(q));
    // Calling front() on an empty vector is undefined, so an empty expectation is mapped to the
    // end mark first.
    EXPECT_EQ(entries.empty() ? kNone : entries.front(), q.AccessQ());
    // Size counts the placeholder but not the end mark: three entries give 4, and an emptied queue
    // gives 1.
    EXPECT_EQ(static_cast<std::int32_t>(entries.size()) + 1, q.Size());
    // Placeholder first, end mark last, whatever happened in between.
    const auto coords = q.Export();
    // Fatal checks here, because the lines below dereference the optional and read both ends of
    // its vector.
    ASSERT_TRUE(coords.has_value());
    ASSERT_EQ(entries.size() + 2, coords->size());
    EXPECT_EQ((BoardCoord{0, 0}), coords->front());
    EXPECT_EQ(kNone, coords->back());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueueOrder,
    ::testing::Values(
        OrderCase{"LoadAppendsInOrder", {Load(0, 1), Load(1, 0), Load(1, 2)}, {{0, 1}, {1, 0}, {1, 2}}},
        OrderCase{"SecondLoadOfAKeyIsIgnored", {Load(2, 5), Load(3, 1), Load(2, 5)}, {{2, 5}, {3, 1}}},
        // The key stays after the entry has left the queue.
        OrderCase{"LoadAfterRemoveIsIgnored", {Load(2, 5), Remove(2, 5), Load(2, 5)}, {}},
        // "1:23" and "12:3" are different keys.
        OrderCase{"KeysKeepRowAndColumnApart", {Load(1, 23), Load(12, 3), Load(0, 0)},
                  {{1, 23}, {12, 3}, {0, 0}}},
        OrderCase{"MoveOfTheHeadRotates", {Load(0, 1), Load(1, 0), Load(1, 2), Move(0, 1)},
                  {{1, 0}, {1, 2}, {0, 1}}},
        OrderCase{"MoveFromTheMiddle", {Load(0, 1), Load(1, 0), Load(1, 2), Move(1, 0)},
                  {{0, 1}, {1, 2}, {1, 0}}},
        OrderCase{"MoveOfTheTailKeepsOrder", {Load(0, 1), Load(1, 0), Move(1, 0)}, {{0, 1}, {1, 0}}},
        OrderCase{"MoveOfAnUnqueuedCoordAppends", {Load(0, 1), Move(7, 7)}, {{0, 1}, {7, 7}}},
        // MoveQ adds no key, so LoadQ may still enter the coordinate later.
        OrderCase{"MoveAddsNoKey", {Load(0, 1), Move(7, 7), Remove(7, 7), Load(7, 7)}, {{0, 1}, {7, 7}}},
        OrderCase{"RemoveFromTheMiddleKeepsOrder",
                  {Load(0, 0), Load(0, 1), Load(0, 2), Load(0, 3), Remove(0, 1)},
                  {{0, 0}, {0, 2}, {0, 3}}},
        OrderCase{"RemoveOfTheHead", {Load(4, 4), Load(5, 5), Remove(4, 4)}, {{5, 5}}},
        OrderCase{"RemoveOfTheOnlyEntryEmptiesTheQueue", {Load(2, 5), Remove(2, 5)}, {}},
        // (0, 0) is the placeholder's value, but the placeholder is never an entry.
        OrderCase{"RemoveOfPlaceholderValueChangesNothing", {Load(3, 4), Load(5, 6), Remove(0, 0)},
                  {{3, 4}, {5, 6}}},
        OrderCase{"RemoveOfEndMarkValueChangesNothing", {Load(3, 4), Remove(-1, -1)}, {{3, 4}}},
        OrderCase{"RealEntryZeroZeroIsRemovable", {Load(0, 0), Load(0, 1), Remove(0, 0)}, {{0, 1}}},
        OrderCase{"RemoveOfUnqueuedCoordChangesNothing", {Load(3, 4), Remove(4, 3)}, {{3, 4}}}),
    [](const auto& info) { return info.param.name; });

TEST(Queue, FirstLoadGivesPlaceholderEntryAndEndMark) {
    Queue q;
    q.LoadQ(2, 5);
    EXPECT_EQ(2, q.Size());
    EXPECT_EQ((BoardCoord{2, 5}), q.AccessQ());
    EXPECT_EQ((std::vector<BoardCoord>{{0, 0}, {2, 5}, {-1, -1}}), q.Export());
    EXPECT_TRUE(q.Initialised());
}

// Positions start at 1 because index 0 of the array belongs to the placeholder.
TEST(Queue, FindGivesOneBasedPositionsOfEntriesOnly) {
    Queue q;
    q.LoadQ(0, 3);
    q.LoadQ(2, 1);
    q.LoadQ(0, 0);
    EXPECT_EQ(1, q.FindQ(0, 3));
    EXPECT_EQ(2, q.FindQ(2, 1));
    // The entry (0, 0) has the same value as the placeholder, yet must be found at its own place,
    // 3, and not at 0.
    EXPECT_EQ(3, q.FindQ(0, 0));
    EXPECT_EQ(-1, q.FindQ(3, 0));
    // The end mark is in the array, but a search for its value has to miss.
    EXPECT_EQ(-1, q.FindQ(-1, -1));
    q.RemoveQ(0, 3);
    // Removing the head moves the rest down by one: (2, 1) goes from 2 to 1 and (0, 0) from 3 to
    // 2.
    EXPECT_EQ(1, q.FindQ(2, 1));
    EXPECT_EQ(2, q.FindQ(0, 0));
    EXPECT_EQ(-1, q.FindQ(0, 3));
}

// An emptied queue keeps its array, unlike one that was never loaded: Export still has a value,
// holding just the two marks.
TEST(Queue, EmptiedQueueExportsPlaceholderAndEndMark) {
    Queue q;
    q.LoadQ(1, 1);
    q.RemoveQ(1, 1);
    EXPECT_EQ(kNone, q.AccessQ());
    EXPECT_EQ(1, q.Size());
    EXPECT_EQ((std::vector<BoardCoord>{{0, 0}, {-1, -1}}), q.Export());
}

TEST(Queue, QueueWithoutArrayIsEmptyAndStaysSoThroughImport) {
    Queue never;
    EXPECT_EQ(kNone, never.AccessQ());
    EXPECT_FALSE(never.Export().has_value());
    EXPECT_FALSE(never.Initialised());

    Queue copy;
    copy.LoadQ(3, 3);
    // The import has to drop the loaded (3, 3) as well, leaving no array. Initialised nevertheless
    // stays true, so it does not tell whether an array exists.
    copy.Import(never);
    EXPECT_EQ(kNone, copy.AccessQ());
    EXPECT_FALSE(copy.Export().has_value());
    EXPECT_TRUE(copy.Initialised());
}

TEST(Queue, ImportCopiesTheWholeArrayAndSharesNothing) {
    Queue source;
    source.LoadQ(0, 1);
    source.LoadQ(1, 0);
    source.LoadQ(1, 2);
    // Rotates the source to (1, 0), (1, 2), (0, 1), so a copy made in the order of loading would
    // not match.
    source.MoveQ(0, 1);

    Queue copy;
    copy.LoadQ(9, 9);
    copy.Import(source);
    EXPECT_EQ(source.Export(), copy.Export());
    EXPECT_EQ((BoardCoord{1, 0}), copy.AccessQ());

    // Each side is changed in turn while the other is checked. The copy becomes (1, 2), (0, 1) and
    // then (0, 1), (1, 2); the source must still show its three entries.
    copy.RemoveQ(1, 0);
    copy.MoveQ(1, 2);
    EXPECT_EQ((std::vector<BoardCoord>{{1, 0}, {1, 2}, {0, 1}}), EntriesOf(source));
    source.RemoveQ(0, 1);
    EXPECT_EQ((std::vector<BoardCoord>{{0, 1}, {1, 2}}), EntriesOf(copy));
}

// A queue moved from is as a new one: no array (AccessQ gives the end mark,
// the operations that need an array fail), and LoadQ starts it afresh.
TEST(Queue, MovedFromQueueIsANewQueue) {
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "move assignment" : "move construction");
        Queue source;
        source.LoadQ(0, 1);
        source.LoadQ(1, 0);
        Queue target;
        target.LoadQ(5, 5);
        if (assign) {
            target = std::move(source);
        } else {
            // The constructed queue is passed on to target, so both branches end with the entries
            // in the same variable and share the checks below.
            Queue moved(std::move(source));
            target = std::move(moved);
        }
        EXPECT_EQ((std::vector<BoardCoord>{{0, 1}, {1, 0}}), EntriesOf(target));

        // NOLINTBEGIN(bugprone-use-after-move): the state after a move is the point.
        EXPECT_FALSE(source.Initialised());
        EXPECT_EQ((BoardCoord{-1, -1}), source.AccessQ());
        EXPECT_FALSE(source.Export().has_value());
        EXPECT_THROW(source.MoveQ(0, 1), SubscriptError);
        EXPECT_THROW(source.RemoveQ(0, 1), SubscriptError);
        // The casts to void discard the results on purpose; only the exception matters.
        EXPECT_THROW(static_cast<void>(source.FindQ(0, 1)), SubscriptError);
        EXPECT_THROW(static_cast<void>(source.Size()), SubscriptError);
        // The key set went with the array: (0, 1) can be loaded again.
        source.LoadQ(0, 1);
        EXPECT_EQ((std::vector<BoardCoord>{{0, 1}}), EntriesOf(source));
        // NOLINTEND(bugprone-use-after-move)
    }
}

}  // namespace
}  // namespace brenlow3
