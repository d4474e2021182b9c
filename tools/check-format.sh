#!/usr/bin/env bash
# Checks the C++ sources against .clang-format without changing them.
#   tools/check-format.sh           every C++ file of the project
#   tools/check-format.sh <commit>  the C++ files changed since <commit>
#   tools/check-format.sh --fix     reformats every C++ file in place
set -euo pipefail
cd "$(dirname "$0")/.."

list_all() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h'
  else
    find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
  fi
}

case "${1:-}" in
  --fix) list_all | xargs -r clang-format -i; exit 0 ;;
  "") files=$(list_all) ;;
  *) files=$(git diff --name-only --diff-filter=ACMR "$1" -- '*.cpp' '*.h') ;;
esac

[ -z "$files" ] && exit 0
# clang-format names every line that differs and fails; nothing is written.
echo "$files" | xargs clang-format --dry-run --Werror
echo "Format ok: $(echo "$files" | wc -l) files"
