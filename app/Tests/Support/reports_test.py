#!/usr/bin/env python3
"""Which assertion reports the whole-program tests let through: only the
loop-pause Warning, not the double pause or unpause of a loop whose condition
also names the paused flag. And the messages read from the reports, which
name what a report is about (a missing file, say)."""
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

MESSAGE_CASES = [
    # (what, standard error, messages expected)
    ("with and without a message, in order", report("Error", "f(a)", "/x/a (b).png") + report("Error", "ok()") +
     report("Warning", "g()", "last"), ["/x/a (b).png", "", "last"]),
    ("a message of several lines: its first", report("Error", "linked", "Link error: a\nsecond") + "other output\n",
     ["Link error: a"]),
]


def main():
    failed = 0
    cases = [(what, reports.unexpected, stderr, expected) for what, stderr, expected in CASES]
    cases += [(what, reports.messages, stderr, expected) for what, stderr, expected in MESSAGE_CASES]
    for what, read, stderr, expected in cases:
        got = read(stderr)
        ok = got == expected
        failed += not ok
        print(("ok   " if ok else "FAIL ") + "%s: %s" % (what, got))
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
