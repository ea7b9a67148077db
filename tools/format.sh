#!/usr/bin/env bash
# Formats the C++ sources by .clang-format, or checks that they are formatted.
#   tools/format.sh            rewrites every tracked .cpp and .h file in place
#   tools/format.sh --check    lists the files that differ from the format; fails when any does
#   tools/format.sh FILE...    rewrites the files named
# CI runs the check, so every tracked source is in the format.
set -euo pipefail
cd "$(dirname "$0")/.."

format="$(command -v clang-format-14 || command -v clang-format || true)"
if [[ -z "$format" ]]; then
  echo "format.sh: clang-format not found (apt-get install clang-format)" >&2
  exit 1
fi

if [[ "${1:-}" == "--check" ]]; then
  differ=0
  while IFS= read -r file; do
    if ! "$format" --style=file "$file" | cmp -s - "$file"; then
      echo "$file"
      differ=$((differ + 1))
    fi
  done < <(git ls-files '*.cpp' '*.h')
  if ((differ > 0)); then
    echo "format.sh: $differ files differ from .clang-format" >&2
    exit 1
  fi
  exit 0
fi

if (($# > 0)); then
  "$format" --style=file -i "$@"
else
  git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --style=file -i
fi
