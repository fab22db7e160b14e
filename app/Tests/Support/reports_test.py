#!/usr/bin/env python3
"""Which assertion reports the whole-program tests let through: only the
loop-pause Warning, not the double pause or unpause of a loop whose condition
also names the paused flag."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reports  # noqa: E402


def report(level, condition, message=None):
    text = "/!\\ Assertion failed /!\\ (%s)\n\t/src/graphics/Sources/ARenderer.cpp: line 131 (%s)\n" % (level,
                                                                                                   condition)
    return text + ("\t - %s\n" % message if message else "")


CASES = [
    # (what, standard error, reports expected to fail the run)
    ("nothing", "", []),
    ("loop-pause warning", report("Warning", "FSynchronisationManager->IsEmpty()"), []),
    ("double pause", report("Warning", "!FIsPaused"), [("Warning", "!FIsPaused")]),
    ("double unpause", report("Warning", "FIsPaused"), [("Warning", "FIsPaused")]),
    ("loop-pause condition as an Error", report("Error", "FSynchronisationManager->IsEmpty()"),
     [("Error", "FSynchronisationManager->IsEmpty()")]),
    ("condition with parentheses and a message", report("Fatal", "f(a) != g(b)", "text (x)"),
     [("Fatal", "f(a) != g(b)")]),
    ("cut short", "/!\\ Assertion failed /!\\ (Error)\n", [("?", "a report that could not be read")]),
    ("tolerated among others", report("Warning", "FSynchronisationManager->IsEmpty()") + "other output\n" +
     report("Error", "FSafeNb == 0"), [("Error", "FSafeNb == 0")]),
]


def main():
    failed = 0
    for what, stderr, expected in CASES:
        got = reports.unexpected(stderr)
        ok = got == expected
        failed += not ok
        print(("ok   " if ok else "FAIL ") + "%s: %s" % (what, got))
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
