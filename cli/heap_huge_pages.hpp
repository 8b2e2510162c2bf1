// Huge pages for the heap of the commands that may hold gigabytes.
//
// A count or a game on a large board can hold several GiB on the heap, most
// of it in GMP's numbers: millions of small blocks. Giving that memory back
// to the system in 4 KiB pages (as the heap shrinks while a cancelled count
// unwinds, and again as the process exits) takes the kernel about 0.15 s a
// GiB, which a time limit or an interrupt cannot cut short. In 2 MiB pages
// it takes a few milliseconds. The C library puts its heap in huge pages
// when the tunable glibc.malloc.hugetlb=1 is set as the program starts
// (where the system grants huge pages on request: transparent huge pages
// "madvise" or "always"), and it can be set no later: so the program starts
// itself once more with the tunable added to GLIBC_TUNABLES.
#pragma once

namespace brenlow3_cli {

// For the commands "probabilities" and "play": when GLIBC_TUNABLES does not
// yet say glibc.malloc.hugetlb, adds glibc.malloc.hugetlb=1 to it (and
// glibc.malloc.trim_threshold=1048576 unless it says that one) and
// executes this program again with the same arguments. Returns (changing
// nothing else) when the tunable is already set, for another command, or
// when the program cannot be executed again (no /proc); the environment
// variable BRENLOW3_NO_HUGE_PAGES set to anything also keeps the heap as it is.
void RestartWithHugePageHeap(int argc, char** argv) noexcept;

}  // namespace brenlow3_cli
