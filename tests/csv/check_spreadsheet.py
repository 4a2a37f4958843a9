#!/usr/bin/env python3
"""Runs selvan on a small BBS whose users' texts begin with each character that starts a
spreadsheet formula (= + - @ TAB CR) and with none, with dates from 1936 on, an empty one and an
impossible one, and reads the lists back as today's tools read them:

    check_spreadsheet.py SELVAN_BINARY JQ_BINARY   the CSV list by Python's csv module and by
                                                   csvkit's type inference (csvstat), the JSON
                                                   Lines list's dates by jq's strptime
    check_spreadsheet.py --libreoffice SELVAN_BINARY
                                                   the CSV list converted to xlsx by LibreOffice
                                                   (headless), its cells read back by openpyxl

The CSV list is written with the defaults of the layout (no OUTPUT_ENCODING, OUTPUT_DATES or
CSV_FORMULAS line): it must be UTF-8, every cell that would start a formula must come back as a
text cell that shows its text behind an apostrophe, and no cell as a formula; a number stays a
number; every date is YYYY-MM-DD with its full year (1936, not 2036), and a stored date that is
no date is empty.

Prints PASS, SKIP (LibreOffice only: exit status 77, when it could not be installed here) or the
differences, and exits non-zero on any failure.
"""
import csv
import io
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

import check_csv

USER_ADDRESS = (74, 30)
ACCESS_RESTRICTION_FLAGS = 509  # four bytes; bit n is the letter with code 64 + n
BIRTHDAY = 492
LAST_CALL_DATE = 198
COLUMNS = ["USER_NUMBER", "USER_REAL_NAME", "USER_ADDRESS", "ACCESS_RESTRICTION_FLAGS",
           "SECURITY_LEVEL", "BIRTHDAY", "LAST_CALL_DATE"]
FORMULA_STARTS = "=+-@\t\r"


def packed(year, month, day):
    return ((year - 1900) << 9) | (month << 5) | day


class User(check_csv.User):
    """A user of the CSV check with an address, access flags and a birthday of its own."""

    def __init__(self, number, real_name, address, flags, birthday, last_call, level):
        super().__init__(number, b"USER %d" % number, real_name=real_name, level=level,
                         last_call=last_call)
        self.street, self.flags, self.birthday = address, flags, birthday

    def record(self):
        data = bytearray(super().record())
        offset, room = USER_ADDRESS
        data[offset] = len(self.street)
        data[offset + 1:offset + 1 + len(self.street)] = self.street
        bits = sum(1 << (ord(letter) - 64) for letter in self.flags)
        struct.pack_into("<I", data, ACCESS_RESTRICTION_FLAGS, bits)
        struct.pack_into("<H", data, BIRTHDAY, self.birthday)
        return bytes(data)


# The texts, and for each date the text it must come out as (empty for no date).
USERS = [
    (User(1, b"=cmd|' /C calc'!A0", b"Main Street 1", "AC", packed(1936, 4, 7), (2026, 12, 24),
          30), "1936-04-07", "2026-12-24"),
    (User(2, b"+1+2", b"@SUM(A1:A9)", "", packed(2000, 2, 29), (2000, 2, 29), 30),
     "2000-02-29", "2000-02-29"),
    (User(3, b"-2+3", b"\tTAB", "Z", 0, (1999, 12, 31), 30), "", "1999-12-31"),
    (User(4, b"\r=1", b"=HYPERLINK(\"x\")", "B", packed(1999, 2, 29), (1985, 1, 1), 30),
     "", "1985-01-01"),
    (User(5, b"Ren\x82e Plain", b"-12", "", packed(1960, 12, 31), (2027, 12, 31), 30),
     "1960-12-31", "2027-12-31"),
]

CONFIG = ("STATUS_PATH C:\\BBS\r\n"
          "OUTPUT_PATH {name}\r\n"
          "OUTPUT_FORMAT {format}\r\n"
          + "".join(c + "\r\n" for c in COLUMNS))

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def starts_formula(text):
    if not text or text[0] not in FORMULA_STARTS:
        return False
    number = text[1:] if text[0] == "-" else text
    digits = sum(c.isdigit() for c in number)
    return not (digits > 0 and number.count(".") <= 1 and digits + number.count(".") == len(number))


def texts(user):
    """The texts of a user's cells before the guard: as the list shows them."""
    flags = "@" + "".join(sorted(user.flags))
    return ["#%d" % user.number, user.real_name.decode("cp437"), user.street.decode("cp437"),
            flags, "%d" % user.level]


def write_list(selvan, directory, list_format, name):
    status, console = check_csv.run_selvan(selvan, directory,
                                           CONFIG.format(name=name, format=list_format))
    check(status == 0, "%s: exit status %d, console:\n%s" % (list_format, status, console))
    with open(os.path.join(directory, name), "rb") as f:
        return f.read()


def check_csv_cells(data):
    """Python's csv module: every guarded cell is its text behind an apostrophe, the rest are
    the texts themselves."""
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), strict=True))
    check(rows[:1] == [COLUMNS], "the first row is not the column names: %r" % rows[:1])
    check(len(rows) == 1 + len(USERS), "%d rows, %d expected" % (len(rows), 1 + len(USERS)))
    for row, (user, birthday, last_call) in zip(rows[1:], USERS):
        expected = [("'" + t if starts_formula(t) else t) for t in texts(user)]
        check(row == expected + [birthday, last_call],
              "user %d: %r, expected %r" % (user.number, row, expected + [birthday, last_call]))
    guarded = sum(starts_formula(t) for user, _, _ in USERS for t in texts(user))
    check(guarded == 12, "the users hold %d guarded texts, 12 meant" % guarded)


def check_csvstat(data, directory):
    """csvkit's type inference takes both date columns for dates, the 1936 birthday as 1936."""
    path = os.path.join(directory, "STATS.CSV")
    with open(path, "wb") as f:
        f.write(data)
    result = subprocess.run([sys.executable, "-m", "csvkit.utilities.csvstat", "--csv", path],
                            capture_output=True, timeout=120)
    if not check(result.returncode == 0, "csvstat failed: %s" % result.stderr.decode()):
        return
    stats = {row["column_name"]: row
             for row in csv.DictReader(io.StringIO(result.stdout.decode("utf-8")))}
    for column, smallest, largest in (("BIRTHDAY", "1936-04-07", "2000-02-29"),
                                      ("LAST_CALL_DATE", "1985-01-01", "2027-12-31")):
        row = stats.get(column, {})
        check(row.get("type") == "Date", "csvstat: %s is %r, not Date" % (column, row.get("type")))
        check(row.get("min") == smallest and row.get("max") == largest,
              "csvstat: %s from %r to %r, expected %s to %s"
              % (column, row.get("min"), row.get("max"), smallest, largest))
    check(stats.get("BIRTHDAY", {}).get("nulls") == "True",
          "csvstat: the birthdays that are no date are not empty cells")


def check_json_dates(data, jq):
    """jq's strptime("%Y-%m-%d") reads every date that is not empty."""
    lines = data.decode("utf-8").splitlines()
    check(len(lines) == len(USERS), "%d JSON lines, %d users" % (len(lines), len(USERS)))
    expected = []
    for (user, birthday, last_call), line in zip(USERS, lines):
        member = json.loads(line)
        check(member["BIRTHDAY"] == birthday and member["LAST_CALL_DATE"] == last_call,
              "JSON, user %d: %r" % (user.number, line))
        expected += [d + "T00:00:00Z" for d in (birthday, last_call) if d]
    program = ('(.BIRTHDAY, .LAST_CALL_DATE) | select(. != "") | strptime("%Y-%m-%d") | mktime'
               ' | todate')
    result = subprocess.run([jq, "-r", program], input=data, capture_output=True, timeout=60)
    check(result.returncode == 0, "jq: %s" % result.stderr.decode("utf-8", "replace"))
    got = result.stdout.decode().split()
    check(got == expected, "jq read the dates as %r, expected %r" % (got, expected))


def check_libreoffice(data, directory):
    """LibreOffice converts the list to xlsx: no cell is a formula, every guarded cell is a
    text cell that shows the apostrophe and its text, and the number stays a number."""
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        print("SKIP: LibreOffice (libreoffice-calc-nogui) could not be installed on this machine")
        return 77
    import openpyxl  # from python3-openpyxl

    source = os.path.join(directory, "LIST.CSV")
    with open(source, "wb") as f:
        f.write(data)
    profile = pathlib.Path(directory, "profile").as_uri()
    result = subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless",
                             "--convert-to", "xlsx", "--outdir", directory, source],
                            capture_output=True, timeout=240)
    book = os.path.join(directory, "LIST.xlsx")
    if not check(result.returncode == 0 and os.path.exists(book),
                 "soffice --convert-to xlsx failed (%d): %s"
                 % (result.returncode, result.stderr.decode("utf-8", "replace"))):
        return 1
    sheet = openpyxl.load_workbook(book).active
    rows = list(sheet.iter_rows(min_row=2))
    check(len(rows) == len(USERS), "the sheet has %d users' rows" % len(rows))
    for cells, (user, _, _) in zip(rows, USERS):
        for cell, text in zip(cells, texts(user)):
            where = "user %d, %s" % (user.number, cell.coordinate)
            check(cell.data_type != "f", "%s is a formula: %r" % (where, cell.value))
            if starts_formula(text):
                # Calc keeps a line break inside a cell as LF.
                shown = ("'" + text).replace("\r", "\n")
                check(cell.data_type == "s" and str(cell.value).replace("\r", "\n") == shown,
                      "%s: %r (%s), expected the text %r" % (where, cell.value, cell.data_type,
                                                            shown))
            elif text == "-12":
                check(cell.data_type == "n" and cell.value == -12,
                      "%s: %r (%s), expected the number -12" % (where, cell.value,
                                                               cell.data_type))
    return 0


def main():
    libreoffice = sys.argv[1:2] == ["--libreoffice"]
    arguments = sys.argv[2:] if libreoffice else sys.argv[1:]
    if len(arguments) != (1 if libreoffice else 2):
        print(__doc__, file=sys.stderr)
        return 2
    selvan = os.path.abspath(arguments[0])
    status = 0
    with tempfile.TemporaryDirectory() as directory:
        check_csv.write_bbs(directory, [user for user, _, _ in USERS])
        data = write_list(selvan, directory, "CSV", "LIST.CSV")
        if libreoffice:
            status = check_libreoffice(data, directory)
        else:
            check_csv_cells(data)
            check_csvstat(data, directory)
            check_json_dates(write_list(selvan, directory, "JSON", "LIST.JSN"), arguments[1])
    if failures:
        for failure in failures:
            print("FAIL: " + failure)
        print("FAIL: the lists read back differ in %d place(s)" % len(failures))
        return 1
    if status == 77:
        return status
    print("PASS: the lists read back as text cells, numbers and dates (%d users)" % len(USERS))
    return status


if __name__ == "__main__":
    sys.exit(main())
