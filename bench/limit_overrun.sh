#!/usr/bin/env bash
# How long after its limit a run of the command line has ended, the whole
# process: from its start to its exit, as a shell waiting for it sees it.
#   bash bench/limit_overrun.sh BUILD [probabilities|play] ...
# BUILD is a build folder (its bin/brenlow3 is run).
#
# probabilities: a 5x100000 band (rows of "?" alternating with rows of "2",
#   1 MB) counted with --time-limit T for T = 2, 5 and 8 s, without and with
#   --mines 100000; each line gives the seconds from start to exit, less T.
#   BRENLOW3_NO_HUGE_PAGES=1 in the environment shows the program with its
#   heap in ordinary pages.
# play: a 16384x16384 game with 40 million mines, SIGINT sent after 0.3, 1,
#   3 and 7 s; each line gives the seconds from the signal to the exit, and
#   the elapsed time the report gave.
# Each figure is the largest of three runs.
set -euo pipefail
BUILD="${1:?usage: limit_overrun.sh BUILD [probabilities|play]}"
WHAT="${2:-probabilities}"
BRENLOW3="$BUILD/bin/brenlow3"
folder="$(mktemp -d "${TMPDIR:-/tmp}/brenlow3-overrun.XXXXXX")"
trap 'rm -rf "$folder"' EXIT

now() { date +%s.%N; }

case "$WHAT" in
probabilities)
    /usr/bin/python3 - "$folder/band.csv" <<'PY'
import sys
n = 100000
unknown, two = ",".join(["?"] * n), ",".join(["2"] * n)
open(sys.argv[1], "w").write("\r\n".join([unknown, two, unknown, two, unknown]) + "\r\n")
PY
    for limit in 2 5 8; do
        for mines in "" "--mines 100000"; do
            worst=-1
            for run in 1 2 3; do
                start=$(now)
                "$BRENLOW3" probabilities "$folder/band.csv" $mines --time-limit "$limit" \
                    --out "$folder/out.csv" 2>/dev/null && { echo "the count ended in time"; exit 1; }
                end=$(now)
                worst=$(echo "o = $end - $start - $limit; if (o > $worst) o else $worst" | bc -l)
            done
            printf 'limit %s s %-15s over by %.3f s\n' "$limit" "${mines:-(no total)}" "$worst"
        done
    done
    ;;
play)
    for after in 0.3 1 3 7; do
        worst=-1
        report=""
        for run in 1 2 3; do
            "$BRENLOW3" play --rows 16384 --cols 16384 --mines 40000000 --games 1 \
                >"$folder/report.txt" 2>&1 &
            pid=$!
            sleep "$after"
            sent=$(now)
            kill -INT "$pid"
            wait "$pid" || true
            end=$(now)
            worst=$(echo "o = $end - $sent; if (o > $worst) o else $worst" | bc -l)
            report="$(grep -E -o '^[0-9.]+ s' "$folder/report.txt" | head -1 || true)"
        done
        printf 'SIGINT after %s s: ended %.3f s later; report: %s\n' "$after" "$worst" "$report"
    done
    ;;
*)
    echo "limit_overrun.sh: unknown measurement $WHAT" >&2
    exit 2
    ;;
esac
