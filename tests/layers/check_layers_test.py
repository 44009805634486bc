#!/usr/bin/env python3
"""The include check's platform rules over one-file source trees: operating-system headers only in
base/platform/, which includes neither Qt nor the rest of the program.

    check_layers_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

CASES = [
    # (file, its includes, accepted)
    ("run/OutputFiles.cpp", "#include <unistd.h>", False),
    ("run/OutputFiles.cpp", "#include <sys/stat.h>", False),
    ("engine/BatchMode.cpp", "#include <csignal>", False),
    ("grid/PendingExportFile.cpp", "#  include <Windows.h>", False),
    ("base/Windows1250.cpp", "#include <io.h>", False),
    ("base/platform/PlatformPosix.cpp", "#include <unistd.h>\n#include <sys/stat.h>\n#include <csignal>", True),
    ("base/platform/PlatformWin32.cpp", "#include <windows.h>\n#include <io.h>", True),
    ("base/platform/Platform.cpp", "#include <QString>", False),
    ("base/platform/Platform.cpp", '#include "base/Windows1250.h"', False),
    ("run/OutputFiles.cpp", '#include "base/platform/Platform.h"\n#include <iostream>\n#include <cstdio>', True),
    ("tests/platform/PlatformTest.cpp", "#include <unistd.h>\n#include <windows.h>", True),
]


def main():
    script = os.path.join(sys.argv[1], "scripts", "check-layers.py")
    failed = 0
    for path, text, accepted in CASES:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, os.path.dirname(path)))
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text + "\n")
            result = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
            if (result.returncode == 0) != accepted:
                failed += 1
                print("FAILED %s with %r: %s, expected %s\n%s" % (path, text, "accepted" if result.returncode == 0
                      else "refused", "accepted" if accepted else "refused", result.stdout))
    print("check-layers: %d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
