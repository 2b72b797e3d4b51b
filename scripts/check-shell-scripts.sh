#!/usr/bin/env bash
# Runs shellcheck, down to its informational notes, on every shell script of the source tree:
# each *.sh file and each file whose first line starts sh or bash. Build folders and the demo
# workspace are left out. Sourced files are followed from the top of the tree (-x).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts=()
while IFS= read -r -d '' file; do
  if [[ $file == *.sh ]] || head -n 1 "$file" | grep -Eq '^#!.*[/ ](ba)?sh( |$)'; then
    scripts+=("$file")
  fi
done < <(find . \( -path ./.git -o -path './build*' -o -path ./workspace \) -prune -o \
  -type f -print0 | sort -z)
((${#scripts[@]} > 0)) || { echo "check-shell-scripts: no shell script found" >&2; exit 1; }
shellcheck -x -S info "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts without a finding"
