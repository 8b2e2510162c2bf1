// Counting a part by a frontier sweep. The variables are taken one by one in
// an order that keeps few constraints open at a time; a state is what each
// open constraint still needs (4 bits each, in a 128-bit key). The forward
// pass records, for every step, which state leads to which with what value,
// and two sums per state: the placements of the variables so far, and the
// same with one cell of the newest variable a mine. The backward pass sums
// the completions of every state and, meeting the forward sums, gives each
// variable its mined count. The cost is linear in the number of variables and
// exponential only in the number of constraints open at once.
//
// The order comes from a greedy walk that keeps few constraints open; for the
// rare part where that walk passes many states, other walks and sweeps across
// the board are tried on the keys alone, and the cheapest is taken. A part
// that no order fits within the limits (kMaxOpenConstraints open at once,
// kMaxStatesAtOnce states at a step, kMaxStatesInAll in all) is refused with
// a TooWideError rather than swept for ever.
//
// The states of a step are numbered through a hash table, in the order they
// are met, so that no step needs a sort that a stop could not cut short.
//
// Every sum counts placements of some of the part's cells, so it lies below
// 2^cells: the sums live in flat arrays of fixed-width GMP limbs, as wide as
// that bound needs (one limb for parts of fewer than 64 cells), and never
// overflow.
#include "part_count.hpp"
#include "group_ways.hpp"
#include "step_arena.hpp"
#include "wide_words.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <queue>
#include <string>
#include <tuple>

namespace brenlow3::probability {
namespace {

// The 64-bit counts enter GMP through MpzOf (wide_words.hpp), whatever the
// width of GMP's unsigned long.
static_assert(sizeof(mp_limb_t) == sizeof(std::uint64_t), "a 64-bit count must fit one GMP limb");

__extension__ using Key = unsigned __int128;
constexpr int kSlotBits = 4;
static_assert(kMaxOpenConstraints * kSlotBits <= 128, "the open constraints must fit a key");
static_assert(kMaxStatesAtOnce < (std::int64_t{1} << 31), "state numbers must fit 32 bits");

// Placements of m mines in a group of `size` cells, and those of them that
// put a mine on one given cell.
std::uint64_t Ways(std::int32_t size, std::int32_t m) {
    return kGroupWays[static_cast<std::size_t>(size)][static_cast<std::size_t>(m)];
}
std::uint64_t MinedWays(std::int32_t size, std::int32_t m) {
    return m == 0 ? 0 : kGroupWays[static_cast<std::size_t>(size - 1)][static_cast<std::size_t>(m - 1)];
}

// ---- The sweep plan ---------------------------------------------------------

// What one step does to one of its variable's constraints.
struct Touch {
    std::uint8_t shift = 0;  // bit position of the constraint's slot
    bool opens = false;      // first variable of the constraint
    bool closes = false;     // last variable of the constraint
    std::int8_t residual = 0;
    std::int8_t restLo = 0;  // what the later variables can still take
    std::int8_t restHi = 0;
};

struct Step {
    std::int32_t var = 0;
    std::int32_t size = 0;
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    std::vector<Touch> touches;
};

struct Plan {
    std::vector<Step> steps;  // empty when too wide
    std::int32_t width = 0;   // most constraints open at once along the order
    bool tooWide = false;     // more open at once than a key holds
};

Plan MakePlan(const SubProblem& part, const std::vector<std::int32_t>& order) {
    const std::size_t n = part.vars.size();
    std::vector<std::int32_t> position(n);
    for (std::size_t i = 0; i < n; ++i) position[static_cast<std::size_t>(order[i])] = static_cast<std::int32_t>(i);

    struct ConPlan {
        std::int32_t first = 0;  // the places of its first and last variables in the order
        std::int32_t last = 0;
        std::int32_t slot = -1;
    };
    // The constraints that open and close at each place, in increasing
    // number: `opening[openingStart[i] ..]` for place i, the same for closing.
    std::vector<ConPlan> cons(part.cons.size());
    std::vector<std::int32_t> openingStart(n + 1, 0);
    std::vector<std::int32_t> closingStart(n + 1, 0);
    for (std::size_t c = 0; c < part.cons.size(); ++c) {
        ConPlan& con = cons[c];
        con.first = INT32_MAX;
        con.last = -1;
        for (const std::int32_t v : part.cons[c].vars) {
            const std::int32_t at = position[static_cast<std::size_t>(v)];
            con.first = std::min(con.first, at);
            con.last = std::max(con.last, at);
        }
        if (con.first != con.last) {
            ++openingStart[static_cast<std::size_t>(con.first) + 1];
            ++closingStart[static_cast<std::size_t>(con.last) + 1];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        openingStart[i + 1] += openingStart[i];
        closingStart[i + 1] += closingStart[i];
    }
    std::vector<std::int32_t> opening(static_cast<std::size_t>(openingStart[n]));
    std::vector<std::int32_t> closing(static_cast<std::size_t>(closingStart[n]));
    {
        std::vector<std::int32_t> openingNext(openingStart.begin(), openingStart.end() - 1);
        std::vector<std::int32_t> closingNext(closingStart.begin(), closingStart.end() - 1);
        for (std::size_t c = 0; c < part.cons.size(); ++c) {
            const ConPlan& con = cons[c];
            if (con.first == con.last) continue;
            opening[static_cast<std::size_t>(openingNext[static_cast<std::size_t>(con.first)]++)] = static_cast<std::int32_t>(c);
            closing[static_cast<std::size_t>(closingNext[static_cast<std::size_t>(con.last)]++)] = static_cast<std::int32_t>(c);
        }
    }
    auto placed = [](const std::vector<std::int32_t>& list, const std::vector<std::int32_t>& start, std::size_t i) {
        return std::pair(list.begin() + start[i], list.begin() + start[i + 1]);
    };

    Plan plan;
    std::vector<std::int32_t> freeSlots;
    std::int32_t slotsUsed = 0;
    std::int32_t open = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (auto [it, end] = placed(opening, openingStart, i); it != end; ++it) {
            ConPlan& con = cons[static_cast<std::size_t>(*it)];
            if (!freeSlots.empty()) {
                con.slot = freeSlots.back();
                freeSlots.pop_back();
            } else if (slotsUsed < kMaxOpenConstraints) {
                con.slot = slotsUsed++;
            } else {
                plan.tooWide = true;  // the width is still measured to the end
            }
            ++open;
        }
        plan.width = std::max(plan.width, open);
        for (auto [it, end] = placed(closing, closingStart, i); it != end; ++it) {
            if (cons[static_cast<std::size_t>(*it)].slot >= 0) freeSlots.push_back(cons[static_cast<std::size_t>(*it)].slot);
            --open;
        }
    }
    if (plan.tooWide) return plan;

    plan.steps.resize(n);

    for (std::size_t i = 0; i < n; ++i) {
        Step& step = plan.steps[i];
        step.var = order[i];
        const SubProblem::Var& var = part.vars[static_cast<std::size_t>(step.var)];
        step.size = var.size;
        step.lo = var.lo;
        step.hi = var.hi;
        step.touches.reserve(var.cons.size());
        for (const std::int32_t c : var.cons) {
            const ConPlan& con = cons[static_cast<std::size_t>(c)];
            Touch touch;
            touch.opens = con.first == static_cast<std::int32_t>(i);
            touch.closes = con.last == static_cast<std::int32_t>(i);
            touch.shift = static_cast<std::uint8_t>(con.slot < 0 ? 0 : con.slot * kSlotBits);
            touch.residual = static_cast<std::int8_t>(part.cons[static_cast<std::size_t>(c)].residual);
            std::int32_t restLo = 0;
            std::int32_t restHi = 0;
            for (const std::int32_t v : part.cons[static_cast<std::size_t>(c)].vars) {
                if (position[static_cast<std::size_t>(v)] > static_cast<std::int32_t>(i)) {
                    restLo += part.vars[static_cast<std::size_t>(v)].lo;
                    restHi += part.vars[static_cast<std::size_t>(v)].hi;
                }
            }
            touch.restLo = static_cast<std::int8_t>(restLo);
            touch.restHi = static_cast<std::int8_t>(restHi);
            step.touches.push_back(touch);
        }
    }
    return plan;
}

// The state after giving the step's variable m mines, from `key`; false when
// some constraint can no longer be met.
bool Advance(const Step& step, std::int32_t m, Key& key) {
    for (const Touch& touch : step.touches) {
        const std::int32_t current = touch.opens ? touch.residual : static_cast<std::int32_t>((key >> touch.shift) & 15U);
        const std::int32_t rest = current - m;
        if (rest < touch.restLo || rest > touch.restHi) return false;
        if (touch.opens && touch.closes) continue;  // a constraint on this variable alone
        key &= ~(Key{15} << touch.shift);
        if (!touch.closes) key |= Key{static_cast<unsigned>(rest)} << touch.shift;
    }
    return true;
}

// ---- Exact sums in flat limb arrays -----------------------------------------
//
// Every sum the sweep keeps counts placements of some of the part's cells, so
// it is below 2^cells: a number of `width` limbs, width = cells / 64 + 1, never
// overflows, and the sums can live side by side in one array per step with no
// allocation of their own.

std::size_t LimbsFor(std::int64_t cells) {
    return static_cast<std::size_t>(cells / GMP_NUMB_BITS) + 1;
}

// Significant limbs of a number of `n` limbs.
std::size_t Significant(const mp_limb_t* x, std::size_t n) {
    while (n > 0 && x[n - 1] == 0) --n;
    return n;
}

// dst (dn limbs) += src (sn limbs) * w; the sum fits dst.
void AddMulSmall(mp_limb_t* dst, std::size_t dn, const mp_limb_t* src, std::size_t sn, std::uint64_t w) {
    if (dn == 1) {
        dst[0] += src[0] * w;
        return;
    }
    const std::size_t n = Significant(src, sn);
    if (n == 0) return;
    const mp_limb_t carry = mpn_addmul_1(dst, src, static_cast<mp_size_t>(n), static_cast<mp_limb_t>(w));
    if (carry != 0) mpn_add_1(dst + n, dst + n, static_cast<mp_size_t>(dn - n), carry);
}

// dst (dn limbs) += x (xn limbs) * y (yn limbs); the sum fits dst. `scratch`
// holds at least xn + yn limbs.
void AddMulFull(mp_limb_t* dst, std::size_t dn, const mp_limb_t* x, std::size_t xn, const mp_limb_t* y,
                std::size_t yn, mp_limb_t* scratch) {
    if (dn == 1) {
        dst[0] += x[0] * y[0];
        return;
    }
    xn = Significant(x, xn);
    yn = Significant(y, yn);
    if (xn == 0 || yn == 0) return;
    if (xn >= yn) {
        mpn_mul(scratch, x, static_cast<mp_size_t>(xn), y, static_cast<mp_size_t>(yn));
    } else {
        mpn_mul(scratch, y, static_cast<mp_size_t>(yn), x, static_cast<mp_size_t>(xn));
    }
    const std::size_t pn = std::min(Significant(scratch, xn + yn), dn);
    if (pn > 0) mpn_add(dst, dst, static_cast<mp_size_t>(dn), scratch, static_cast<mp_size_t>(pn));
}

mpz_class ToMpz(const mp_limb_t* x, std::size_t n) {
    mpz_class z;
    n = Significant(x, n);
    if (n == 0) return z;
    mp_limb_t* out = mpz_limbs_write(z.get_mpz_t(), static_cast<mp_size_t>(n));
    std::copy(x, x + n, out);
    mpz_limbs_finish(z.get_mpz_t(), static_cast<mp_size_t>(n));
    return z;
}

// The sums of every state of one step: state s tallies mine counts
// off[s] .. off[s] + len[s] - 1 (len 0: nothing), each a number of `width`
// limbs from limbs[start[s] + k * width]. Its tables come from `memory`: the
// heap, charged to the count's guard, for the sums a pass works on, the
// sweep's arena for those it keeps for each step.
struct Sums {
    explicit Sums(TableMemory* memory) : off(memory), len(memory), start(memory), limbs(memory) {}

    std::size_t width = 1;
    TableVector<std::int32_t> off;
    TableVector<std::int32_t> len;
    TableVector<std::size_t> start;
    TableVector<mp_limb_t> limbs;

    struct Range {
        std::int32_t lo = INT_MAX;
        std::int32_t hi = INT_MIN;
        void Cover(std::int32_t a, std::int32_t b) {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
    };

    // Lays out `ranges.size()` states, all sums 0.
    void Allocate(const GuardedVector<Range>& ranges, std::size_t limbsEach, WorkGuard& guard) {
        width = limbsEach;
        const std::size_t n = ranges.size();
        AssignGuarded(off, n, 0, guard);
        AssignGuarded(len, n, 0, guard);
        AssignGuarded(start, n, std::size_t{0}, guard);
        std::size_t total = 0;
        for (std::size_t s = 0; s < n; ++s) {
            guard.Tick();
            if (ranges[s].lo > ranges[s].hi) continue;
            off[s] = ranges[s].lo;
            len[s] = ranges[s].hi - ranges[s].lo + 1;
            start[s] = total;
            total += static_cast<std::size_t>(len[s]) * width;
        }
        AssignGuarded(limbs, total, mp_limb_t{0}, guard);
    }
    // One state tallying `range` only.
    void AllocateOne(Range range, std::size_t limbsEach, WorkGuard& guard) {
        GuardedVector<Range> ranges(1, range, GuardedAllocator<Range>(guard));
        Allocate(ranges, limbsEach, guard);
    }
    mp_limb_t* At(std::size_t s, std::int32_t mines) {
        return limbs.data() + start[s] + static_cast<std::size_t>(mines - off[s]) * width;
    }
    const mp_limb_t* At(std::size_t s, std::int32_t mines) const {
        return limbs.data() + start[s] + static_cast<std::size_t>(mines - off[s]) * width;
    }
    void Release() noexcept {
        FreeMemory(off);
        FreeMemory(len);
        FreeMemory(start);
        FreeMemory(limbs);
    }
};

// dst state d += src state s * w, tallies shifted by `shift`.
void AddScaled(Sums& dst, std::size_t d, const Sums& src, std::size_t s, std::uint64_t w, std::int32_t shift) {
    if (w == 0) return;
    for (std::int32_t k = 0; k < src.len[s]; ++k) {
        const std::int32_t mines = src.off[s] + k;
        AddMulSmall(dst.At(d, mines + shift), dst.width, src.At(s, mines), src.width, w);
    }
}

// ---- The states of a step ----------------------------------------------------

// The distinct keys of one step, numbered in the order they are met: open
// addressing over a power-of-two table, at most half full, each slot holding
// its key so that a look-up touches one place in memory.
//
// One table serves every step of a sweep: a slot belongs to the current step
// only when it carries the step's stamp, so that starting a step costs
// nothing however large the table has grown, and its memory, once touched,
// is touched again rather than asked of the system anew.
class StateTable {
public:
    StateTable(WorkGuard& guard, std::size_t expected)
        : guard_(guard), keys_(GuardedAllocator<Key>(guard)), slots_(GuardedAllocator<Slot>(guard)) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected) capacity *= 2;
        AssignGuarded(slots_, capacity, Slot{}, guard);
    }

    // The number of `key`, a new one when it was not there.
    std::uint32_t Insert(Key key) {
        if (2 * (keys_.size() + 1) > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.stamp != stamp_) {
                slot = Slot{key, static_cast<std::uint32_t>(keys_.size()), stamp_};
                keys_.push_back(key);
                return slot.number;
            }
            if (slot.key == key) return slot.number;
        }
    }
    std::size_t Size() const noexcept { return keys_.size(); }
    // Gives the table's memory back; it is not used again.
    void Release() noexcept {
        FreeMemory(keys_);
        FreeMemory(slots_);
    }
    // The keys by number, swapped into `keys`; the table is then empty for
    // the next step (and `keys`' old content is gone).
    void TakeKeys(GuardedVector<Key>& keys) {
        keys.swap(keys_);
        keys_.clear();
        if (++stamp_ == 0) {
            // Once in 2^32 steps: every slot is made empty again.
            for (Slot& slot : slots_) slot.stamp = 0;
            stamp_ = 1;
        }
    }

private:
    struct Slot {
        Key key = 0;
        std::uint32_t number = 0;
        std::uint32_t stamp = 0;  // the step it belongs to; 0: never used
    };

    static std::size_t Hash(Key key) {
        std::uint64_t x = static_cast<std::uint64_t>(key) ^ (static_cast<std::uint64_t>(key >> 64) * 0x9E3779B97F4A7C15ULL);
        x ^= x >> 32;
        x *= 0xD6E8FEB86659FD93ULL;
        x ^= x >> 32;
        return static_cast<std::size_t>(x);
    }
    // Twice the slots, the current step's keys put back in (those of
    // earlier steps are gone with the old slots).
    void Grow() {
        const std::size_t capacity = slots_.size() * 2;
        FreeMemory(slots_);
        AssignGuarded(slots_, capacity, Slot{}, guard_);
        stamp_ = 1;
        const std::size_t mask = capacity - 1;
        for (std::size_t s = 0; s < keys_.size(); ++s) {
            guard_.Tick();
            std::size_t i = Hash(keys_[s]) & mask;
            while (slots_[i].stamp == stamp_) i = (i + 1) & mask;
            slots_[i] = Slot{keys_[s], static_cast<std::uint32_t>(s), stamp_};
        }
    }

    WorkGuard& guard_;
    GuardedVector<Key> keys_;
    GuardedVector<Slot> slots_;
    std::uint32_t stamp_ = 1;
};

// ---- The sweep --------------------------------------------------------------

struct Transition {
    std::uint32_t src = 0;
    std::uint32_t dst = 0;
    std::int32_t m = 0;
};

// Orders a step's transitions by the state they lead to (a counting sort,
// stable), so that the sums of the new states fill up one after another.
// `first` is working room kept from one step to the next; `sorted`, empty,
// is given exactly as many transitions.
void SortByDestination(const GuardedVector<Transition>& transitions, std::size_t states,
                       GuardedVector<std::uint32_t>& first, TableVector<Transition>& sorted,
                       WorkGuard& guard) {
    AssignGuarded(first, states + 1, std::uint32_t{0}, guard);
    for (const Transition& t : transitions) ++first[t.dst + 1];
    for (std::size_t s = 0; s < states; ++s) first[s + 1] += first[s];
    sorted.resize(transitions.size());
    for (const Transition& t : transitions) {
        guard.Tick();
        sorted[first[t.dst]++] = t;
    }
}

[[noreturn]] void TooManyStates(std::int32_t width) {
    throw TooWideError("a part of " + std::to_string(width) + " numbers open at once has more than " +
                           std::to_string(kMaxStatesAtOnce) + " states at one step",
                       width, true);
}

// One step of a sweep: every state's successors, each mine count of the
// step's variable that keeps the key valid, appended to `stepTransitions` in
// order of their source; `keys` then holds the keys of the states they
// reach, numbered as the transitions name them (`table` is the sweep's one
// table, empty between steps).
template <typename Transitions>
void NextStates(const Step& step, std::int32_t width, GuardedVector<Key>& keys, StateTable& table,
                Transitions& stepTransitions, WorkGuard& guard) {
    for (std::size_t s = 0; s < keys.size(); ++s) {
        for (std::int32_t m = step.lo; m <= step.hi; ++m) {
            guard.Tick();
            Key key = keys[s];
            if (!Advance(step, m, key)) continue;
            const std::uint32_t dst = table.Insert(key);
            if (static_cast<std::int64_t>(table.Size()) > kMaxStatesAtOnce) TooManyStates(width);
            stepTransitions.push_back({static_cast<std::uint32_t>(s), dst, m});
        }
    }
    table.TakeKeys(keys);
}

// The tally a transition adds to a sum's mine counts: its mines, or
// nothing when the sweep counts without tallies.
std::int32_t ShiftOf(bool tallied, std::int32_t m) { return tallied ? m : 0; }

// States a sweep passes, as TrialCost counts them: after each step, its new
// states times the mine counts of its variable. A sweep given a budget of
// them gives up (nothing) once it reaches it, so that the first sweep of a
// part doubles as the trial of its order.
constexpr std::int64_t kNoStateBudget = INT64_MAX;

bool PastBudget(std::int64_t& passed, std::int64_t budget, const Step& step, std::size_t states) {
    if (budget == kNoStateBudget) return false;
    passed += static_cast<std::int64_t>(states) * (step.hi - step.lo + 1);
    return passed >= budget;
}

// What the forward pass of a sweep leaves for its backward pass; its lists
// of every step are charged while it lives, the tables of each step as the
// arena takes their blocks. The arena goes last, after the lists that name
// its tables.
struct SweepTrail {
    SweepTrail(std::size_t steps, WorkGuard& guard)
        : held(guard, HeapBytes((steps + 1) * sizeof(std::int64_t)) +
                          HeapBytes(steps * sizeof(TableVector<Transition>)) +
                          HeapBytes(steps * sizeof(std::size_t)) + HeapBytes(steps * sizeof(Sums)) +
                          HeapBytes(steps * sizeof(StepArena::Mark))),
          heap(guard),
          arena(guard),
          cellsBefore(steps + 1, 0),
          statesBefore(steps),
          marks(steps) {
        transitions.reserve(steps);
        minedForward.reserve(steps);
        for (std::size_t i = 0; i < steps; ++i) {
            transitions.emplace_back(&arena);
            minedForward.emplace_back(&arena);
        }
    }

    HeldBytes held;
    GuardedHeap heap;  // for the sums the passes work on
    StepArena arena;       // for the tables of every step
    std::vector<std::int64_t> cellsBefore;  // cells taken before each step and after the last: the sums' widths
    std::vector<TableVector<Transition>> transitions;  // each step's, by the state they lead to
    std::vector<std::size_t> statesBefore;  // the states before each step
    std::vector<Sums> minedForward;  // after step i: sums with one cell of step i's variable mined
    std::vector<StepArena::Mark> marks;  // where step i's tables begin in the arena
};

// The forward pass: step by step, the states and their transitions, and
// every state's sums of ways by mine count (`forward`, left with those of
// the states after the last step, whose keys are left in `keys`). Returns
// the most states met at once; nothing once it has passed `budget` states.
std::optional<std::int64_t> SweepForward(const Plan& plan, bool tallied, SweepTrail& trail,
                                         GuardedVector<Key>& keys, Sums& forward, WorkGuard& guard,
                                         std::int64_t budget) {
    const std::size_t n = plan.steps.size();
    StateTable table(guard, 1);
    forward.AllocateOne(Sums::Range{0, 0}, 1, guard);
    forward.limbs[0] = 1;

    // Working room kept from step to step: the step's first transitions and
    // those sorted, the sums' ranges, the sums being made.
    const GuardedAllocator<Sums::Range> rangeMemory(guard);
    GuardedVector<std::uint32_t> firstOf{GuardedAllocator<std::uint32_t>(guard)};
    GuardedVector<Transition> unsorted{GuardedAllocator<Transition>(guard)};
    GuardedVector<Sums::Range> ranges(rangeMemory);
    GuardedVector<Sums::Range> minedRanges(rangeMemory);
    Sums next(&trail.heap);

    std::int64_t maxStates = 1;
    std::int64_t passed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Step& step = plan.steps[i];
        trail.statesBefore[i] = keys.size();
        trail.marks[i] = trail.arena.Here();
        unsorted.clear();
        NextStates(step, plan.width, keys, table, unsorted, guard);
        if (PastBudget(passed, budget, step, keys.size())) return std::nullopt;
        maxStates = std::max(maxStates, static_cast<std::int64_t>(keys.size()));
        TableVector<Transition>& stepTransitions = trail.transitions[i];
        SortByDestination(unsorted, keys.size(), firstOf, stepTransitions, guard);

        AssignGuarded(ranges, keys.size(), Sums::Range{}, guard);
        AssignGuarded(minedRanges, keys.size(), Sums::Range{}, guard);
        for (const Transition& t : stepTransitions) {
            guard.Tick();
            if (forward.len[t.src] == 0) continue;
            const std::int32_t lo = forward.off[t.src] + ShiftOf(tallied, t.m);
            const std::int32_t hi = lo + forward.len[t.src] - 1;
            ranges[t.dst].Cover(lo, hi);
            if (t.m > 0) minedRanges[t.dst].Cover(lo, hi);
        }
        const std::size_t width = LimbsFor(trail.cellsBefore[i + 1]);
        next.Allocate(ranges, width, guard);
        Sums& mined = trail.minedForward[i];
        mined.Allocate(minedRanges, width, guard);
        for (const Transition& t : stepTransitions) {
            guard.Tick(static_cast<std::uint32_t>(forward.len[t.src]) + 1);
            AddScaled(next, t.dst, forward, t.src, Ways(step.size, t.m), ShiftOf(tallied, t.m));
            AddScaled(mined, t.dst, forward, t.src, MinedWays(step.size, t.m), ShiftOf(tallied, t.m));
        }
        std::swap(forward, next);
    }
    table.Release();
    FreeMemory(firstOf);
    FreeMemory(unsorted);
    FreeMemory(ranges);
    FreeMemory(minedRanges);
    next.Release();
    return maxStates;
}

// The sums of state `s` as a polynomial in the mines, without the zero
// coefficients at either end. The counts are kept until the whole board is
// done, and charged to the guard for that long.
MinePoly PolyOf(const Sums& sums, std::size_t s, WorkGuard& guard) {
    MinePoly poly;
    std::int32_t first = 0;
    std::int32_t last = sums.len[s];
    while (first < last && Significant(sums.At(s, sums.off[s] + first), sums.width) == 0) ++first;
    while (last > first && Significant(sums.At(s, sums.off[s] + last - 1), sums.width) == 0) --last;
    poly.offset = sums.off[s] + first;
    poly.coef.reserve(static_cast<std::size_t>(last - first));
    for (std::int32_t k = first; k < last; ++k) poly.coef.push_back(ToMpz(sums.At(s, sums.off[s] + k), sums.width));
    // Their numbers are charged as GMP takes their memory.
    guard.Acquire(sizeof(MinePoly) + poly.coef.capacity() * sizeof(mpz_class));
    return poly;
}

// The backward pass: from the last step to the first, the sums of ways from
// each state to the end, and with the forward pass's mined sums, each
// variable's counts with one of its cells mined (`counts.mined`). Lets each
// step's transitions and mined sums go once used.
void SweepBackward(const Plan& plan, bool tallied, SweepTrail& trail, PartCounts& counts, WorkGuard& guard) {
    const std::size_t n = plan.steps.size();
    const std::int64_t cells = trail.cellsBefore[n];
    const std::size_t allWidth = LimbsFor(cells);
    std::vector<mp_limb_t> scratch(2 * allWidth + 2);
    Sums backward(&trail.heap);
    backward.AllocateOne(Sums::Range{0, 0}, 1, guard);
    backward.limbs[0] = 1;
    Sums sum(&trail.heap);
    Sums previous(&trail.heap);  // working room, kept from step to step
    GuardedVector<Sums::Range> ranges{GuardedAllocator<Sums::Range>(guard)};
    for (std::size_t i = n; i-- > 0;) {
        const Step& step = plan.steps[i];
        Sums& mined = trail.minedForward[i];
        Sums::Range range;
        for (std::size_t d = 0; d < backward.len.size(); ++d) {
            guard.Tick();
            if (mined.len[d] == 0 || backward.len[d] == 0) continue;
            range.Cover(mined.off[d] + backward.off[d], mined.off[d] + backward.off[d] + mined.len[d] + backward.len[d] - 2);
        }
        sum.AllocateOne(range, allWidth, guard);
        for (std::size_t d = 0; d < backward.len.size(); ++d) {
            guard.Tick();
            for (std::int32_t a = 0; a < mined.len[d]; ++a) {
                const mp_limb_t* x = mined.At(d, mined.off[d] + a);
                if (Significant(x, mined.width) == 0) continue;
                guard.Tick(static_cast<std::uint32_t>(backward.len[d]));
                for (std::int32_t b = 0; b < backward.len[d]; ++b) {
                    const std::int32_t mines = mined.off[d] + a + backward.off[d] + b;
                    AddMulFull(sum.At(0, mines), sum.width, x, mined.width, backward.At(d, backward.off[d] + b),
                               backward.width, scratch.data());
                }
            }
        }
        counts.mined[static_cast<std::size_t>(step.var)] = sum.len[0] > 0 ? PolyOf(sum, 0, guard) : MinePoly{};

        const TableVector<Transition>& stepTransitions = trail.transitions[i];
        AssignGuarded(ranges, trail.statesBefore[i], Sums::Range{}, guard);
        for (const Transition& t : stepTransitions) {
            guard.Tick();
            if (backward.len[t.dst] == 0) continue;
            const std::int32_t lo = backward.off[t.dst] + ShiftOf(tallied, t.m);
            ranges[t.src].Cover(lo, lo + backward.len[t.dst] - 1);
        }
        previous.Allocate(ranges, LimbsFor(cells - trail.cellsBefore[i]), guard);
        for (const Transition& t : stepTransitions) {
            guard.Tick(static_cast<std::uint32_t>(backward.len[t.dst]) + 1);
            AddScaled(previous, t.src, backward, t.dst, Ways(step.size, t.m), ShiftOf(tallied, t.m));
        }
        std::swap(backward, previous);
        // The step's tables are the last in the arena: they go together.
        mined.Release();
        FreeMemory(trail.transitions[i]);
        trail.arena.GoBackTo(trail.marks[i]);
    }
}

// A part counted by a sweep over its plan's steps: a forward pass, the
// part's total counts from the one state left, and a backward pass for each
// variable's mined counts.
// Nothing when the forward pass passes `budget` states.
std::optional<PartCounts> Sweep(const Plan& plan, bool tallied, CountInfo* info, WorkGuard& guard,
                                std::int64_t budget) {
    const std::size_t n = plan.steps.size();
    SweepTrail trail(n, guard);
    for (std::size_t i = 0; i < n; ++i) trail.cellsBefore[i + 1] = trail.cellsBefore[i] + plan.steps[i].size;
    const std::int64_t cells = trail.cellsBefore[n];

    GuardedVector<Key> keys(1, Key{0}, GuardedAllocator<Key>(guard));
    Sums forward(&trail.heap);
    const std::optional<std::int64_t> maxStates = SweepForward(plan, tallied, trail, keys, forward, guard, budget);
    if (!maxStates) return std::nullopt;
    if (info != nullptr) {
        info->width = plan.width;
        info->maxStates = *maxStates;
        info->big = LimbsFor(cells) > 1;
    }

    PartCounts counts;
    counts.mined.resize(n);
    // Every constraint is closed at the end: one state (key 0), or none.
    if (keys.empty()) return counts;
    counts.total = PolyOf(forward, 0, guard);
    forward.Release();
    SweepBackward(plan, tallied, trail, counts, guard);
    return counts;
}

// The same sweep for a part of fewer than 64 cells counted without tallies:
// every sum is one machine word (below 2^cells, as above, so no sum
// overflows), a state has exactly one forward sum, and the backward pass
// needs no ordering of the transitions.
std::optional<PartCounts> SweepOneWord(const Plan& plan, CountInfo* info, WorkGuard& guard, std::int64_t budget) {
    const std::size_t n = plan.steps.size();
    const GuardedAllocator<std::uint64_t> wordMemory(guard);
    // The lists of every step (their tables are charged as the arena takes
    // their blocks; the arena goes after the lists that name its tables).
    const HeldBytes perStep(guard, HeapBytes(n * sizeof(std::size_t)) +
                                       HeapBytes(n * sizeof(TableVector<Transition>)) +
                                       HeapBytes(n * sizeof(TableVector<std::uint64_t>)) +
                                       HeapBytes(n * sizeof(StepArena::Mark)));
    StepArena arena(guard);
    std::vector<TableVector<Transition>> transitions;
    std::vector<TableVector<std::uint64_t>> minedForward;
    transitions.reserve(n);
    minedForward.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        transitions.emplace_back(&arena);
        minedForward.emplace_back(&arena);
    }
    std::vector<std::size_t> statesBefore(n);
    std::vector<StepArena::Mark> marks(n);
    GuardedVector<Key> keys(1, Key{0}, GuardedAllocator<Key>(guard));
    GuardedVector<std::uint64_t> forward(1, 1, wordMemory);
    GuardedVector<std::uint64_t> next(wordMemory);
    StateTable table(guard, 1);

    std::int64_t maxStates = 1;
    std::int64_t passed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Step& step = plan.steps[i];
        statesBefore[i] = keys.size();
        marks[i] = arena.Here();
        TableVector<Transition>& stepTransitions = transitions[i];
        stepTransitions.reserve(keys.size() * static_cast<std::size_t>(step.hi - step.lo + 1));
        NextStates(step, plan.width, keys, table, stepTransitions, guard);
        if (PastBudget(passed, budget, step, keys.size())) return std::nullopt;
        maxStates = std::max(maxStates, static_cast<std::int64_t>(keys.size()));
        AssignGuarded(next, keys.size(), std::uint64_t{0}, guard);
        TableVector<std::uint64_t>& mined = minedForward[i];
        AssignGuarded(mined, keys.size(), std::uint64_t{0}, guard);
        for (const Transition& t : stepTransitions) {
            next[t.dst] += forward[t.src] * Ways(step.size, t.m);
            mined[t.dst] += forward[t.src] * MinedWays(step.size, t.m);
        }
        forward.swap(next);
    }
    table.Release();
    if (info != nullptr) {
        info->width = plan.width;
        info->maxStates = maxStates;
        info->big = false;
    }

    // A count of 0 is an empty polynomial, as the tallied sweep leaves it.
    auto toPoly = [&guard](std::uint64_t count) {
        MinePoly poly;
        if (count != 0) poly.coef.push_back(MpzOf(count));
        guard.Acquire(sizeof(MinePoly) + poly.coef.capacity() * sizeof(mpz_class));
        return poly;
    };
    PartCounts counts;
    counts.mined.resize(n);
    // Every constraint is closed at the end: one state (key 0), or none.
    if (keys.empty()) return counts;
    counts.total = toPoly(forward[0]);

    GuardedVector<std::uint64_t> backward(1, 1, wordMemory);
    GuardedVector<std::uint64_t> previous(wordMemory);
    for (std::size_t i = n; i-- > 0;) {
        const Step& step = plan.steps[i];
        const TableVector<std::uint64_t>& mined = minedForward[i];
        std::uint64_t sum = 0;
        for (std::size_t d = 0; d < backward.size(); ++d) sum += mined[d] * backward[d];
        guard.Tick(static_cast<std::uint32_t>(backward.size()) + 1);
        counts.mined[static_cast<std::size_t>(step.var)] = toPoly(sum);
        AssignGuarded(previous, statesBefore[i], std::uint64_t{0}, guard);
        for (const Transition& t : transitions[i]) previous[t.src] += backward[t.dst] * Ways(step.size, t.m);
        guard.Tick(static_cast<std::uint32_t>(transitions[i].size() / 16) + 1);
        backward.swap(previous);
        // The step's tables are the last in the arena: they go together.
        FreeMemory(minedForward[i]);
        FreeMemory(transitions[i]);
        arena.GoBackTo(marks[i]);
    }
    return counts;
}

// ---- The order ----------------------------------------------------------------

// Breadth-first levels from `start`; gives the last variable reached.
std::int32_t Levels(const SubProblem& part, std::int32_t start, std::vector<std::int32_t>& level) {
    level.assign(part.vars.size(), -1);
    std::vector<char> expanded(part.cons.size(), 0);
    std::vector<std::int32_t> queue{start};
    level[static_cast<std::size_t>(start)] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::int32_t v = queue[head];
        for (const std::int32_t c : part.vars[static_cast<std::size_t>(v)].cons) {
            if (expanded[static_cast<std::size_t>(c)]) continue;
            expanded[static_cast<std::size_t>(c)] = 1;
            for (const std::int32_t u : part.cons[static_cast<std::size_t>(c)].vars) {
                if (level[static_cast<std::size_t>(u)] < 0) {
                    level[static_cast<std::size_t>(u)] = level[static_cast<std::size_t>(v)] + 1;
                    queue.push_back(u);
                }
            }
        }
    }
    return queue.back();
}

// Greedy: from `start`, always the variable next to the open constraints
// whose taking leaves the fewest constraints open, nearer the start first.
std::vector<std::int32_t> GreedyOrder(const SubProblem& part, std::int32_t start,
                                      const std::vector<std::int32_t>& level) {
    const std::size_t n = part.vars.size();
    std::vector<std::int32_t> placedOf(part.cons.size(), 0);
    std::vector<char> placed(n, 0);
    std::vector<std::uint32_t> version(n, 0);
    std::vector<std::uint32_t> pushedIn(n, 0);  // the last placement (1, 2, ...) that pushed it
    using Entry = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;

    auto push = [&](std::int32_t v) {
        std::int32_t delta = 0;
        std::int32_t touching = 0;
        for (const std::int32_t c : part.vars[static_cast<std::size_t>(v)].cons) {
            const auto size = static_cast<std::int32_t>(part.cons[static_cast<std::size_t>(c)].vars.size());
            const std::int32_t done = placedOf[static_cast<std::size_t>(c)];
            if (size == 1) continue;
            if (done == 0) ++delta;
            if (done == size - 1) --delta;
            if (done > 0) ++touching;
        }
        heap.emplace(delta, -touching, level[static_cast<std::size_t>(v)], v, ++version[static_cast<std::size_t>(v)]);
    };

    std::vector<std::int32_t> order;
    order.reserve(n);
    push(start);
    std::size_t fallback = 0;  // for parts that are not connected
    while (order.size() < n) {
        if (heap.empty()) {
            while (placed[fallback]) ++fallback;
            push(static_cast<std::int32_t>(fallback));
        }
        const auto [delta, touching, lvl, v, stamp] = heap.top();
        heap.pop();
        (void)delta;
        (void)touching;
        (void)lvl;
        if (placed[static_cast<std::size_t>(v)] || stamp != version[static_cast<std::size_t>(v)]) continue;
        placed[static_cast<std::size_t>(v)] = 1;
        order.push_back(v);
        for (const std::int32_t c : part.vars[static_cast<std::size_t>(v)].cons) ++placedOf[static_cast<std::size_t>(c)];
        // Each neighbour once, however many constraints it shares with v:
        // a second entry would have the same place and only go stale.
        const auto round = static_cast<std::uint32_t>(order.size());
        for (const std::int32_t c : part.vars[static_cast<std::size_t>(v)].cons) {
            for (const std::int32_t u : part.cons[static_cast<std::size_t>(c)].vars) {
                const auto w = static_cast<std::size_t>(u);
                if (!placed[w] && pushedIn[w] != round) {
                    pushedIn[w] = round;
                    push(u);
                }
            }
        }
    }
    return order;
}

bool SmallEnoughToBacktrack(const SubProblem& part) {
    if (part.vars.size() > 6) return false;
    std::int64_t assignments = 1;
    for (const SubProblem::Var& var : part.vars) assignments *= var.hi - var.lo + 1;
    return assignments <= 256;
}

// Parts whose sweep passes more states than this are worth trying other
// orders for.
constexpr std::int64_t kTrialThreshold = 4000;

// The states a sweep along `plan` passes through, counted without sums;
// gives `budget` as soon as the count reaches it, or as soon as a step has
// more states than a sweep may hold.
std::int64_t TrialCost(const Plan& plan, std::int64_t budget, WorkGuard& guard) {
    if (plan.tooWide) return budget;
    GuardedVector<Key> keys(1, Key{0}, GuardedAllocator<Key>(guard));
    StateTable table(guard, 1);
    std::int64_t total = 0;
    for (const Step& step : plan.steps) {
        for (const Key start : keys) {
            for (std::int32_t m = step.lo; m <= step.hi; ++m) {
                guard.Tick();
                Key key = start;
                if (Advance(step, m, key)) table.Insert(key);
            }
            if (static_cast<std::int64_t>(table.Size()) > kMaxStatesAtOnce) return budget;
        }
        total += static_cast<std::int64_t>(table.Size()) * (step.hi - step.lo + 1);
        if (total >= budget) return budget;
        table.TakeKeys(keys);
    }
    return total;
}

// A bound on what TrialCost(plan, ...) counts, from the plan alone: after
// a step, each open constraint needs one of at most restHi - restLo + 1
// values, so the states are at most the product of those over the open
// constraints. Gives `budget` once the bound reaches it.
std::int64_t TrialBound(const Plan& plan, std::int64_t budget) {
    if (plan.tooWide) return budget;
    std::array<std::int64_t, kMaxOpenConstraints> values{};
    values.fill(1);
    std::int64_t total = 0;
    for (const Step& step : plan.steps) {
        for (const Touch& touch : step.touches) {
            const std::size_t slot = touch.shift / kSlotBits;
            if (touch.closes) {
                if (!touch.opens) values[slot] = 1;
                continue;
            }
            const std::int32_t lo = std::max<std::int32_t>(touch.restLo, 0);
            const std::int32_t hi = std::min<std::int32_t>(touch.restHi, 15);
            values[slot] = std::max<std::int64_t>(hi - lo + 1, 1);
        }
        std::int64_t states = 1;
        for (const std::int64_t v : values) {
            states *= v;
            if (states >= budget) return budget;
        }
        total += states * (step.hi - step.lo + 1);
        if (total >= budget) return budget;
    }
    return total;
}

// The fewest constraints open at once among `plans`, counting only those
// that fit a key when `fitting`.
std::int32_t NarrowestWidth(const std::vector<Plan>& plans, bool fitting) {
    std::int32_t width = INT32_MAX;
    for (const Plan& plan : plans) {
        if (!fitting || !plan.tooWide) width = std::min(width, plan.width);
    }
    return width;
}

// The order of SweepOrder, and its plan.
struct Chosen {
    std::vector<std::int32_t> order;
    Plan plan;
};

// The greedy order from the far end of the part, its plan, and whether the
// plan's bound alone shows it cheap.
struct Greedy {
    Chosen chosen;
    std::vector<std::int32_t> level;  // breadth-first levels from its start
    std::int32_t start = 0;
    bool cheap = false;
};

Greedy GreedyChoice(const SubProblem& part) {
    Greedy greedy;
    const std::int32_t far = Levels(part, 0, greedy.level);
    greedy.start = Levels(part, far, greedy.level);
    greedy.chosen.order = GreedyOrder(part, greedy.start, greedy.level);
    greedy.chosen.plan = MakePlan(part, greedy.chosen.order);
    greedy.cheap = TrialBound(greedy.chosen.plan, kTrialThreshold) < kTrialThreshold;
    return greedy;
}

// A part whose greedy order passes kTrialThreshold states or more: other
// orders are tried too. Each runs only as long as it stays below a budget
// that grows fourfold until some order fits it, so a bad order (which may
// pass millions of states) never costs much more than the good one. Past
// `maxStatesInAll` no order is taken.
Chosen ChooseAmongOrders(const SubProblem& part, Greedy greedyChoice, WorkGuard& work, std::int64_t maxStatesInAll) {
    std::vector<std::int32_t>& level = greedyChoice.level;
    const std::int32_t start = greedyChoice.start;
    std::vector<Plan> plans;
    plans.push_back(std::move(greedyChoice.chosen.plan));
    std::vector<std::vector<std::int32_t>> candidates;
    candidates.push_back(std::move(greedyChoice.chosen.order));
    const std::int32_t other = Levels(part, start, level);  // the far end
    candidates.push_back(GreedyOrder(part, other, level));
    std::vector<std::int32_t> breadth(part.vars.size());
    for (std::size_t i = 0; i < breadth.size(); ++i) breadth[i] = static_cast<std::int32_t>(i);
    Levels(part, start, level);
    std::stable_sort(breadth.begin(), breadth.end(), [&](std::int32_t a, std::int32_t b) {
        return level[static_cast<std::size_t>(a)] < level[static_cast<std::size_t>(b)];
    });
    candidates.push_back(breadth);
    // Sweeps across the board: by rows and by columns.
    auto geometric = [&](auto key) {
        std::vector<std::int32_t> order(part.vars.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
        std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
            return key(part.vars[static_cast<std::size_t>(a)]) < key(part.vars[static_cast<std::size_t>(b)]);
        });
        return order;
    };
    using Var = SubProblem::Var;
    candidates.push_back(geometric([](const Var& v) { return std::pair(v.row, v.column); }));
    candidates.push_back(geometric([](const Var& v) { return std::pair(v.column, v.row); }));
    for (std::size_t k = 1; k < candidates.size(); ++k) {
        work.Tick(static_cast<std::uint32_t>(std::min<std::size_t>(part.vars.size(), UINT32_MAX)));
        plans.push_back(MakePlan(part, candidates[k]));
    }

    const std::int32_t narrowest = NarrowestWidth(plans, true);
    if (narrowest == INT32_MAX) {
        const std::int32_t width = NarrowestWidth(plans, false);
        throw TooWideError("a part keeps " + std::to_string(width) + " numbers open at once, more than the " +
                               std::to_string(kMaxOpenConstraints) + " a sweep can hold",
                           width, false);
    }
    // With one order that fits a key, there is nothing to compare it with.
    const bool alone = std::count_if(plans.begin(), plans.end(), [](const Plan& plan) { return !plan.tooWide; }) == 1;
    const std::int64_t most = std::max(maxStatesInAll, kTrialThreshold);
    for (std::int64_t round = alone ? most : std::min(4 * kTrialThreshold, most);; round = std::min(round * 4, most)) {
        std::int64_t budget = round;
        std::size_t chosen = candidates.size();
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            const std::int64_t cost = TrialCost(plans[k], budget, work);
            if (cost < budget) {
                budget = cost;
                chosen = k;
            }
        }
        if (chosen < candidates.size()) return {std::move(candidates[chosen]), std::move(plans[chosen])};
        if (round == most) {
            throw TooWideError("a part of " + std::to_string(narrowest) +
                                   " numbers open at once passes more than " + std::to_string(most) +
                                   " states in every order tried",
                               narrowest, true);
        }
    }
}

// Most parts are cheap in the greedy order, and the bound alone shows it;
// for the others the order is tried before it is taken.
Chosen ChooseOrder(const SubProblem& part, WorkGuard& work, std::int64_t maxStatesInAll) {
    if (part.vars.empty()) return {};
    Greedy greedy = GreedyChoice(part);
    if (greedy.cheap || TrialCost(greedy.chosen.plan, kTrialThreshold, work) < kTrialThreshold) {
        return std::move(greedy.chosen);
    }
    return ChooseAmongOrders(part, std::move(greedy), work, maxStatesInAll);
}

// What a plan holds: its steps, each with its list of touches.
std::size_t BytesOf(const Plan& plan) {
    std::size_t bytes = HeapBytes(plan.steps.capacity() * sizeof(Step));
    for (const Step& step : plan.steps) bytes += HeapBytes(step.touches.capacity() * sizeof(Touch));
    return bytes;
}

// The sweep along `plan`; nothing when it reaches `budget` states first.
// The plan is charged while the sweep runs.
std::optional<PartCounts> SweepAlong(const Plan& plan, Tally tally, CountInfo* info, WorkGuard& work,
                                     std::int64_t budget) {
    const HeldBytes held(work, BytesOf(plan));
    if (plan.tooWide) {
        throw TooWideError("a part keeps " + std::to_string(plan.width) + " numbers open at once", plan.width, false);
    }
    std::int64_t cells = 0;
    for (const Step& step : plan.steps) cells += step.size;
    if (tally == Tally::Total && LimbsFor(cells) == 1) return SweepOneWord(plan, info, work, budget);
    return Sweep(plan, tally == Tally::ByMines, info, work, budget);
}

// The sweep along `plan` keeping, for each state, the fewest and most mines
// of the ways that reach it; nothing when it reaches `budget` states first,
// as the counting sweep along it would. Every state is reached by some way,
// and every way to the last state is a placement, so that state's range is
// the part's.
std::optional<PartRange> RangeAlong(const Plan& plan, CountInfo* info, WorkGuard& work, std::int64_t budget) {
    const HeldBytes held(work, BytesOf(plan));
    if (plan.tooWide) {
        throw TooWideError("a part keeps " + std::to_string(plan.width) + " numbers open at once", plan.width, false);
    }
    const GuardedAllocator<std::int32_t> mineMemory(work);
    GuardedVector<Key> keys(1, Key{0}, GuardedAllocator<Key>(work));
    GuardedVector<Transition> transitions{GuardedAllocator<Transition>(work)};
    GuardedVector<std::int32_t> fewest(1, 0, mineMemory);
    GuardedVector<std::int32_t> most(1, 0, mineMemory);
    GuardedVector<std::int32_t> nextFewest(mineMemory);
    GuardedVector<std::int32_t> nextMost(mineMemory);
    StateTable table(work, 1);
    std::int64_t cells = 0;
    std::int64_t maxStates = 1;
    std::int64_t passed = 0;
    for (const Step& step : plan.steps) {
        cells += step.size;
        transitions.clear();
        NextStates(step, plan.width, keys, table, transitions, work);
        if (PastBudget(passed, budget, step, keys.size())) return std::nullopt;
        maxStates = std::max(maxStates, static_cast<std::int64_t>(keys.size()));
        AssignGuarded(nextFewest, keys.size(), INT32_MAX, work);
        AssignGuarded(nextMost, keys.size(), INT32_MIN, work);
        for (const Transition& t : transitions) {
            nextFewest[t.dst] = std::min(nextFewest[t.dst], fewest[t.src] + t.m);
            nextMost[t.dst] = std::max(nextMost[t.dst], most[t.src] + t.m);
        }
        work.Tick(static_cast<std::uint32_t>(transitions.size() / 16) + 1);
        fewest.swap(nextFewest);
        most.swap(nextMost);
    }
    table.Release();
    if (info != nullptr) {
        info->width = plan.width;
        info->maxStates = maxStates;
        info->big = LimbsFor(cells) > 1;
    }
    // Every constraint is closed at the end: one state (key 0), or none.
    PartRange range;
    if (keys.empty()) return range;
    range.placed = true;
    range.fewest = fewest[0];
    range.most = most[0];
    return range;
}

}  // namespace

std::vector<std::int32_t> SweepOrder(const SubProblem& part, WorkGuard* guard, std::int64_t maxStatesInAll) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    return ChooseOrder(part, work, maxStatesInAll).order;
}

// The order is the one SweepOrder gives. When the bound does not show the
// greedy order cheap, the sweep along it is its trial: it runs with the
// trial's budget and is kept when it stays below it (the trial would have
// taken that order); otherwise the other orders are tried and the chosen
// one swept. The trial's own pass, without sums, is saved for most parts.
PartCounts CountBySweep(const SubProblem& part, Tally tally, CountInfo* info, WorkGuard* guard) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    if (part.vars.empty()) return *SweepAlong(Plan{}, tally, info, work, kNoStateBudget);
    Greedy greedy = GreedyChoice(part);
    if (!greedy.chosen.plan.tooWide) {
        std::optional<PartCounts> counts =
            SweepAlong(greedy.chosen.plan, tally, info, work, greedy.cheap ? kNoStateBudget : kTrialThreshold);
        if (counts) return std::move(*counts);
    }
    const Plan plan = ChooseAmongOrders(part, std::move(greedy), work, kMaxStatesInAll).plan;
    return *SweepAlong(plan, tally, info, work, kNoStateBudget);
}

PartCounts CountByBacktracking(const SubProblem& part, Tally tally, WorkGuard* guard) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    const std::size_t n = part.vars.size();
    std::int32_t minMines = 0;
    std::int32_t maxMines = 0;
    for (const SubProblem::Var& var : part.vars) {
        minMines += var.lo;
        maxMines += var.hi;
    }
    const std::size_t slots = tally == Tally::Total ? 1 : static_cast<std::size_t>(maxMines - minMines + 1);
    std::vector<std::uint64_t> total(slots, 0);
    std::vector<std::vector<std::uint64_t>> mined(n, std::vector<std::uint64_t>(slots, 0));

    std::vector<std::int32_t> need(part.cons.size());
    std::vector<std::int32_t> restHi(part.cons.size(), 0);  // what the unassigned variables can still add
    std::vector<std::int32_t> restLo(part.cons.size(), 0);
    for (std::size_t c = 0; c < part.cons.size(); ++c) {
        need[c] = part.cons[c].residual;
        for (const std::int32_t v : part.cons[c].vars) {
            restLo[c] += part.vars[static_cast<std::size_t>(v)].lo;
            restHi[c] += part.vars[static_cast<std::size_t>(v)].hi;
        }
    }
    std::vector<std::int32_t> value(n, 0);

    auto record = [&]() {
        work.Tick(static_cast<std::uint32_t>(n));
        std::int32_t mines = 0;
        std::uint64_t weight = 1;
        for (std::size_t v = 0; v < n; ++v) {
            mines += value[v];
            weight *= Ways(part.vars[v].size, value[v]);
        }
        const std::size_t slot = tally == Tally::Total ? 0 : static_cast<std::size_t>(mines - minMines);
        total[slot] += weight;
        for (std::size_t v = 0; v < n; ++v) {
            std::uint64_t w = MinedWays(part.vars[v].size, value[v]);
            for (std::size_t u = 0; u < n && w != 0; ++u) {
                if (u != v) w *= Ways(part.vars[u].size, value[u]);
            }
            mined[v][slot] += w;
        }
    };

    // Depth first over the variables in their order.
    auto assign = [&](auto&& self, std::size_t v) -> void {
        if (v == n) {
            record();
            return;
        }
        const SubProblem::Var& var = part.vars[v];
        for (const std::int32_t c : var.cons) {
            restLo[static_cast<std::size_t>(c)] -= var.lo;
            restHi[static_cast<std::size_t>(c)] -= var.hi;
        }
        for (std::int32_t m = var.lo; m <= var.hi; ++m) {
            bool ok = true;
            for (const std::int32_t c : var.cons) {
                const std::int32_t left = need[static_cast<std::size_t>(c)] - m;
                if (left < restLo[static_cast<std::size_t>(c)] || left > restHi[static_cast<std::size_t>(c)]) ok = false;
            }
            if (!ok) continue;
            for (const std::int32_t c : var.cons) need[static_cast<std::size_t>(c)] -= m;
            value[v] = m;
            self(self, v + 1);
            for (const std::int32_t c : var.cons) need[static_cast<std::size_t>(c)] += m;
        }
        for (const std::int32_t c : var.cons) {
            restLo[static_cast<std::size_t>(c)] += var.lo;
            restHi[static_cast<std::size_t>(c)] += var.hi;
        }
    };
    assign(assign, 0);

    auto toPoly = [&](const std::vector<std::uint64_t>& sums) {
        MinePoly poly;
        std::size_t first = 0;
        std::size_t last = sums.size();
        while (first < last && sums[first] == 0) ++first;
        while (last > first && sums[last - 1] == 0) --last;
        poly.offset = tally == Tally::Total ? 0 : minMines + static_cast<std::int32_t>(first);
        for (std::size_t k = first; k < last; ++k) poly.coef.push_back(MpzOf(sums[k]));
        return poly;
    };
    PartCounts counts;
    counts.total = toPoly(total);
    for (std::size_t v = 0; v < n; ++v) counts.mined.push_back(toPoly(mined[v]));
    return counts;
}

// The choices of CountPart and CountBySweep, step for step, so that the
// range comes from the same method and order as the counts would.
PartRange RangeOfPart(const SubProblem& part, CountInfo* info, WorkGuard* guard) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    PartRange range;
    if (SmallEnoughToBacktrack(part)) {
        // At most 256 assignments: the counts cost no more than a range.
        if (info != nullptr) info->backtracked = true;
        PartCounts counts = CountByBacktracking(part, Tally::ByMines, &work);
        if (counts.total.Empty()) return range;
        range.placed = true;
        range.fewest = counts.total.offset;
        range.most = counts.total.offset + static_cast<std::int32_t>(counts.total.coef.size()) - 1;
        range.counts = std::move(counts);
        return range;
    }
    Greedy greedy = GreedyChoice(part);
    if (!greedy.chosen.plan.tooWide) {
        std::optional<PartRange> swept =
            RangeAlong(greedy.chosen.plan, info, work, greedy.cheap ? kNoStateBudget : kTrialThreshold);
        if (swept) {
            swept->order = std::move(greedy.chosen.order);
            return std::move(*swept);
        }
    }
    Chosen chosen = ChooseAmongOrders(part, std::move(greedy), work, kMaxStatesInAll);
    range = *RangeAlong(chosen.plan, info, work, kNoStateBudget);
    range.order = std::move(chosen.order);
    return range;
}

PartCounts CountPartAfterRange(const SubProblem& part, PartRange range, Tally tally, CountInfo* info,
                               WorkGuard* guard) {
    WorkGuard unlimited;
    WorkGuard& work = guard != nullptr ? *guard : unlimited;
    if (range.counts && tally == Tally::ByMines) {
        if (info != nullptr) info->backtracked = true;
        return std::move(*range.counts);
    }
    if (SmallEnoughToBacktrack(part)) return CountPart(part, tally, info, guard);
    const Plan plan = MakePlan(part, range.order);
    return *SweepAlong(plan, tally, info, work, kNoStateBudget);
}

PartCounts CountPart(const SubProblem& part, Tally tally, CountInfo* info, WorkGuard* guard) {
    if (SmallEnoughToBacktrack(part)) {
        if (info != nullptr) info->backtracked = true;
        return CountByBacktracking(part, tally, guard);
    }
    return CountBySweep(part, tally, info, guard);
}

}  // namespace brenlow3::probability
