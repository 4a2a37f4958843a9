#!/usr/bin/env bash
# `make demo`: writes a made-up BBS under BUILD/demo (fresh each time), runs selvan on it three
# times and shows what it made: with the sample SELVAN.CFG a mailing list of aligned lines that
# fits an 80-column screen, with MAILING.CFG the CSV list in UTF-8 that the README shows, and
# with LABELS.CFG a PDF of address labels. Where pdftoppm (poppler-utils) is installed, as
# `make test` installs it, the first sheet of labels is also drawn as BUILD/demo/labels.png,
# the picture in the README (doc/sample-labels.png, which a test holds to be this one).
#
#   bash tools/demo.sh BUILD_DIR
#
# The BBS lies in BUILD/demo/BBS and its DOS paths read C:\BBS\..., so the drive C: is mapped to
# BUILD/demo through SELVAN_DRIVE_C. Progress lines go to standard error, the rest to standard
# output.
set -euo pipefail

# The sample BBS of the demo and of the README's CSV example.
users=200
seed=1259

start=$PWD
build=$(cd "${1:-build}" && pwd)

find_program() {
  local name=$1 candidate
  for candidate in "$build/$name" "$build/src/platform/$name" "$build/tools/$name"; do
    if [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  echo "demo: $name is not built in $build" >&2
  return 1
}

# A path as the reader typed their way there: from the directory `make demo` ran in.
shown() {
  realpath -s --relative-to="$start" "$1"
}

# The criteria of a configuration: its SEARCH_ lines, a comma between them, indented and
# folded to the screen's width.
criteria() {
  grep -a '^SEARCH_' "$1" | tr -d '\r' | paste -s -d ',' - | sed 's/,/, /g' | fold -s -w 76 |
    sed -e 's/^/  /' -e 's/ *$//'
}

run_selvan() {
  local status=0
  SELVAN_DRIVE_C="$demo" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "demo: selvan failed with exit status $status" >&2
    exit "$status"
  fi
}

selvan=$(find_program selvan)
generator=$(find_program make_sample_bbs)

demo="$build/demo"
bbs="$demo/BBS"
rm -rf "$demo"
mkdir -p "$demo"
"$generator" --users "$users" --seed "$seed" "$bbs"

cd "$bbs"
# On a terminal the first run shows the title box and its progress lines as a sysop sees them;
# the second writes plain progress lines below them (TERM=dumb) rather than a second title box.
run_selvan "$selvan"
run_selvan env TERM=dumb "$selvan" MAILING.CFG
run_selvan env TERM=dumb "$selvan" LABELS.CFG
# The first sheet, grey, at 72 dots per inch: one pixel a point.
sheet="$demo/labels.png"
if command -v pdftoppm >/dev/null 2>&1; then
  pdftoppm -r 72 -gray -png -f 1 -l 1 -singlefile LABELS.PDF "${sheet%.png}"
fi

echo
echo "Mailing list:   $(shown "$bbs/MAILLIST.TXT") (UTF-8)"
echo "Configuration:  $(shown "$bbs/SELVAN.CFG"), which picks"
criteria SELVAN.CFG
echo
cat MAILLIST.TXT
echo
echo "CSV list:       $(shown "$bbs/MAILING.CSV") (UTF-8, for a mail merge)"
echo "Configuration:  $(shown "$bbs/MAILING.CFG"), which picks"
criteria MAILING.CFG
echo
cat MAILING.CSV
echo
echo "Address labels: $(shown "$bbs/LABELS.PDF") (print at \"Actual size\", not \"Fit to page\")"
echo "Configuration:  $(shown "$bbs/LABELS.CFG"), which picks"
criteria LABELS.CFG
if [ -f "$sheet" ]; then
  echo "First sheet:    $(shown "$sheet")"
else
  echo "First sheet:    not drawn: pdftoppm (poppler-utils) is not installed"
fi
echo
echo "Program:        $(shown "$selvan")"
echo "Sample BBS:     $(shown "$bbs"), $users made-up users (seed $seed)"
echo "Run it again:   cd $(shown "$bbs") && SELVAN_DRIVE_C=.. $(realpath -s --relative-to="$bbs" "$selvan")"
