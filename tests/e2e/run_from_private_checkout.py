#!/usr/bin/env python3
"""Runs the end-to-end tests that start the program as another account as they run from a clone
in a private place: the program is a copy below a directory of mode 0700 whose name holds a
blank, and TMPDIR is a directory of mode 0700 as well. The other account can reach neither, so
the tests pass only when they hand it a copy of the program and directories that it can reach.

    run_from_private_checkout.py E2E_TEST_BINARY SELVAN_BINARY FILTER...

Each FILTER is a Google Test filter pattern that must match at least one test. Exits 0 when the
tests pass, 77 (skipped) when every one of them skipped because this account cannot switch to
another, and 1 otherwise.
"""
import fnmatch
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77


def main():
    if len(sys.argv) < 4:
        print("usage: run_from_private_checkout.py E2E_TEST_BINARY SELVAN_BINARY FILTER...",
              file=sys.stderr)
        return 2
    tests, selvan, patterns = sys.argv[1], sys.argv[2], sys.argv[3:]
    if os.geteuid() != 0:
        print("SKIP: the tests do not run as root, so nothing runs as another account")
        return SKIPPED

    private = tempfile.mkdtemp(prefix="selvan private ")
    try:
        os.chmod(private, 0o700)
        build = os.path.join(private, "build dir")
        os.mkdir(build)
        os.chmod(build, 0o755)
        program = os.path.join(build, "selvan")
        shutil.copy(selvan, program)
        os.chmod(program, 0o755)
        # The PDF module beside it, as in the build directory.
        module = os.path.join(os.path.dirname(selvan), "selvan-pdf.so")
        if os.path.exists(module):
            shutil.copy(module, os.path.join(build, "selvan-pdf.so"))
            os.chmod(os.path.join(build, "selvan-pdf.so"), 0o644)
        temporary = os.path.join(private, "tmp dir")
        os.mkdir(temporary)
        os.chmod(temporary, 0o700)

        report = os.path.join(private, "report.json")
        environment = dict(os.environ, SELVAN_TEST_PROGRAM=program, TMPDIR=temporary)
        run = subprocess.run(
            [tests, "--gtest_filter=" + ":".join(patterns), "--gtest_output=json:" + report],
            env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            print(run.stdout)
            print("FAIL: run as another account from below %r, the tests failed" % private)
            return 1
        with open(report) as f:
            results = [(suite["name"] + "." + test["name"], test)
                       for suite in json.load(f)["testsuites"] for test in suite["testsuite"]]
        for pattern in patterns:
            if not any(fnmatch.fnmatchcase(name, pattern) for name, _ in results):
                print("FAIL: no test matches %s" % pattern)
                return 1
        ran = [name for name, test in results if test.get("result") != "SKIPPED"]
        if not ran:
            print(run.stdout)
            print("SKIP: every test skipped (this account cannot switch to another)")
            return SKIPPED
        print("PASS: %s, with the program below a private directory and a private TMPDIR"
              % ", ".join(ran))
        return 0
    finally:
        shutil.rmtree(private, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
