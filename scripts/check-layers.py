#!/usr/bin/env python3
"""Checks the include graph of the program's folders against their layers.

Each folder may include its own files and those of the layers below it, never a layer above it
nor, among the steps, another step's folder:

    base < store < run < rules < {collect, aggregate, workbook, review, checks, browse} < engine < ui

grid/ is an independent framework: it includes only itself and base/; ui/ may use it, the engine
may not. base/ (placeholders, Windows-1250) includes nothing of the program.
demo/ (the demo back office) includes only itself. Tests, benchmarks and fuzz targets may include
anything.

Operating-system headers (<unistd.h>, <sys/...>, <windows.h>, ...) are included only by the
platform layer, base/platform/, which in turn includes only the standard library, the system and
itself (no Qt, nothing else of the program). Prints every include that breaks these rules and exits
1 when there is one.

This is the quick check of the includes; the build checks the calls: every layer is a library of
its own linked whole into a program (layer-link-NAME), which fails to link on a call against the order.

    scripts/check-layers.py [SOURCE_DIR]
"""
import os
import re
import sys

# The layer numbers of the README's source layout table.
RANK = {"base": 0, "store": 1, "run": 2, "rules": 3, "collect": 4, "aggregate": 4, "workbook": 4, "review": 4,
        "checks": 4, "browse": 4, "engine": 5, "ui": 6}
STEPS = {"collect", "aggregate", "workbook", "review", "checks", "browse"}
INDEPENDENT = {"grid", "demo"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
PLATFORM = "base/platform/"
# Headers of the operating system (POSIX and Windows); <csignal> too, since stopping on a signal
# belongs to the platform layer.
SYSTEM_HEADER = re.compile(
    r"^(unistd|fcntl|signal|csignal|pwd|grp|dirent|dlfcn|poll|termios|spawn|syslog|netdb|sched|semaphore|utime"
    r"|windows|winbase|winnt|windef|winuser|winsock2?|ws2tcpip|io|direct|process|conio|shlobj|shellapi|tlhelp32"
    r"|psapi|lmcons|fileapi|processthreadsapi|synchapi|handleapi|consoleapi)(\.h)?$"
    r"|^(sys|netinet|arpa|linux|mach)/", re.IGNORECASE)


def allowed(src, dst):
    if src == dst:
        return True
    if dst == "base":
        return src != "demo"  # the shared library below the engine and the grid
    if src in INDEPENDENT:
        return False
    if dst in INDEPENDENT:
        return src == "ui" and dst == "grid"
    if dst not in RANK:
        return True  # a header beside the file, not a folder of the program
    if src in STEPS and dst in STEPS:
        return False
    return RANK[dst] < RANK[src]


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    checked = 0
    for folder in sorted(set(RANK) | INDEPENDENT):
        base = os.path.join(root, folder)
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                checked += 1
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                in_platform = relative.startswith(PLATFORM)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        angle = ANGLE_INCLUDE.match(line)
                        if angle and SYSTEM_HEADER.match(angle.group(1)) and not in_platform:
                            problems.append("%s:%d: an operating-system header outside %s: <%s>" %
                                            (relative, number, PLATFORM, angle.group(1)))
                        if angle and in_platform and angle.group(1).startswith("Q"):
                            problems.append("%s:%d: the platform layer includes Qt: <%s>" %
                                            (relative, number, angle.group(1)))
                        m = INCLUDE.match(line)
                        if m and in_platform and not m.group(1).startswith(PLATFORM):
                            problems.append("%s:%d: the platform layer includes %s" % (relative, number, m.group(1)))
                            continue
                        if not m or "/" not in m.group(1):
                            continue
                        target = m.group(1).split("/")[0]
                        if not allowed(folder, target):
                            problems.append("%s:%d: %s includes %s" %
                                            (os.path.relpath(path, root), number, folder, m.group(1)))
    for p in problems:
        print(p)
    if problems:
        print("%d include(s) against the layer order or the platform layer's rules" % len(problems))
        return 1
    print("include layers: %d files checked, no include against the order" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
