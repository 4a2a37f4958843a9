#!/usr/bin/env python3
"""Runs selvan on a small BBS written here byte by byte, once with OUTPUT_FORMAT JSON and once
with OUTPUT_FORMAT CSV and OUTPUT_ENCODING UTF8, both sorted by the same SORT_BY lines, and
reads the JSON Lines list back with Python's json module and with jq: every line must be one
JSON object whose members are the CSV's columns, in order, with the CSV's texts, and jq -c .
must accept every line.

    check_json.py SELVAN_BINARY [JQ_BINARY]

Prints PASS or the differences, and exits non-zero on any failure.
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

import check_csv
from check_csv import COLUMNS, User

# The users of the CSV check, and one whose texts hold what JSON must escape: control
# characters, a backslash, quotes, DEL and the byte 0xFF (a no-break space in code page 437).
USERS = check_csv.USERS + [
    User(7, b"ZED", b"tab\there", b"C:\\BBS\\", b"a\x1b[1mb", b"\x7f", b'"q" \x08\x0c\x01',
         b"\xff555", 20),
    User(8, b"_ADMIN", level=20),
]
# A user is a record whose number is its position in the file.
SELECTED = [u for position, u in enumerate(USERS, 1) if u.level >= 10 and u.number == position]
# SORT_BY SECURITY_LEVEL DESCENDING, then USER_NAME: names compared with a-z folded to A-Z, so
# ZED comes before _ADMIN.
EXPECTED = sorted(SELECTED, key=lambda u: (-u.level, check_csv.proper_case(u.name).upper()))

SETTINGS = (
    "STATUS_PATH C:\\BBS\r\n"
    "SINGLE_LINE 5\r\n"  # no measuring pass for either
    "SEARCH_SL >= {level}\r\n"
    "SORT_BY SECURITY_LEVEL DESCENDING\r\n"
    "sort_by user_name\r\n"
    + "".join(c + "\r\n" for c in COLUMNS)
)
# A header and footer are not copied into a JSON Lines list.
JSON_CONFIG = ("OUTPUT_PATH LIST.JSN\r\nOUTPUT_FORMAT JSON\r\nOUTPUT_ENCODING CP437\r\n"
               "OUTPUT_HEADER_PATH HEADER.TXT\r\nOUTPUT_FOOTER_PATH FOOTER.TXT\r\n" + SETTINGS)
CSV_CONFIG = "OUTPUT_PATH LIST.CSV\r\nOUTPUT_FORMAT CSV\r\nOUTPUT_ENCODING UTF8\r\n" + SETTINGS

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def run(selvan, directory, config, list_name, level):
    status, console = check_csv.run_selvan(selvan, directory, config.format(level=level))
    check(status == 0, "exit status %d, console:\n%s" % (status, console))
    check("Reading USER.LST ... " not in console, "a measuring pass ran:\n" + console)
    check("Reading USER.LST and Writing %s ... Done!" % list_name in console,
          "no writing line on the console:\n" + console)
    with open(os.path.join(directory, list_name), "rb") as f:
        return f.read(), console


def csv_rows(data):
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), strict=True))
    check(rows[:1] == [COLUMNS], "the CSV's first row is not the column names: %r" % rows[:1])
    return rows[1:]


def json_objects(data):
    """The objects of a JSON Lines list, each with its members in order, read by json."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        check(False, "the JSON Lines list is not UTF-8: %s" % error)
        return []
    check(text == "" or text.endswith("\n"), "the last line has no line end: %r" % text[-20:])
    objects = []
    for number, line in enumerate(text.split("\n")[:-1], 1):
        try:
            members = json.loads(line, object_pairs_hook=lambda pairs: pairs)
        except ValueError as error:
            check(False, "line %d is not JSON (%s): %r" % (number, error, line))
            continue
        if not check(isinstance(members, list), "line %d is not an object: %r" % (number, line)):
            continue
        objects.append(members)
        # The exact bytes: no blank anywhere, the escapes JSON requires and no others.
        written = json.dumps(dict(members), ensure_ascii=False, separators=(",", ":"))
        check(line == written, "line %d is not in the plain form:\n%r\n%r" % (number, line, written))
    return objects


def read_with_jq(jq, data):
    """jq -c . over the list: every line must come back as one object."""
    result = subprocess.run([jq, "-c", "."], input=data, capture_output=True, timeout=60)
    check(result.returncode == 0,
          "jq -c . exited with %d: %s" % (result.returncode, result.stderr.decode("utf-8", "replace")))
    lines = result.stdout.decode("utf-8").split("\n")[:-1]
    return [json.loads(line, object_pairs_hook=lambda pairs: pairs) for line in lines]


def compare(objects, rows, expected_users, who):
    check(len(objects) == len(expected_users),
          "%s: %d objects, %d users selected" % (who, len(objects), len(expected_users)))
    check(len(rows) == len(expected_users),
          "CSV: %d rows, %d users selected" % (len(rows), len(expected_users)))
    for number, (members, row, user) in enumerate(zip(objects, rows, expected_users), 1):
        keys = [key for key, _ in members]
        if not check(keys == COLUMNS, "%s, object %d: keys %r" % (who, number, keys)):
            continue
        for column, (_, value), csv_value, wanted in zip(COLUMNS, members, row,
                                                          user.expected_row()):
            check(value == csv_value,
                  "%s, object %d, %s: %r, the CSV has %r" % (who, number, column, value, csv_value))
            check(value == wanted,
                  "%s, object %d, %s: %r, expected %r" % (who, number, column, value, wanted))


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: check_json.py SELVAN_BINARY [JQ_BINARY]", file=sys.stderr)
        return 2
    selvan = os.path.abspath(sys.argv[1])
    jq = sys.argv[2] if len(sys.argv) == 3 else "jq"
    with tempfile.TemporaryDirectory() as directory:
        check_csv.write_bbs(directory, USERS)
        for name in ("HEADER.TXT", "FOOTER.TXT"):
            with open(os.path.join(directory, name), "wb") as f:
                f.write(b"not JSON\r\n")

        data, console = run(selvan, directory, JSON_CONFIG, "LIST.JSN", 10)
        check("Adding" not in console, "a header or footer was copied:\n" + console)
        csv_data, _ = run(selvan, directory, CSV_CONFIG, "LIST.CSV", 10)
        rows = csv_rows(csv_data)
        compare(json_objects(data), rows, EXPECTED, "json")
        compare(read_with_jq(jq, data), rows, EXPECTED, "jq")

        # Nobody selected: the list is there and empty.
        with open(os.path.join(directory, "LIST.JSN"), "wb") as f:
            f.write(b"an old list")
        data, console = run(selvan, directory, JSON_CONFIG, "LIST.JSN", 255)
        check(data == b"", "with nobody selected the list holds %r" % data[:80])
        check("Adding" not in console, "a header or footer was copied:\n" + console)

    if failures:
        for failure in failures:
            print("FAIL: " + failure)
        print("FAIL: the JSON Lines list read back differs in %d place(s)" % len(failures))
        return 1
    print("PASS: the JSON Lines list reads back with json and jq, field by field as the CSV"
          " (%d users, sorted)" % len(EXPECTED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
