#!/usr/bin/env bash
# How a batch of the command line scales with --jobs, by file system and by
# whether the outputs are new or replace those of an earlier batch:
#   bash bench/batch_scaling.sh BUILD [BASELINE-BRENLOW3]
# BUILD is a Release build folder (its bin/brenlow3 and
# bench/brenlow3_make_board are used). 2000 expert game states (16x30, 99
# mines, 40 % of the safe cells open) are solved with
# "brenlow3 solve IN --output-dir OUT --jobs N" for N = 1, 2, 4, 8 and the
# number of cores, on the file system of $TMPDIR (or /tmp) and on /dev/shm,
# into a fresh folder and over the outputs of the run before. Each cell is
# the median of three runs, in boards a second, with the scaling against one
# job. With a second program (an older build, say) each row shows it too.
# BRENLOW3_SCALING_BOARDS, _FOLDERS and _MODES narrow the runs.
set -euo pipefail
BUILD="${1:?usage: batch_scaling.sh BUILD [BASELINE-BRENLOW3]}"
BASELINE="${2:-}"
BRENLOW3="$BUILD/bin/brenlow3"
MAKE_BOARD="$BUILD/bench/brenlow3_make_board"
BOARDS="${BRENLOW3_SCALING_BOARDS:-2000}"
CORES="$(nproc)"
JOBS="$(printf '%s\n' 1 2 4 8 "$CORES" | sort -n -u | awk -v c="$CORES" '$1 <= c')"

# The median of three runs of a batch, in boards a second. `fresh`: the
# output folder is removed before each run; otherwise one run fills it first.
rate() {
    local program="$1" folder="$2" jobs="$3" mode="$4" runs=() i start end
    [ "$mode" = fresh ] || "$program" solve "$folder/in" --output-dir "$folder/out" --jobs "$jobs" >/dev/null
    for i in 1 2 3; do
        [ "$mode" = fresh ] && rm -rf "$folder/out"
        start=$(date +%s.%N)
        "$program" solve "$folder/in" --output-dir "$folder/out" --jobs "$jobs" >/dev/null
        end=$(date +%s.%N)
        runs+=("$(echo "$BOARDS / ($end - $start)" | bc -l)")
    done
    rm -rf "$folder/out"
    printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p
}

for base in ${BRENLOW3_SCALING_FOLDERS:-"${TMPDIR:-/tmp}" /dev/shm}; do
    folder="$(mktemp -d "$base/brenlow3-scaling.XXXXXX")"
    trap 'rm -rf "$folder"' EXIT
    mkdir -p "$folder/in"
    seq 1 "$BOARDS" | xargs -P "$CORES" -I{} "$MAKE_BOARD" game 16 30 0.20625 0.4 {} "$folder/in/expert-{}.csv"
    fs="$(df -T "$folder" | awk 'NR == 2 { print $2 }')"
    for mode in ${BRENLOW3_SCALING_MODES:-fresh replacing}; do
        echo "== $BOARDS boards, $fs ($base), outputs $mode"
        if [ -n "$BASELINE" ]; then
            printf '%6s %12s %9s %12s %9s\n' jobs boards/s scaling baseline scaling
        else
            printf '%6s %12s %9s\n' jobs boards/s scaling
        fi
        one="" baseOne=""
        for jobs in $JOBS; do
            r="$(rate "$BRENLOW3" "$folder" "$jobs" "$mode")"
            [ -n "$one" ] || one="$r"
            if [ -n "$BASELINE" ]; then
                b="$(rate "$BASELINE" "$folder" "$jobs" "$mode")"
                [ -n "$baseOne" ] || baseOne="$b"
                printf '%6d %12.0f %8.2fx %12.0f %8.2fx\n' "$jobs" "$r" "$(echo "$r / $one" | bc -l)" \
                    "$b" "$(echo "$b / $baseOne" | bc -l)"
            else
                printf '%6d %12.0f %8.2fx\n' "$jobs" "$r" "$(echo "$r / $one" | bc -l)"
            fi
        done
    done
    rm -rf "$folder"
    trap - EXIT
done
