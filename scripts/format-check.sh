#!/usr/bin/env bash
# Fails, listing them, when C++ files of the repository differ from what
# clang-format (.clang-format) makes of them. Changes nothing.
# Reformat: git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format check: clang-format is not installed (scripts/setup.sh)" >&2; exit 1; }
differ=()
while IFS= read -r -d '' file; do
  clang-format --style=file "$file" | cmp -s - "$file" || differ+=("$file")
done < <(git ls-files -z '*.cpp' '*.h')
if [ ${#differ[@]} -gt 0 ]; then
  printf 'format check: %d file(s) differ from .clang-format:\n' ${#differ[@]} >&2
  printf '  %s\n' "${differ[@]}" >&2
  echo "format check: reformat with: git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i" >&2
  exit 1
fi
echo "format check: every C++ file matches .clang-format"
