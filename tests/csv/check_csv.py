#!/usr/bin/env python3
"""Runs selvan on a small BBS written here byte by byte, with OUTPUT_FORMAT CSV and
OUTPUT_ENCODING UTF8, and reads the list back with Python's csv module: every row and field must
be the rendering of the stored bytes, translated from code page 437.

    check_csv.py SELVAN_BINARY

Prints PASS or the differences, and exits non-zero on any failure.
"""
import csv
import io
import os
import struct
import subprocess
import sys
import tempfile

RECORD_SIZE = 585
STATUS_SIZE = 6253
STATUS_DATA_PATH = 814  # length byte, then the path

# Offsets of the user record fields used here: (offset, room) for strings.
USER_NAME = (0, 36)
USER_REAL_NAME = (37, 36)
USER_ADDRESS = (74, 30)
USER_CITY_STATE = (136, 30)
SYSOP_NOTE = (167, 30)
LAST_CALL_DATE = 198
PHONE = (219, 12)
USER_ZIP = (232, 10)
VOTES = 411  # 20 bytes
USER_NUMBER = 464
SECURITY_LEVEL = 497

COLUMNS = ["USER_NUMBER", "USER_NAME", "USER_REAL_NAME", "USER_ADDRESS", "USER_CITY_STATE_ZIP",
           "SYSOP_NOTE", "PHONE", "LAST_CALL_DATE", "VOTES", "SECURITY_LEVEL"]


class User:
    def __init__(self, number, name, real_name=b"", address=b"", city=b"", zip_code=b"",
                 note=b"", phone=b"", level=10, last_call=(1996, 3, 9), votes=(0,) * 20):
        self.number, self.name, self.real_name = number, name, real_name
        self.address, self.city, self.zip_code, self.note = address, city, zip_code, note
        self.phone, self.level, self.last_call, self.votes = phone, level, last_call, votes

    def record(self):
        data = bytearray(RECORD_SIZE)

        def put(field, text):
            offset, room = field
            assert len(text) <= room, text
            data[offset] = len(text)
            data[offset + 1:offset + 1 + len(text)] = text

        put(USER_NAME, self.name)
        put(USER_REAL_NAME, self.real_name)
        put(USER_ADDRESS, self.address)
        put(USER_CITY_STATE, self.city)
        put(USER_ZIP, self.zip_code)
        put(SYSOP_NOTE, self.note)
        put(PHONE, self.phone)
        year, month, day = self.last_call
        struct.pack_into("<H", data, LAST_CALL_DATE, ((year - 1900) << 9) | (month << 5) | day)
        data[VOTES:VOTES + 20] = bytes(self.votes)
        struct.pack_into("<h", data, USER_NUMBER, self.number)
        data[SECURITY_LEVEL] = self.level
        return bytes(data)

    def expected_row(self):
        """The fields as the list shows them, in code page 437, then as text."""
        year, month, day = self.last_call
        fields = [
            b"#%d" % self.number,
            proper_case(self.name),
            self.real_name,
            self.address,
            self.city + b" " + self.zip_code,
            self.note,
            self.phone,
            b"%04d-%02d-%02d" % (year, month, day),
            b",".join(b"%d" % v for v in self.votes),
            b"%d" % self.level,
        ]
        return [f.decode("cp437") for f in fields]


def proper_case(text):
    """First letter of each word as stored, later capitals made small; any byte below 'A'
    starts a new word."""
    out = bytearray()
    word_start = True
    for code in text:
        if code < ord("A"):
            word_start = True
            out.append(code)
            continue
        out.append(code + 32 if not word_start and code <= ord("Z") else code)
        word_start = False
    return bytes(out)


# Code page 437: 0x81 u-umlaut, 0x82 e-acute, 0x87 c-cedilla, 0x94 o-umlaut, 0x8E A-umlaut,
# 0xE1 sharp s, 0x9C pound sign.
USERS = [
    User(1, b"JOHN SMITH", b"Smith, John", b'12 "Old Mill" Lane', b"Z\x81rich,", b"8001",
         b"plain", b"555-123-4567", 20, votes=(1, 2, 3) + (0,) * 17),
    User(2, b"FRAN\x87OIS CAF\x82", b"Fran\x87ois Caf\x82", b"Rue de l'\x82glise, 4",
         b"Gen\x8Ave", b"1201", b'caf\x82 "au lait"\r\nline two', b"022-555-0199", 30,
         last_call=(1999, 12, 31)),
    User(3, b"LOW LEVEL", level=5),  # not selected
    User(7, b"STALE RECORD", level=99),  # its number is not its position: not a user
    User(5, b"J\x94RG M\x81LLER", b"J\x94rg M\x81ller", b"Stra\xE1e 1", b"K\x94ln", b"50667",
         b'"', b"0221-555", 10, votes=(255,) * 20),
    User(6, b"ANN LEE", b"", b"", b"", b"", b"\x9C5, paid", b"", 200),
]
SELECTED = [u for u in USERS if u.level >= 10 and u.number != 7]

CONFIG = (
    "% a list for the mail merge\r\n"
    "STATUS_PATH C:\\BBS\r\n"
    "OUTPUT_PATH LIST.CSV\r\n"
    "OUTPUT_FORMAT CSV\r\n"
    "OUTPUT_ENCODING UTF8\r\n"
    "SINGLE_LINE 5\r\n"  # no effect on CSV
    "SEARCH_SL >= {level}\r\n"
    + "".join(c + "\r\n" for c in COLUMNS)
)

def write_bbs(directory, users):
    """The BBS on drive C: under `directory`: STATUS.DAT in C:\\BBS naming C:\\BBS\\DATA\\, and
    USER.LST there with an empty record 0 and then the users' records."""
    bbs = os.path.join(directory, "c", "bbs")
    os.makedirs(os.path.join(bbs, "data"))
    status = bytearray(STATUS_SIZE)
    path = b"C:\\BBS\\DATA\\"
    status[STATUS_DATA_PATH] = len(path)
    status[STATUS_DATA_PATH + 1:STATUS_DATA_PATH + 1 + len(path)] = path
    with open(os.path.join(bbs, "STATUS.DAT"), "wb") as f:
        f.write(status)
    with open(os.path.join(bbs, "data", "USER.LST"), "wb") as f:
        f.write(bytes(RECORD_SIZE) + b"".join(u.record() for u in users))


def run_selvan(selvan, directory, config):
    """Runs selvan in `directory` with `config` as SELVAN.CFG; gives its exit status and its
    console (standard error) as text."""
    with open(os.path.join(directory, "SELVAN.CFG"), "w", newline="") as f:
        f.write(config)
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "dumb",
                   "SELVAN_DRIVE_C": os.path.join(directory, "c")}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            environment[name] = os.environ[name]
    result = subprocess.run([selvan], cwd=directory, env=environment, capture_output=True,
                            timeout=60)
    return result.returncode, result.stderr.decode("utf-8", "replace")


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def run(selvan, directory, level):
    status, stderr = run_selvan(selvan, directory, CONFIG.format(level=level))
    check(status == 0, "exit status %d, console:\n%s" % (status, stderr))
    check("Reading USER.LST ... " not in stderr, "a measuring pass ran:\n" + stderr)
    check("Reading USER.LST and Writing LIST.CSV ... Done!" in stderr,
          "no writing line on the console:\n" + stderr)
    with open(os.path.join(directory, "LIST.CSV"), "rb") as f:
        return f.read()


def compare_rows(data, expected_rows):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        check(False, "the list is not UTF-8: %s" % error)
        return
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    check(len(rows) == len(expected_rows),
          "%d rows read, %d expected" % (len(rows), len(expected_rows)))
    for number, (row, expected) in enumerate(zip(rows, expected_rows), 1):
        if not check(len(row) == len(expected),
                     "row %d: %d fields, %d expected: %r" % (number, len(row), len(expected), row)):
            continue
        for column, got, want in zip(COLUMNS, row, expected):
            check(got == want, "row %d, %s: %r, expected %r" % (number, column, got, want))
    # The exact bytes: minimal quoting and CR LF after every row, as a standard writer makes them.
    written = io.StringIO(newline="")
    csv.writer(written, lineterminator="\r\n").writerows(expected_rows)
    check(data == written.getvalue().encode("utf-8"),
          "the bytes differ from the standard CSV form:\n%r\n%r"
          % (data, written.getvalue().encode("utf-8")))


def main():
    if len(sys.argv) != 2:
        print("usage: check_csv.py SELVAN_BINARY", file=sys.stderr)
        return 2
    selvan = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as directory:
        write_bbs(directory, USERS)

        compare_rows(run(selvan, directory, 10), [COLUMNS] + [u.expected_row() for u in SELECTED])
        # Nobody selected: the row of column names alone.
        compare_rows(run(selvan, directory, 255), [COLUMNS])

    if failures:
        for failure in failures:
            print("FAIL: " + failure)
        print("FAIL: the CSV list read back differs in %d place(s)" % len(failures))
        return 1
    print("PASS: the CSV list reads back field by field (%d users)" % len(SELECTED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
