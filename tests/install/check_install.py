#!/usr/bin/env python3
"""Installs this build under a temporary DESTDIR and prefix as `make install` does, checks
the files put in place, then removes them again as `make uninstall` does.

    check_install.py CMAKE BUILD_DIR SOURCE_DIR

Prints PASS or the differences, and exits non-zero on any failure.
"""
import os
import stat
import subprocess
import sys
import tempfile

PREFIX = "/opt/selvan-test"
EXPECTED = {
    "bin/selvan": 0o755,
    "lib/selvan/selvan-pdf.so": 0o644,
    "share/man/man1/selvan.1": 0o644,
    "share/doc/selvan/README.md": 0o644,
    "share/doc/selvan/doc/sample-labels.png": 0o644,
    "share/doc/selvan/examples/SELVAN.CFG": 0o644,
    "share/doc/selvan/examples/SELVAN.FON": 0o644,
}
# Copied as they are from the source tree.
FROM_SOURCE = {
    "share/man/man1/selvan.1": "doc/selvan.1",
    "share/doc/selvan/README.md": "README.md",
    "share/doc/selvan/doc/sample-labels.png": "doc/sample-labels.png",
    "share/doc/selvan/examples/SELVAN.CFG": "examples/SELVAN.CFG",
    "share/doc/selvan/examples/SELVAN.FON": "examples/SELVAN.FON",
}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def files_below(root):
    found = set()
    for directory, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(directory, name), root))
    return found


def run(command, destdir):
    environment = dict(os.environ, DESTDIR=destdir)
    result = subprocess.run(command, env=environment, capture_output=True, text=True,
                            timeout=120)
    check(result.returncode == 0, "%s failed (%d):\n%s%s"
          % (" ".join(command), result.returncode, result.stdout, result.stderr))
    return result


def main():
    if len(sys.argv) != 4:
        print("usage: check_install.py CMAKE BUILD_DIR SOURCE_DIR", file=sys.stderr)
        return 2
    cmake, build, source = sys.argv[1:]
    # An install writes BUILD/install_manifest.txt, which `make uninstall` reads: the sysop's
    # own manifest is put back afterwards.
    manifest = os.path.join(build, "install_manifest.txt")
    saved = None
    if os.path.exists(manifest):
        with open(manifest, "rb") as f:
            saved = f.read()
    try:
        with tempfile.TemporaryDirectory() as destdir:
            root = destdir + PREFIX
            run([cmake, "--install", build, "--prefix", PREFIX], destdir)
            installed = files_below(root)
            check(installed == set(EXPECTED), "installed %s, expected %s"
                  % (sorted(installed), sorted(EXPECTED)))
            for name, mode in EXPECTED.items():
                path = os.path.join(root, name)
                if not check(os.path.isfile(path), name + " is not installed"):
                    continue
                got = stat.S_IMODE(os.stat(path).st_mode)
                check(got == mode, "%s has mode %o, expected %o" % (name, got, mode))
            for name, original in FROM_SOURCE.items():
                path = os.path.join(root, name)
                if os.path.isfile(path):
                    with open(path, "rb") as a, open(os.path.join(source, original), "rb") as b:
                        check(a.read() == b.read(), name + " differs from " + original)
            version = subprocess.run([os.path.join(root, "bin/selvan"), "--version"],
                                     capture_output=True, text=True, timeout=30)
            check(version.returncode == 0 and version.stdout.startswith("selvan "),
                  "the installed program answers --version with %r" % version.stdout)

            # The manifest names the files without DESTDIR, as installed under the prefix.
            with open(manifest) as f:
                listed = set(f.read().split())
            check(listed == {PREFIX + "/" + name for name in EXPECTED},
                  "install_manifest.txt lists %s" % sorted(listed))

            # Something of the sysop's own beside the installed files stays where it is.
            mine = os.path.join(root, "bin", "other-tool")
            with open(mine, "w") as f:
                f.write("not ours\n")
            run([cmake, "-DMANIFEST=" + manifest, "-P",
                 os.path.join(source, "cmake", "uninstall.cmake")], destdir)
            left = files_below(root)
            check(left == {"bin/other-tool"}, "left after uninstall: %s" % sorted(left))
            for own in ("share/doc/selvan", "lib/selvan"):
                check(not os.path.exists(os.path.join(root, own)),
                      own + " is left after uninstall")
            check(os.path.isdir(os.path.join(root, "share/man/man1")),
                  "uninstall removed share/man/man1, which other programs share")

            # Uninstalling again finds nothing to remove and still succeeds.
            run([cmake, "-DMANIFEST=" + manifest, "-P",
                 os.path.join(source, "cmake", "uninstall.cmake")], destdir)
    finally:
        if saved is None:
            if os.path.exists(manifest):
                os.remove(manifest)
        else:
            with open(manifest, "wb") as f:
                f.write(saved)

    if failures:
        for failure in failures:
            print("FAIL: " + failure)
        return 1
    print("PASS: %d files installed under DESTDIR and %s, and removed again" % (len(EXPECTED),
                                                                              PREFIX))
    return 0


if __name__ == "__main__":
    sys.exit(main())
