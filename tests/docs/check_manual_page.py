"""Checks the manual page brenlow3(1) against the program it describes.

    check_manual_page.py PAGE BRENLOW3 [GROFF]

PAGE is the page as installed (its version filled in), BRENLOW3 the built
command line. The page must name every command that `brenlow3 --help` lists,
as a section of its own, and in each command's section every long option
that `brenlow3 COMMAND --help` lists; it must carry the version that
`brenlow3 --version` prints; and, given GROFF, it must format without a
warning. Prints what is missing and exits 1, or exits 0.
"""

import re
import subprocess
import sys


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(args)}: exit {done.returncode}: {done.stderr}")
    return done.stdout


def commands(help_text):
    """The commands of the top-level help's "Subcommands:" section."""
    found = []
    in_section = False
    for line in help_text.splitlines():
        if line.strip() == "Subcommands:":
            in_section = True
        elif in_section and re.match(r"^  [a-z]", line):
            found.append(line.split()[0])
        elif in_section and line and not line.startswith(" "):
            break
    return found


def long_options(help_text):
    """Every long option name of a command's help (aliases included)."""
    names = []
    for line in help_text.splitlines():
        match = re.match(r"^\s+((?:-{1,2}[A-Za-z][\w-]*,?)+)", line)
        if match:
            names += [n for n in match.group(1).split(",") if n.startswith("--")]
    return names


def sections(page):
    """The page's text by subsection (.SS), roff's escaped minus signs as
    plain ones."""
    text = page.replace("\\-", "-")
    parts = {}
    current = None
    for line in text.splitlines():
        if line.startswith(".SS "):
            current = line[4:].strip().strip('"')
            parts[current] = ""
        elif line.startswith(".SH "):
            current = None
        elif current is not None:
            parts[current] += line + "\n"
    return text, parts


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    page_path, program = argv[1], argv[2]
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    text, parts = sections(page)
    problems = []

    version = run(program, "--version").split()[-1]
    if not re.search(rf'^\.TH BRENLOW3 1 .*"Brenlow3 {re.escape(version)}"', page, re.M):
        problems.append(f"the .TH line does not name version {version}")

    listed = commands(run(program, "--help"))
    if not listed:
        problems.append("brenlow3 --help lists no command")
    for command in listed:
        if command not in parts:
            problems.append(f"no section (.SS) for the command {command}")
            continue
        for option in long_options(run(program, command, "--help")):
            if option in ("--help",):
                continue  # an option of every command, described once
            if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", parts[command]):
                problems.append(f"{command}: the option {option} is not described")
    for option in ("--help", "--version"):
        if option not in text:
            problems.append(f"the option {option} is not described")

    if len(argv) == 4:
        warnings = subprocess.run([argv[3], "-man", "-ww", "-z", page_path],
                                  capture_output=True, text=True, timeout=60).stderr
        if warnings:
            problems.append("groff warns:\n" + warnings)

    for problem in problems:
        print(f"{page_path}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
