#!/usr/bin/env python3
"""The Debian package, made by CPack as `make package` makes it, in three steps that ctest runs
in order:

    check_package.py build CPACK BUILD_DIR WORK_DIR VERSION
        makes WORK_DIR/selvan_<VERSION>_<architecture>.deb;
    check_package.py lintian LINTIAN WORK_DIR
        lintian finds no error and no warning in it;
    check_package.py contents WORK_DIR SAMPLE_BBS_BINARY
        its control fields and files, and the program unpacked with dpkg-deb -x (no system
        install) makes a list from the sample BBS with the packaged example configuration.

Each prints PASS or the differences, and exits non-zero on any failure.
"""
import glob
import gzip
import os
import shutil
import stat
import subprocess
import sys
import tempfile

FILES = {
    "usr/bin/selvan": 0o755,
    "usr/lib/selvan/selvan-pdf.so": 0o644,
    "usr/share/man/man1/selvan.1.gz": 0o644,
    "usr/share/doc/selvan/README.md": 0o644,
    "usr/share/doc/selvan/doc/sample-labels.png": 0o644,
    "usr/share/doc/selvan/copyright": 0o644,
    "usr/share/doc/selvan/changelog.gz": 0o644,
    "usr/share/doc/selvan/examples/SELVAN.CFG": 0o644,
    "usr/share/doc/selvan/examples/SELVAN.FON": 0o644,
}

# The layouts the package's description and changelog name: every one a list can take.
LAYOUTS = ("blocks", "aligned lines", "CSV rows", "JSON Lines", "address labels", "sorted",
           "birthday")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, timeout=300, **options)
    check(result.returncode == 0, "%s failed (%d):\n%s%s"
          % (" ".join(command), result.returncode, result.stdout, result.stderr))
    return result


def the_package(work):
    packages = glob.glob(os.path.join(work, "*.deb"))
    if not check(len(packages) == 1, "one package expected in %s, found %s" % (work, packages)):
        return None
    return packages[0]


def build(cpack, build_dir, work, version):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    run([cpack, "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", work])
    architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
    package = the_package(work)
    if package:
        expected = "selvan_%s_%s.deb" % (version, architecture)
        check(os.path.basename(package) == expected,
              "the package is %s, expected %s" % (os.path.basename(package), expected))
    return "the package %s was made" % (package and os.path.basename(package))


def lintian(lintian_program, work):
    package = the_package(work)
    if package:
        result = subprocess.run([lintian_program, "--fail-on", "error,warning", package],
                                capture_output=True, text=True, timeout=600)
        # Errors and warnings fail the test; the informational tags (I:) and lintian's own
        # remark on running as root do not.
        reported = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        check(result.returncode == 0 and not reported,
              "lintian (status %d):\n%s%s" % (result.returncode, result.stdout, result.stderr))
    return "lintian reports no error and no warning"


def contents(work, generator):
    package = the_package(work)
    if not package:
        return ""
    fields = {}
    for name in ("Package", "Version", "Architecture", "Section", "Priority", "Maintainer",
                 "Depends", "Description", "Installed-Size"):
        fields[name] = run(["dpkg-deb", "-f", package, name]).stdout.strip()
    check(fields["Package"] == "selvan", "Package: %r" % fields["Package"])
    check(fields["Section"] == "utils", "Section: %r" % fields["Section"])
    # Worked out from the shared libraries the program uses.
    depends = [entry.split()[0] for entry in fields["Depends"].split(",") if entry.strip()]
    # The drawing libraries come from the PDF module, which the program opens when it draws.
    for library in ("libc6", "libstdc++6", "libtinfo6", "libcairo2", "libpango-1.0-0"):
        check(library in depends, "Depends: %r lacks %s" % (fields["Depends"], library))
    synopsis, _, extended = fields["Description"].partition("\n")
    check(synopsis and len(synopsis) <= 80 and len(extended.split()) > 20,
          "Description: %r" % fields["Description"])
    described_layouts = " ".join(extended.split())
    for layout in LAYOUTS:
        check(layout in described_layouts, "the Description names no %r" % layout)

    with tempfile.TemporaryDirectory() as directory:
        root = os.path.join(directory, "root")
        run(["dpkg-deb", "-x", package, root])
        found = {}
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.join(folder, name)
                found[os.path.relpath(path, root)] = stat.S_IMODE(os.lstat(path).st_mode)
        check(found == FILES, "the package holds %s, expected %s"
              % (sorted(found.items()), sorted(FILES.items())))

        program = os.path.join(root, "usr/bin/selvan")
        described = run(["file", "-b", program]).stdout
        check("ELF" in described and ", stripped" in described,
              "usr/bin/selvan is not a stripped program: " + described)
        module = os.path.join(root, "usr/lib/selvan/selvan-pdf.so")
        if os.path.exists(module):
            described = run(["file", "-b", module]).stdout
            check("ELF" in described and "shared object" in described and ", stripped" in described,
                  "usr/lib/selvan/selvan-pdf.so is not a stripped shared object: " + described)
        for name in ("usr/share/man/man1/selvan.1.gz", "usr/share/doc/selvan/changelog.gz"):
            path = os.path.join(root, name)
            if os.path.exists(path):
                with open(path, "rb") as f:
                    header = f.read(10)
                # gzip -n: no file name (flag bit 3) and no time stamp (bytes 4..7).
                check(header[:2] == b"\x1f\x8b" and not header[3] & 0x08 and header[4:8] == bytes(4),
                      name + " is not compressed with gzip -n")
                with gzip.open(path) as f:
                    text = f.read().decode("utf-8")
                check(len(text) > 0, name + " is empty")
                if name.endswith("changelog.gz"):
                    flowed = " ".join(text.split())
                    for layout in LAYOUTS:
                        check(layout in flowed, "the changelog names no %r" % layout)

        version = run([program, "--version"])
        check(version.stdout == "selvan %s\n" % fields["Version"],
              "--version says %r for the package version %s" % (version.stdout, fields["Version"]))

        # The unpacked program on the sample BBS, with the packaged example configuration.
        made = run([generator, "--users", "200", "--seed", "4", os.path.join(directory, "BBS")])
        if made.returncode == 0:
            work_dir = os.path.join(directory, "work")
            os.makedirs(work_dir)
            examples = os.path.join(root, "usr/share/doc/selvan/examples")
            for name in ("SELVAN.CFG", "SELVAN.FON"):
                shutil.copy(os.path.join(examples, name), work_dir)
            environment = {"PATH": "/usr/bin:/bin", "TERM": "dumb", "SELVAN_DRIVE_C": directory}
            result = subprocess.run([program], cwd=work_dir, env=environment,
                                    capture_output=True, text=True, timeout=60)
            check(result.returncode == 0 and result.stderr.endswith(
                "Reading USER.LST and Writing SELVAN.TXT ... Done!\n"),
                "the unpacked program: status %d\n%s" % (result.returncode, result.stderr))
            listed = os.path.join(work_dir, "SELVAN.TXT")
            users = 0
            if check(os.path.exists(listed), "no SELVAN.TXT written"):
                with open(listed, "rb") as f:
                    users = f.read().count(b"\r\n\r\n")
                check(users > 0, "the list from the unpacked program names nobody")
            # Its labels, drawn by the module that it opens from ../lib/selvan.
            labels = subprocess.run([program, os.path.join(directory, "BBS", "LABELS.CFG")],
                                    cwd=work_dir, env=environment, capture_output=True,
                                    text=True, timeout=60)
            pdf = os.path.join(work_dir, "LABELS.PDF")
            check(labels.returncode == 0 and os.path.exists(pdf),
                  "the unpacked program's labels: status %d\n%s"
                  % (labels.returncode, labels.stderr))
            if os.path.exists(pdf):
                with open(pdf, "rb") as f:
                    check(f.read(5) == b"%PDF-", "LABELS.PDF is no PDF")
    return "the package holds its %d files and its program listed %d users" % (len(FILES), users)


def main():
    steps = {"build": (build, 4), "lintian": (lintian, 2), "contents": (contents, 2)}
    if len(sys.argv) < 2 or sys.argv[1] not in steps or len(sys.argv) != steps[sys.argv[1]][1] + 2:
        print(__doc__, file=sys.stderr)
        return 2
    step, _ = steps[sys.argv[1]]
    summary = step(*sys.argv[2:])
    if failures:
        for failure in failures:
            print("FAIL: " + failure)
        return 1
    print("PASS: " + summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
