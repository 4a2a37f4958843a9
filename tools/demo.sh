#!/usr/bin/env bash
# `make demo`: writes a made-up BBS under BUILD/demo (fresh each time), runs selvan on it with
# the sample configuration and shows the mailing list it made.
#
#   bash tools/demo.sh BUILD_DIR
#
# The BBS lies in BUILD/demo/BBS and its DOS paths read C:\BBS\..., so the drive C: is mapped to
# BUILD/demo through SELVAN_DRIVE_C. Progress lines go to standard error, the list to standard
# output.
set -euo pipefail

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

selvan=$(find_program selvan)
generator=$(find_program make_sample_bbs)

demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo"
"$generator" --users 200 --seed 4 "$demo/BBS"

cd "$demo/BBS"
echo "Running selvan in $demo/BBS (SELVAN_DRIVE_C=$demo):" >&2
status=0
SELVAN_DRIVE_C="$demo" "$selvan" || status=$?
if [ "$status" -ne 0 ]; then
  echo "demo: selvan failed with exit status $status" >&2
  exit "$status"
fi

echo
echo "MAILLIST.TXT from 200 made-up users: level 20+, called within a year, 18+, local phone:"
cat MAILLIST.TXT
