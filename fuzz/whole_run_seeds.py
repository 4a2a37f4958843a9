#!/usr/bin/env python3
"""Writes the seed corpus of the whole-run fuzz target, fuzz/corpus/whole_run, in the target's
input layout (see whole_run_fuzzer.cpp): 20 control bytes, a user count, 24 bytes per user,
then SELVAN.CFG, SELVAN.FON, HEADER.TXT and FOOTER.TXT separated by SEP. Run it again after a
change of the layout; the seeds are committed.
"""
import os
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'whole_run')
SEP = b'\n%%%\n'  # between the texts
os.makedirs(out, exist_ok=True)
def date(y, m, d): return ((y - 1900) << 9) | (m << 5) | d
# A user's 24 bytes; `twin` (1 on) takes the texts of an earlier user, changed as `change` says
# (1 the case of the letters turned, 2 the last character changed, 4 one character shorter).
# Bit 5 of `mode` puts the birthday, in the year of `bday`, on the day that `bday & 7` picks:
# 0 28 February, 1 29 February, 2 1 March, 3 1 January, 4 31 December, 5 today, 6 the day
# before, 7 the day after. A `today` month of 0xF0 + k picks the day k of 28 February,
# 29 February, 1 March, 31 December, 1 January, 27 February, 30 December, 2 January.
def user(mode=0, sl=10, dsl=10, ar=0, bday=date(1970,6,15), last=date(2026,11,1), phones=(0,1,2), seed=1, twin=0, change=0):
    return bytes([mode, sl, dsl]) + struct.pack('<I', ar) + struct.pack('<HH', bday, last) + bytes(phones) + struct.pack('>Q', seed) + bytes([twin, change])
def flag(letters):
    v = 0
    for c in letters: v |= 1 << (ord(c) - 64)
    return v
# A file error: the file (1 SELVAN.CFG, 2 SELVAN.FON, 3 STATUS.DAT, 4 USER.LST at the data path,
# 5 at the other path, 6 HEADER.TXT, 7 FOOTER.TXT) and what fails (0 open, 1 read, 2 the
# end-of-file test, 3 close, 4 the record count, 5 seek).
def fault_of(file, kind): return file | (kind << 3)
# A sort key of the control bytes: the keyword's slot (1 to 68, 69 NEXT_BIRTHDAY) and the
# direction.
def key(slot, descending=False): return slot | (128 if descending else 0)
# The birthday window of the control bytes: the operator (1 <, 2 <=, 3 =, 4 <>, 5 >=, 6 >) and
# the days (0 to 511).
def window(op, days): return (op | (128 if days >= 256 else 0), days % 256)
def seed(name, files=0, paths=0, layout=0, gap=0, today=(2026,12,22), host=0, status_cut=0, trailing=0, limit=0, noise=7, fault=0, sort=(0, 0), birthday=(0, 0), users=(), cfg=b'', fon=b'', header=b'', footer=b''):
    y, m, d = today
    control = bytes([files, paths, layout, gap, (y - 1970) % 70, m if m >= 0xF0 else m - 1, d - 1, host]) + struct.pack('<HHH', status_cut, trailing, limit) + bytes([noise, fault]) + bytes(sort) + bytes(birthday)
    assert len(control) == 20
    data = control + bytes([len(users)]) + b''.join(users) + cfg + SEP + fon + SEP + header + SEP + footer
    open(os.path.join(out, name), 'wb').write(data)
FON = b'555\r\nlocal exchanges\r\n123\r\n456\r\n'
some = [user(sl=s, dsl=s // 2, ar=flag(a), bday=b, last=l, phones=p, seed=i + 1)
        for i, (s, a, b, l, p) in enumerate([
            (5, '', date(1990, 1, 1), date(2026, 12, 22), (0, 1, 2)),
            (20, 'A', date(1960, 12, 23), date(2026, 1, 1), (1, 0x40, 0x80)),
            (30, 'AB', date(2008, 12, 22), date(2025, 12, 22), (0x80, 0xC0, 0)),
            (255, 'Z', date(2026, 12, 31), date(1984, 5, 5), (2, 3, 1)),
            (50, 'ACZ', 0, 0, (0x41, 0x42, 0x43)),
        ])]
seed('blocks-header-footer', files=1 | 2 | 4, paths=4 | 8, users=some, cfg=b'USER_NAME\r\nSEARCH_SL >= 20\r\nPHONE\r\nPASSWORD\r\n', fon=FON, header=b'Mailing list\r\n\r\n', footer=b'-- end\r\n')
seed('single-line-ages', paths=1, layout=4, gap=2, users=some + [user(bday=date(2026, 12, 23), seed=9)], cfg=b'USER_AGE\r\nEXTRA_PHONE\r\nUSER_NAME\r\nBIRTHDAY\r\nSEARCH_AGE >= 0\r\n')
seed('single-line-gap1-utf8', paths=2, layout=4 | 2, gap=1, users=some, cfg=b'USER_CITY_STATE_ZIP\r\nUSER_NUMBER\r\nEXTRA_PHONE\r\nCOLORS\r\nVOTES\r\nTOTAL_TIME_ON\r\n')
seed('csv-utf8-passwords', paths=1, layout=1 | 2 | 8, users=some, cfg=b'PASSWORD\r\nUSER_NAME\r\nSYSOP_NOTE\r\nSEARCH_AR >= A\r\n')
seed('csv-masked-nobody', paths=3, layout=1, users=some, cfg=b'PASSWORD\r\nSEARCH_SL < 0\r\n')
seed('local-phone', files=1, layout=16, users=some, cfg=b'PHONE\r\nPHONE_2\r\n', fon=FON)
seed('remote-phone2', files=1, layout=32, users=some, cfg=b'PHONE_2\r\nSEARCH_LOCAL_PHONE EXTRAPHONE\r\n', fon=FON)
seed('missing-exchanges', layout=16, users=some, cfg=b'PHONE\r\n')
seed('single-user', users=some, cfg=b'SEARCH_USER_NUMBER 3\r\nUSER_NAME\r\n')
seed('user-number-past-end', layout=4, gap=3, users=some, cfg=b'SEARCH_USER_NUMBER 9\r\nUSER_NAME\r\n')
seed('nobody-listed', files=2 | 4, paths=4 | 8, users=some, cfg=b'SEARCH_DSL > 200\r\n', header=b'head', footer=b'foot\rfoot2\n')
seed('full-disk', files=128 | 2, paths=4, limit=300, users=some, cfg=b'USER_NAME\r\nUSER_ADDRESS\r\n', header=b'header line\r\n' * 5)
seed('full-disk-csv', files=128, paths=1, layout=1, limit=1000, users=some, cfg=b'USER_NAME\r\nVOTES\r\n')
seed('status-check-alt', host=0x10 | 0x20 | 0x40, users=some, cfg=b'USER_NAME\r\n')
seed('status-check-data', host=0x10 | 0x40, users=some, cfg=b'USER_NAME\r\n')
seed('status-long-data-path', host=3, users=some, cfg=b'USER_NAME\r\n')
seed('status-short', files=16, status_cut=6000, users=some, cfg=b'USER_NAME\r\n')
seed('status-missing', files=8, users=some, cfg=b'USER_NAME\r\n')
seed('users-missing', host=0x20, users=some, cfg=b'USER_NAME\r\n')
seed('output-is-configuration', users=some, cfg=b'OUTPUT_PATH selvan.cfg\r\nUSER_NAME\r\n')
seed('output-is-header', files=2, users=some, cfg=b'OUTPUT_HEADER_PATH LIST.TXT\r\nUSER_NAME\r\n')
seed('trailing-partial-record', files=64, trailing=300, users=some, cfg=b'USER_NAME\r\nSEARCH_LAST_CALL_DAYS <= 365\r\n')
seed('invalid-numbers', users=[user(mode=3 | (k << 2), seed=k) for k in range(4)] + some, cfg=b'USER_NAME\r\n')
seed('no-users', users=[], cfg=b'USER_NAME\r\n')
seed('header-is-user-file', files=0, users=some[:2], cfg=b'OUTPUT_HEADER_PATH C:\\BBS\\DATA\\USER.LST\r\nUSER_NAME\r\n')
seed('criteria-flags-within', users=some + [user(ar=flag('AB'), seed=11), user(ar=1, seed=12), user(ar=flag('AC'), seed=13)], cfg=b'SEARCH_AR <= AB\r\nUSER_NAME\r\nACCESS_RESTRICTION_FLAGS\r\n')
seed('criteria-flags-differ', users=some + [user(ar=flag('AB'), seed=11), user(ar=(1 << 27) | flag('AB'), seed=12)], cfg=b'SEARCH_AR <> AB\r\nACCESS_RESTRICTION_FLAGS\r\n')
seed('criteria-age-and-calls', today=(2000, 1, 15), users=some + [user(bday=date(1960, 12, 31), last=date(1999, 12, 31), seed=14), user(bday=date(2000, 1, 15), last=date(2000, 1, 16), seed=15)], cfg=b'SEARCH_AGE < 40\r\nSEARCH_LAST_CALL_DAYS <> 1\r\nUSER_AGE\r\nLAST_CALL_DATE\r\n')
seed('criteria-levels', users=[user(sl=s, dsl=255 - s, seed=s) for s in (0, 1, 99, 100, 101, 254, 255)], cfg=b'SEARCH_SL > 99\r\nSEARCH_DSL <= 155\r\nSECURITY_LEVEL\r\nDOWNLOAD_SECURITY_LEVEL\r\n')
seed('fault-user-file-read', layout=4, gap=1, fault=fault_of(4, 1), users=some, cfg=b'USER_NAME\r\n')
seed('fault-user-file-close', fault=fault_of(4, 3), users=some, cfg=b'USER_NAME\r\n')
seed('fault-user-count', fault=fault_of(4, 4), users=some, cfg=b'SEARCH_USER_NUMBER 2\r\nUSER_NAME\r\n')
seed('fault-user-seek', fault=fault_of(4, 5), users=some, cfg=b'USER_NAME\r\n')
seed('fault-probe-open', host=0x10 | 0x40, fault=fault_of(4, 0), users=some, cfg=b'USER_NAME\r\n')
seed('fault-configuration-end', fault=fault_of(1, 2), users=some, cfg=b'USER_NAME\r\n')
seed('fault-configuration-close', fault=fault_of(1, 3), users=some, cfg=b'USER_NAME\r\n')
seed('fault-exchanges-read', files=1, layout=16, fault=fault_of(2, 1), users=some, cfg=b'PHONE\r\n', fon=FON)
seed('fault-status-close', fault=fault_of(3, 3), users=some, cfg=b'USER_NAME\r\n')
seed('fault-status-short-close', files=16, status_cut=100, fault=fault_of(3, 3), users=some, cfg=b'USER_NAME\r\n')
seed('fault-header-read', files=2, paths=4, fault=fault_of(6, 1), users=some, cfg=b'USER_NAME\r\n', header=b'head\r\n')
seed('fault-footer-close', files=4, paths=8, fault=fault_of(7, 3), users=some, cfg=b'USER_NAME\r\n', footer=b'foot\r\n')
seed('everything', files=1 | 2 | 4, paths=4 | 8, layout=4, gap=1, users=some * 3, cfg=b''.join(k + b'\r\n' for k in [
    b'USER_NAME', b'USER_REAL_NAME', b'USER_ADDRESS', b'USER_COMPUTER_TYPE', b'USER_CITY_STATE_ZIP', b'SYSOP_NOTE', b'LAST_CALL_DATE', b'LAST_CALL_TIME', b'PASSWORD', b'PHONE', b'PHONE_2', b'EXTRA_STRING_1', b'EXTRA_STRING_2', b'EXTRA_STRING_3', b'EXTRA_DATE_1', b'EXTRA_DATE_2', b'EXTRA_NUMBER_1', b'EXTRA_NUMBER_2', b'EXTRA_NUMBER_3', b'EXTRA_NUMBER_4', b'EXTRA_CHARACTER_1', b'EXTRA_CHARACTER_2', b'EXTRA_CHARACTER_3', b'EXTRA_CHARACTER_4', b'EXTRA_PHONE', b'VOTES', b'CALL_SPREAD', b'TOTAL_TIME_ON', b'UPLOAD_KBYTES', b'DOWNLOAD_KBYTES', b'USER_NUMBER', b'PRIVATE_POST', b'PUBLIC_POST', b'FEEDBACK', b'TOTAL_NUMBER_OF_CALLS', b'NUMBER_OF_UPLOADS', b'NUMBER_OF_DOWNLOADS', b'FOWARDED_MAIL', b'HIGHEST_BAUD', b'MINUTES_ON_SYSTEM_LAST_CALL', b'MAIL_CREDIT', b'MAIL_DEBIT', b'FILE_POINTS', b'MINUTES_IN_TIME_BANK', b'BIRTHDAY', b'SECURITY_LEVEL', b'DOWNLOAD_SECURITY_LEVEL', b'HELP_LEVEL', b'NUMBER_OS_SCREEN_COLUMNS', b'NUMBER_OF_SCREEN_LINES', b'NUMBER_OF_CALLS_TO_SYSTEM_TODAY', b'ILLEGAL_LOGON_ATTEMPTS', b'GENDER', b'DEFAULT_YES_NO', b'ACCESS_RESTRICTION_FLAGS', b'SPECIAL_FLAGS', b'DATE_FIRST_ON', b'EXPIRATION_DATE', b'COLORS', b'TIME_DEPOSITED_IN_BANK_LAST_CALL', b'TIME_WITHDRAW_FROM_BANK_LAST_CALL', b'ADJUSTED_TIME_DATE_OF_LAST_CALL', b'CONFIGURATION_FLAGS', b'LAST_MESSAGE_SECTION', b'LAST_FILE_SECTION', b'USER_AGE', b'SEARCH_REMOTE_PHONE']), fon=FON, header=b'\xef\xbb\xbfheader\r\n', footer=b'footer\x1aafter')
# Layout bits beyond the first six: 64 OUTPUT_FORMAT JSON, 128 SHOW_PASSWORDS behind the input's
# lines. Slots of sort keys: 1 USER_NAME, 2 USER_REAL_NAME, 8 LAST_CALL_TIME, 9 PASSWORD,
# 21 EXTRA_CHARACTER_1, 28 TOTAL_TIME_ON, 31 USER_NUMBER, 38 FOWARDED_MAIL, 45 BIRTHDAY,
# 46 SECURITY_LEVEL, 47 DOWNLOAD_SECURITY_LEVEL, 53 GENDER, 66 USER_AGE.
tied = [user(sl=s, dsl=d, bday=b, seed=20 + i) for i, (s, d, b) in enumerate([
    (10, 1, date(1999, 12, 31)), (20, 1, date(2000, 1, 1)), (10, 2, date(1999, 12, 31)),
    (20, 2, date(1960, 2, 29)), (10, 1, date(2000, 1, 1)), (30, 1, date(1961, 2, 29)),
    (20, 1, 0), (10, 2, date(1975, 13, 5))])]
seed('sort-level-descending-ties', sort=(key(46, True), 0), users=tied, cfg=b'SECURITY_LEVEL\r\nDOWNLOAD_SECURITY_LEVEL\r\n')
seed('sort-two-keys', paths=1, layout=1, sort=(key(46), key(47, True)), users=tied, cfg=b'SECURITY_LEVEL\r\nDOWNLOAD_SECURITY_LEVEL\r\n')
seed('sort-four-keys-and-more', sort=(key(21), 0), users=tied + some, cfg=b'SORT_BY GENDER DESCENDING\r\nSORT_BY EXTRA_CHARACTER_1\r\nSORT_BY USER_AGE\r\nSORT_BY SECURITY_LEVEL\r\nEXTRA_CHARACTER_1\r\nGENDER\r\n')
seed('sort-dates-full-year', layout=4, gap=1, sort=(key(45), 0), users=tied, cfg=b'BIRTHDAY\r\nUSER_AGE\r\n')
seed('sort-reals-and-signed', sort=(key(28, True), key(38)), users=tied + some, cfg=b'TOTAL_TIME_ON\r\nFOWARDED_MAIL\r\nSORT_BY UPLOAD_KBYTES\r\n')
seed('sort-text-folded', paths=1, layout=1 | 2, sort=(key(1), key(2, True)), users=tied + some, cfg=b'USER_NAME\r\nUSER_REAL_NAME\r\nSORT_BY SYSOP_NOTE\r\nSORT_BY VOTES\r\n')
seed('sort-time-and-number', layout=4, gap=2, sort=(key(8), key(31, True)), users=some + tied, cfg=b'LAST_CALL_TIME\r\n')
seed('sort-password-shown-later', layout=1 | 128, sort=(key(9, True), 0), users=tied, cfg=b'PASSWORD\r\n')
# The first user's password is empty (seed 154 at position 1), the others' are not.
seed('sort-password-masked', layout=1, sort=(key(9, True), key(46)), users=[user(sl=20, seed=154)] + tied, cfg=b'PASSWORD\r\nSECURITY_LEVEL\r\n')
seed('birthday-year-end', birthday=window(2, 30), users=tied + some + [user(bday=date(1980, 1, 21), seed=40), user(bday=date(1980, 1, 20), seed=41)], cfg=b'BIRTHDAY\r\n')
seed('birthday-today', today=(2026, 2, 28), birthday=window(3, 0), users=tied + some, cfg=b'BIRTHDAY\r\n')
seed('birthday-leap-year', today=(2028, 2, 28), birthday=window(1, 2), users=tied + some + [user(bday=date(2000, 2, 29), seed=42), user(bday=date(1900, 2, 29), seed=43)], cfg=b'BIRTHDAY\r\n')
seed('birthday-after-leap-day', today=(2028, 3, 1), birthday=window(5, 364), users=tied + [user(bday=date(2000, 2, 29), seed=44), user(bday=date(1999, 2, 28), seed=45)], cfg=b'BIRTHDAY\r\nSEARCH_SL >= 10\r\n')
seed('birthday-far', birthday=window(6, 300), sort=(key(45, True), 0), users=tied + some, cfg=b'BIRTHDAY\r\n')
seed('json-lines', files=2 | 4, paths=1 | 4 | 8, layout=64 | 2 | 8, users=tied + some, cfg=b'USER_NAME\r\nPASSWORD\r\nSYSOP_NOTE\r\nPHONE2\r\nEXTRA_CHARACTER_1\r\nUSER_NAME\r\n', header=b'head\r\n', footer=b'foot\r\n')
seed('json-nobody', files=2, paths=4, layout=64, users=some, cfg=b'USER_NAME\r\nSEARCH_SL > 255\r\n', header=b'head\r\n')
seed('json-single-line-sorted', paths=2, layout=64 | 4 | 1, gap=3, sort=(key(1), 0), users=tied + some, cfg=b'USER_NAME\r\nCOLORS\r\nUSER_CITY_STATE_ZIP\r\n')
seed('json-header-unreadable', files=2 | 128, paths=4, layout=64, limit=200, fault=fault_of(6, 1), users=some, cfg=b'USER_NAME\r\n', header=b'head\r\n')
seed('output-is-exchanges', files=1, users=some, cfg=b'OUTPUT_PATH SELVAN.FON\r\nUSER_NAME\r\n', fon=FON)
seed('output-is-missing-exchanges', users=some, cfg=b'OUTPUT_PATH selvan.fon\r\nUSER_NAME\r\n')
twins = some + [user(seed=50 + i, twin=t, change=c) for i, (t, c) in enumerate([(1, 0), (1, 1), (2, 2), (2, 4), (3, 1 | 2), (1, 4), (7, 0), (6, 1)])]
seed('sort-long-texts-tied', sort=(key(6), key(46, True)), users=twins, cfg=b'SYSOP_NOTE\r\nUSER_ADDRESS\r\nSORT_BY USER_ADDRESS DESCENDING\r\n')
seed('sort-names-case-blind', paths=1, layout=1, sort=(key(1, True), key(2)), users=twins, cfg=b'USER_NAME\r\nUSER_REAL_NAME\r\n')
seed('sort-city-zip-json', layout=64, sort=(key(5), key(53)), users=twins, cfg=b'USER_CITY_STATE_ZIP\r\nGENDER\r\n')
seed('sort-texts-read-again-fails', fault=fault_of(4, 1), sort=(key(6), 0), users=twins, cfg=b'SYSOP_NOTE\r\n')
near = [user(mode=32, bday=(y - 1900) << 9 | k, seed=60 + 8 * y + k) for y in (1960, 1961, 2000) for k in range(8)]
seed('birthday-near-leap-day', today=(2027, 0xF0 + 0, 1), birthday=window(2, 1), users=near, cfg=b'BIRTHDAY\r\n')
seed('birthday-near-leap-day-in-leap-year', today=(2027, 0xF0 + 1, 1), birthday=window(6, 364), users=near, cfg=b'BIRTHDAY\r\n')
seed('birthday-near-new-year', today=(2026, 0xF0 + 3, 1), birthday=window(1, 2), sort=(key(45), 0), users=near, cfg=b'BIRTHDAY\r\n')
# The halves of the city line (slots 67 USER_CITY_STATE, 68 USER_ZIP) as fields and sort keys;
# the dates of CSV and JSON Lines lists (YYYY-MM-DD, empty for no date) and the formula guard
# of CSV cells (the access flags always begin with "@").
seed('sort-zip-then-city', layout=4, gap=1, sort=(key(68), key(67, True)), users=twins + tied, cfg=b'USER_ZIP\r\nUSER_CITY_STATE\r\nUSER_CITY_STATE_ZIP\r\n')
seed('csv-dates-and-formulas', layout=1 | 2, users=tied + twins, cfg=b'BIRTHDAY\r\nLAST_CALL_DATE\r\nACCESS_RESTRICTION_FLAGS\r\nUSER_CITY_STATE\r\nUSER_ZIP\r\nSYSOP_NOTE\r\nEXTRA_CHARACTER_1\r\nFOWARDED_MAIL\r\nDEFAULT_YES_NO\r\nTOTAL_TIME_ON\r\nEXTRA_STRING_1\r\n')
seed('json-dates', layout=64, sort=(key(45), 0), users=tied + near, cfg=b'BIRTHDAY\r\nEXPIRATION_DATE\r\nUSER_ZIP\r\n')
# NEXT_BIRTHDAY (69) near the turn of the year and 29 February, the users without a birthday
# that is a date last in both directions, with a second key.
seed('sort-next-birthday-new-year', today=(2026, 0xF0 + 3, 1), sort=(key(69), key(1)), users=near + tied, cfg=b'BIRTHDAY\r\nUSER_NAME\r\n')
seed('sort-next-birthday-leap-day-descending', today=(2027, 0xF0 + 0, 1), sort=(key(69, True), key(46)), users=near + tied, cfg=b'BIRTHDAY\r\nSECURITY_LEVEL\r\n')
# The settings of the CSV and JSON Lines lists: code page 437 asked for a CSV list, MM/DD/YY
# dates and no formula guard; and a CSV list in UTF-8 by default.
seed('csv-cp437-dos-dates-formulas-allowed', layout=1, users=tied + twins, cfg=b'OUTPUT_ENCODING CP437\r\nOUTPUT_DATES DOS\r\nCSV_FORMULAS ALLOW\r\nBIRTHDAY\r\nACCESS_RESTRICTION_FLAGS\r\nUSER_CITY_STATE\r\nSYSOP_NOTE\r\n')
seed('json-dos-dates', layout=64, users=tied + near, cfg=b'OUTPUT_DATES DOS\r\nBIRTHDAY\r\nLAST_CALL_DATE\r\n')
# Address labels: a PDF, without header or footer, sorted, households joined; and on a disk
# that fills up part-way through the PDF.
seed('labels-sorted-households', files=2 | 4, paths=4 | 8, layout=4, gap=2, sort=(key(2), 0), users=some, cfg=b'OUTPUT_FORMAT LABELS\r\nLABEL_HOUSEHOLDS\r\nLABEL_SHEET AVERY_L7163\r\nUSER_REAL_NAME\r\nUSER_CITY_STATE_ZIP\r\n', header=b'Mailing list\r\n', footer=b'-- end\r\n')
seed('labels-full-disk', files=128, paths=1, limit=3000, users=some, cfg=b'OUTPUT_FORMAT LABELS\r\nLABEL_SHEET ENVELOPE_DL\r\nUSER_NAME\r\nSEARCH_SL >= 20\r\n')
