#!/usr/bin/env python3
"""Fails when a folder includes a header of a folder on a higher floor.

A later subsystem may use an earlier one, never the other way round; where an
earlier one must open a later window it goes through the window registry."""
import os
import re
import sys

# Lowest first. terms/ sits above returns/: the return terms record through the
# returns' own steps.
FLOORS = [
    "platform", "data", "shell", "stock", "registries", "deliveries", "returns",
    "terms", "purchasing", "maintenance", "loans", "admin", "reports", "console",
    "importer", "dbcreator", "apps", "tools",
]
RANK = {name: i for i, name in enumerate(FLOORS)}
INCLUDE = re.compile(r'\s*#\s*include\s+"([^/"]+)/')


def main(root):
    faults = []
    for top in FLOORS:
        base = os.path.join(root, top)
        for folder, _, files in os.walk(base):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in RANK and RANK[m.group(1)] > RANK[top]:
                            faults.append(f"{os.path.relpath(path, root)}:{number}: "
                                          f"{top}/ includes {m.group(1)}/ (a higher floor)")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) pointing up")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
