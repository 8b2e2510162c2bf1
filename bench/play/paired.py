#!/usr/bin/python3
"""Compares two players game by game on the same seeds.

Each argument after the game count is a file of the seeds of the games a
player lost, one a line (brenlow3_play_bench --lost FILE); both runs must
have played the same games. Prints the games won by B and lost by A and the
other way round, and the difference of the win rates (B - A) with its 95 %
interval (the normal interval of a paired difference).

    paired.py GAMES A.lost B.lost
"""
import math
import sys


def read(path):
    with open(path) as f:
        return {int(line) for line in f if line.strip()}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    games = int(sys.argv[1])
    lost_a, lost_b = read(sys.argv[2]), read(sys.argv[3])
    only_b = len(lost_a - lost_b)  # won by B, lost by A
    only_a = len(lost_b - lost_a)
    diff = (only_b - only_a) / games
    var = ((only_b + only_a) / games - diff * diff) / games
    half = 1.96 * math.sqrt(max(var, 0.0))
    print(f"games {games}: A {100 * (games - len(lost_a)) / games:.3f} %, B {100 * (games - len(lost_b)) / games:.3f} %; "
          f"won by B only {only_b}, by A only {only_a}; B - A {100 * diff:+.3f} points "
          f"(95 % interval {100 * (diff - half):+.3f} to {100 * (diff + half):+.3f})")


if __name__ == "__main__":
    main()
