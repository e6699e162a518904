#!/usr/bin/env python3
"""Fails when program code runs SQL around db::Query and db::Transaction.

Only those two watch a statement of the main connection: one run through a bare
QSqlQuery, a query model that runs its own statement, or the database object itself
waits for the server's 600 s read limit instead of the interface's, and a stalled
network then freezes the program. Rows of a statement already run may be handed
on as a QSqlQuery reference."""
import os
import re
import sys

# Folders that are not the programs: the tests and benchmarks open their own
# connections, which the interface never waits on.
SKIP = {"tests", "bench", "build", "cmake", "scripts", ".ci", ".git"}

# Files that may, with the reason.
ALLOWED = {
    "data/Db.h": "db::Query itself",
    "data/Db.cpp": "db::Query itself, and the session set-up run before the guard is on",
    "platform/report/RowSource.h": "keeps the rows of a statement the caller ran",
    "platform/report/RowSource.cpp": "reads the rows of a statement the caller ran",
}

FAULTS = [
    # A QSqlQuery object of its own: a variable, member, temporary or a copy returned.
    (re.compile(r"\bQSqlQuery\s*[({]"), "a bare QSqlQuery"),
    (re.compile(r"\bQSqlQuery\s+\w+\s*[({=;,)]"), "a bare QSqlQuery"),
    # A statement run past db::Query's watch, or one it does not watch.
    (re.compile(r"\bQSqlQuery::(?:exec|prepare)\b|\bexecBatch\s*\("), "a statement past the watch"),
    # Models that run their own statements.
    (re.compile(r"\bQSql(?:Relational)?TableModel\b"), "a table model running its own statements"),
    (re.compile(r"\bsetQuery\s*\(\s*(?:QStringLiteral|QString|QLatin1String|u?\"|tr\()"),
     "a query model running its own statement"),
    # The database object running a statement or a transaction.
    (re.compile(r"\b\w*(?:db|Db|database\(\))\s*(?:\.|->)\s*(?:exec|transaction|commit|rollback)\s*\("),
     "a statement or transaction on the database object"),
]

COMMENT = re.compile(r"//.*$")


def scan(root):
    faults = []
    for top in sorted(os.listdir(root)):
        if top in SKIP or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if rel in ALLOWED:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        code = COMMENT.sub("", line)
                        for pattern, what in FAULTS:
                            if pattern.search(code):
                                faults.append(f"{rel}:{number}: {what}: {line.strip()}")
                                break
    return faults


def main(root):
    faults = scan(root)
    for fault in faults:
        print(fault)
    print(f"{len(faults)} statement(s) around db::Query")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
