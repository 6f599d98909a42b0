#!/usr/bin/env python3
"""Every command and option an executable's --help names appears in its manual page.

    check-manuals.py BIN-DIR MAN-DIR

Options are the --words of the help; commands are the lower-case words of the usage lines (the
program's name aside) and the items of a "Commands ...:" list. The manual page is read as man shows
it (groff's plain-text rendering), each name as a whole word.
"""
import re
import subprocess
import sys
from pathlib import Path

PROGRAMS = ["dorvane", "dorvane-launch", "dorvane-tables", "dorvane-settings", "dorvane-programmer-sim"]


def names_in_help(program, text):
    names = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text))
    # The usage lines: "usage: PROGRAM ..." and the lines after it that go on with "|" or PROGRAM.
    in_usage = False
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("usage:"):
            in_usage = True
            stripped = stripped[len("usage:"):]
        elif not (in_usage and (stripped.startswith("|") or stripped.startswith(program + " "))):
            in_usage = False
        if in_usage:
            for word in re.findall(r"(?<![\w/.$-])[a-z][a-z0-9-]*(?![\w/.-])", stripped):
                if word != program:
                    names.add(word)
    # "Commands on standard input, each answered by one line: blank, none, load FILE, ..."
    match = re.search(r"Commands[^:]*:(.*?)(?:\.\s*$|\Z)", text, re.S)
    if match:
        listing = re.sub(r"\([^)]*\)", "", match.group(1))
        for item in listing.split(","):
            words = item.split()
            if words:
                names.add(words[0].rstrip("."))
    return names


def manual_text(page):
    source = page.read_bytes()
    if page.suffix == ".gz":
        import gzip
        source = gzip.decompress(source)
    rendered = subprocess.run(["groff", "-man", "-Tascii", "-P-c", "-P-b", "-P-u"], input=source,
                              capture_output=True, check=True).stdout.decode("ascii", "replace")
    return re.sub(r"-\n\s*", "-", rendered)  # words hyphenated at a line end


def main():
    bin_dir, man_dir = Path(sys.argv[1]), Path(sys.argv[2])
    missing = []
    for program in PROGRAMS:
        executable = bin_dir / program
        if not executable.exists():
            missing.append(f"{program}: not built")
            continue
        help_text = subprocess.run([str(executable), "--help"], capture_output=True, text=True,
                                   timeout=60).stdout
        pages = [p for p in (man_dir / f"{program}.1", man_dir / f"{program}.1.gz") if p.exists()]
        if not pages:
            missing.append(f"{program}: no manual page in {man_dir}")
            continue
        manual = manual_text(pages[0])
        names = names_in_help(program, help_text)
        if "--help" not in names:
            missing.append(f"{program}: --help printed no usage")
        for name in sorted(names):
            if not re.search(r"(?<![\w-])" + re.escape(name) + r"(?![\w-])", manual):
                missing.append(f"{program}: '{name}' of --help is not in {pages[0].name}")
    for line in missing:
        print("FAIL:", line)
    if missing:
        return 1
    print("every command and option of --help is in its manual page")
    return 0


if __name__ == "__main__":
    sys.exit(main())
