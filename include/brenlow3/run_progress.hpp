// How far a solve run has come, for a watcher on another thread. A Solver
// given one (Solver::Progress) brings it up to date at every combination it
// tries; the watcher reads it at any time, and each figure is read on its
// own, so one reading may mix figures a few combinations apart.
//
//   brenlow3::RunProgress progress;
//   solver.Progress(&progress);          // kept alive until the run ends
//   ... on another thread: progress.Combinations() ...
#pragma once

#include <atomic>
#include <cstdint>


namespace brenlow3 {

class RunProgress {
public:
    RunProgress() = default;
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // Whether the run is a validation search (the last three figures are its
    // own) or a key-point search (KeyPoints and Cycles are its own).
    [[nodiscard]] bool Validating() const noexcept { return validating_.load(kOrder); }
    // The statistics of the same names so far: CCounter, KPCounter, KPCycles,
    // KPCombosValidated and KpCombosFailed.
    [[nodiscard]] std::int32_t Combinations() const noexcept { return combinations_.load(kOrder); }
    [[nodiscard]] std::int32_t KeyPoints() const noexcept { return keyPoints_.load(kOrder); }
    [[nodiscard]] std::int32_t Cycles() const noexcept { return cycles_.load(kOrder); }
    [[nodiscard]] std::int32_t Validated() const noexcept { return validated_.load(kOrder); }
    [[nodiscard]] std::int32_t Failed() const noexcept { return failed_.load(kOrder); }
    // The key points on the validation search's current path.
    [[nodiscard]] std::int32_t Depth() const noexcept { return depth_.load(kOrder); }

    // The run's side.
    void Start(bool validating) noexcept {
        validating_.store(validating, kOrder);
        Search(0, 0, 0);
        Validation(0, 0, 0);
    }
    void Search(std::int32_t combinations, std::int32_t keyPoints, std::int32_t cycles) noexcept {
        combinations_.store(combinations, kOrder);
        keyPoints_.store(keyPoints, kOrder);
        cycles_.store(cycles, kOrder);
    }
    void Validation(std::int32_t validated, std::int32_t failed, std::int32_t depth) noexcept {
        validated_.store(validated, kOrder);
        failed_.store(failed, kOrder);
        depth_.store(depth, kOrder);
    }

private:
    // Figures for a display: no order among them is needed.
    static constexpr std::memory_order kOrder = std::memory_order_relaxed;
    std::atomic<bool> validating_{false};
    std::atomic<std::int32_t> combinations_{0};
    std::atomic<std::int32_t> keyPoints_{0};
    std::atomic<std::int32_t> cycles_{0};
    std::atomic<std::int32_t> validated_{0};
    std::atomic<std::int32_t> failed_{0};
    std::atomic<std::int32_t> depth_{0};
};

}  // namespace brenlow3
