#!/usr/bin/env bash
# Formats every C++ source of the repository with the repository's .clang-format. Its options
# (braces inserted) need clang-format 15 or later; installs Debian's clang-format-15 when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
formatter=clang-format-15
if ! command -v "$formatter" >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends clang-format-15 >/dev/null
fi
cd "$root"
if (($#)); then
    "$formatter" -i "$@"
else
    git ls-files -z '*.h' '*.cpp' | xargs -0 "$formatter" -i
fi
