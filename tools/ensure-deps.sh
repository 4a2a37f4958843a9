#!/usr/bin/env bash
# Makes sure the Debian packages named on the command line are present (the Makefile names the
# set each of its targets needs). As root, missing ones are installed with apt-get; otherwise
# they are named and we stop.
#
#   bash tools/ensure-deps.sh PACKAGE...
#   bash tools/ensure-deps.sh --optional PACKAGE...
#
# With --optional the packages are installed when they can be; when they cannot (no such
# package for this system, no root), that is said and we go on: the tests that need them skip.
set -euo pipefail

optional=false
if [ "${1:-}" = "--optional" ]; then
  optional=true
  shift
fi
packages=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing missing packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  if ! apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2; then
    "$optional" || exit 1
    echo "Could not install ${missing[*]}: the tests that need them skip" >&2
  fi
elif "$optional"; then
  echo "Not installed: ${missing[*]} (install them as root): the tests that need them skip" >&2
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
