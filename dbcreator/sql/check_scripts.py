#!/usr/bin/env python3
"""Checks the four creation scripts against the statement splitter of Dorvimex.

The splitter reads a script line by line.  Outside a statement it skips lines
starting with "--", empty lines and lines that do not begin with the script's
prefix; a line beginning with the prefix starts a statement.  Every following
line is appended with the line break dropped, and the statement ends on an
appended line that ends with the script's suffix.  The first line is never
tested for the suffix; a statement still open at the end of the file is dropped.

Usage: check_scripts.py [--dir DIR] [--emit OUTDIR] [--strip-semicolon]
  --emit writes, per script, the statements one a line (OUTDIR/criarN.stmts),
  as the program sends them to the server.
Exit status 0 when every rule holds.
"""
import argparse
import os
import re
import sys

SCRIPTS = [
    ('criar1_banco_de_dados.sql', 'CREATE', '=utf8;'),
    ('criar2_indexes.sql', 'ALTER', ');'),
    ('criar3_autoincrement.sql', 'ALTER', 'AUTO_INCREMENT;'),
    ('criar4_povoa_inicial.sql', 'INSERT INTO', ';'),
]
CONTINUATION_START = (' ', '\t', ')', '(', ',')


def read_lines(path):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    lines = text.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    # the program reads lines without their terminator (LF or CR LF)
    return [l[:-1] if l.endswith('\r') else l for l in lines]


def split(lines, prefix, suffix):
    """Returns (statements, skipped, dropped); a statement is (first_line_no, [lines])."""
    stmts, skipped, cur = [], [], None
    for no, line in enumerate(lines, 1):
        if cur is None:
            if line[:2] == '--' or line == '':
                continue
            if not line.startswith(prefix):
                skipped.append((no, line))
                continue
            cur = (no, [line])
            continue
        cur[1].append(line)
        if line.endswith(suffix):
            stmts.append(cur)
            cur = None
    return stmts, skipped, cur


def scan_sql(text):
    """Balance of parentheses and quotes; a '--' comment outside quotes."""
    depth, quote, comment = 0, None, False
    i = 0
    while i < len(text):
        ch = text[i]
        if quote:
            if ch == '\\' and quote != '`':
                i += 2
                continue
            if ch == quote:
                if i + 1 < len(text) and text[i + 1] == quote:
                    i += 2
                    continue
                quote = None
        elif ch in '\'"`':
            quote = ch
        elif ch == '(':
            depth += 1
        elif ch == ')':
            depth -= 1
            if depth < 0:
                return depth, quote, comment
        elif text.startswith('--', i) or ch == '#':
            comment = True
        i += 1
    return depth, quote, comment


CONTENT = {
    1: re.compile(r'^CREATE TABLE IF NOT EXISTS `?([a-z0-9_]+)`? \(.*\) ENGINE=InnoDB DEFAULT CHARSET=utf8;$'),
    2: re.compile(r'^ALTER TABLE `?([a-z0-9_]+)`?\s+((ADD (UNIQUE KEY|INDEX) IF NOT EXISTS `?\w+`? \([^()]*\)),\s*)*'
                  r'ADD (UNIQUE KEY|INDEX) IF NOT EXISTS `?\w+`? \([^()]*\);$'),
    3: re.compile(r'^ALTER TABLE `?([a-z0-9_]+)`?\s+MODIFY `?\w+`? INT NOT NULL AUTO_INCREMENT;$'),
    4: re.compile(r'^INSERT INTO `?([a-z0-9_]+)`? .* ON DUPLICATE KEY UPDATE .*;$'),
}


def check(directory, emit=None, strip=False):
    errors = []
    created = []
    for n, (name, prefix, suffix) in enumerate(SCRIPTS, 1):
        path = os.path.join(directory, name)
        if not os.path.exists(path):
            errors.append('%s: missing' % name)
            continue
        lines = read_lines(path)
        stmts, skipped, dropped = split(lines, prefix, suffix)
        where = name
        runs = []  # consecutive skipped lines reported once
        for no, line in skipped:
            if line.strip() == '':
                continue
            if runs and runs[-1][1] == no - 1:
                runs[-1][1] = no
            else:
                runs.append([no, no, line])
        for a, b, line in runs:
            errors.append('%s:%s: outside a statement and not a comment: skipped by the splitter: %r'
                          % (where, a if a == b else '%d-%d' % (a, b), line[:60]))
        if dropped:
            errors.append('%s:%d: statement never ends (no line ends with %r): dropped'
                          % (where, dropped[0], suffix))
        out = []
        for first, body in stmts:
            if len(body) < 2:
                errors.append('%s:%d: statement of one line' % (where, first))
            if body[0].endswith(suffix):
                errors.append('%s:%d: first line ends with %r: it swallows the next statement'
                              % (where, first, suffix))
            for k, line in enumerate(body[1:], 1):
                no = first + k
                if line == '' or not line.startswith(CONTINUATION_START):
                    errors.append('%s:%d: continuation line must begin with a blank or delimiter: %r'
                                  % (where, no, line[:60]))
                if line.lstrip().startswith(prefix) and re.match(r'\s*' + prefix + r'\b', line):
                    errors.append('%s:%d: statement start inside a statement (early end missing?)'
                                  % (where, no))
            text = ''.join(body)
            depth, quote, comment = scan_sql(text)
            if depth != 0 or quote:
                errors.append('%s:%d: unbalanced parentheses or quotes (early end?): %s...'
                              % (where, first, text[:80]))
            if comment:
                errors.append('%s:%d: comment inside a statement comments out the rest' % (where, first))
            m = CONTENT[n].match(text)
            if not m:
                errors.append('%s:%d: unexpected statement form: %s...' % (where, first, text[:100]))
            elif n == 1:
                created.append(m.group(1))
            out.append(text[:-1] if strip and text.endswith(';') else text)
        print('%-28s %4d statements' % (name, len(stmts)))
        if emit:
            os.makedirs(emit, exist_ok=True)
            with open(os.path.join(emit, 'criar%d.stmts' % n), 'w', encoding='utf-8') as f:
                for s in out:
                    f.write(s + '\n')
    listed = os.path.join(directory, 'tables.txt')
    if os.path.exists(listed):
        with open(listed, encoding='utf-8') as f:
            names = [l.strip() for l in f if l.strip()]
        if sorted(names) != sorted(created):
            errors.append('tables.txt differs from the tables created: only listed %s, only created %s'
                          % (sorted(set(names) - set(created)), sorted(set(created) - set(names))))
        if len(set(names)) != len(names):
            errors.append('tables.txt lists a table twice')
        print('%-28s %4d tables' % ('tables.txt', len(names)))
    else:
        errors.append('tables.txt: missing')
    for e in errors:
        print('ERROR ' + e)
    print('OK' if not errors else '%d error(s)' % len(errors))
    return not errors


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--dir', default=os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument('--emit')
    ap.add_argument('--strip-semicolon', action='store_true')
    a = ap.parse_args()
    sys.exit(0 if check(a.dir, a.emit, a.strip_semicolon) else 1)


if __name__ == '__main__':
    main()
