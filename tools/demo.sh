#!/usr/bin/env bash
set -euo pipefail
build=${1:-build}
echo "selvan is built at $build/selvan" >&2
