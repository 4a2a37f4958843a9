#!/usr/bin/env python3
"""Holds the program's code page 437 to UTF-8 table against Python's cp437 codec: the 128 codes
from 128 up must give the same characters, and the codes below 128 must stay as they are.

    check_cp437.py CP437_TABLE_BINARY

Prints PASS or every code that differs, and exits non-zero on any failure.
"""
import subprocess
import sys


def main():
    if len(sys.argv) != 2:
        print("usage: check_cp437.py CP437_TABLE_BINARY", file=sys.stderr)
        return 2
    result = subprocess.run([sys.argv[1]], capture_output=True, timeout=60)
    if result.returncode != 0:
        print("FAIL: the table program exited with status %d" % result.returncode)
        return 1
    try:
        table = result.stdout.decode("utf-8")
    except UnicodeDecodeError as error:
        print("FAIL: the table is not UTF-8: %s" % error)
        return 1
    expected = bytes(range(128)).decode("ascii") + bytes(range(128, 256)).decode("cp437")
    if len(table) != 256:
        print("FAIL: %d characters for 256 codes" % len(table))
        return 1
    wrong = [code for code in range(256) if table[code] != expected[code]]
    for code in wrong:
        print("FAIL: code %d (0x%02X) gives U+%04X, the cp437 codec U+%04X"
              % (code, code, ord(table[code]), ord(expected[code])))
    if wrong:
        print("FAIL: %d of 256 codes differ" % len(wrong))
        return 1
    print("PASS: all 128 codes from 128 up match the cp437 codec; codes below 128 are unchanged")
    return 0


if __name__ == "__main__":
    sys.exit(main())
