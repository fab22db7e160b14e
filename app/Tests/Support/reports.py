"""The program's assertion reports, read from its standard error.

A report is "/!\\ Assertion failed /!\\ (Level)", then a tab, the file, the
line and the condition in parentheses, and optionally a message line (a tab
and " - " before it). The one report a whole-program run tolerates is the
loop-pause Warning: a loop paused while work was still queued for it.
"""
import re

TOLERATED = {("Warning", "FSynchronisationManager->IsEmpty()")}

_REPORT = re.compile(r"/!\\ Assertion failed /!\\ \((\w+)\)\n\t[^\n]*? \((.*)\)\n(?:\t - ([^\n]*)\n)?")


def reports(stderr):
    """(level, condition) of every report, in order."""
    return [(level, condition) for level, condition, _ in _REPORT.findall(stderr)]


def messages(stderr):
    """The first line of every report's message, in order; "" for a report
    without one."""
    return [message for _, _, message in _REPORT.findall(stderr)]


def unexpected(stderr):
    """The reports that are not tolerated, plus a ("?", text) entry when a
    report could not be read whole."""
    found = reports(stderr)
    bad = [r for r in found if r not in TOLERATED]
    if stderr.count("Assertion failed") != len(found):
        bad.append(("?", "a report that could not be read"))
    return bad
