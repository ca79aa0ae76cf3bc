#!/bin/sh
# Prints the include arrows between the folders of src/: one line per pair of
# folders, "from -> to  count", where count is the number of #include lines in
# files of the first folder that name a header of the second. An arrow that
# runs upward, against the layers base <- data <- stats <- search <- report <-
# run, is marked UPWARD; so is any include of a header under tests/ from
# tools/ or bench/, which build without the test tree. The script then ends
# with status 1.
#
#   scripts/include-arrows.sh
#
# Files under src/run/mpi/ count as run.
set -e
cd "$(dirname "$0")/.."
LAYERS="base data stats search report run"

{
  grep -rHo '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]*/' src --include='*.h' --include='*.cpp' |
    sed -e 's|^src/||' -e 's|/.*#[[:space:]]*include[[:space:]]*"| |' -e 's|/$||'
  # A header that tools/ or bench/ take from the test tree.
  for folder in tools bench; do
    grep -rho '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$folder" --include='*.h' --include='*.cpp' |
      sed -e 's|.*"\(.*\)"|\1|' | while read -r header; do
        [ -e "tests/$header" ] && echo "$folder tests"
      done
  done
} | awk -v layers="$LAYERS" '
    BEGIN { n = split(layers, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
    $1 != $2 { count[$1 " " $2]++ }
    END {
      upward = 0
      for (key in count) {
        split(key, pair, " ")
        mark = ""
        if (pair[2] == "tests") { mark = "  UPWARD"; upward++ }
        else if (!(pair[1] in rank) || !(pair[2] in rank)) mark = "  (outside the layers)"
        else if (rank[pair[2]] > rank[pair[1]]) { mark = "  UPWARD"; upward++ }
        printf "%s -> %s  %d%s\n", pair[1], pair[2], count[key], mark | "sort"
      }
      close("sort")
      if (upward > 0) exit 1
    }'
