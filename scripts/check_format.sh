#!/usr/bin/env bash
# Checks that every C++ source is as clang-format leaves it with .clang-format (the
# style is Debian 12's clang-format 14; other versions may wrap a line otherwise).
# Names each file that differs and says how to mend it; exits 1 if any does.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "scripts/check_format.sh: clang-format is not installed (apt-get install clang-format)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp')
else
  mapfile -t sources < <(find src tests bench fuzz tools -name '*.cpp' -o -name '*.hpp' | sort)
fi

mapfile -t differing < <(clang-format --dry-run "${sources[@]}" 2>&1 |
  sed -nE 's/^(.+):[0-9]+:[0-9]+: (warning|error): code should be clang-formatted.*/\1/p' | sort -u)
if ((${#differing[@]} > 0)); then
  echo "Not in the project's format (${#differing[@]} of ${#sources[@]} C++ sources):"
  printf '  %s\n' "${differing[@]}"
  echo "Mend them with clang-format -i FILE..., or all at once: git ls-files '*.cpp' '*.hpp' | xargs clang-format -i"
  exit 1
fi
echo "Format: all ${#sources[@]} C++ sources as clang-format leaves them"
