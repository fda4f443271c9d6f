#!/usr/bin/env bash
# Fails when an include in src/ runs up the layers: platform < core < printing
# < connectivity < screens < sources < app; extension sits on platform and core
# only, and only main may include extension. Prints every such include.
set -euo pipefail
src="$(cd "$(dirname "$0")/../src" && pwd)"
layers=(platform core printing connectivity screens sources app)

found=0
report() {  # folder, pattern of the folders it must not include
  if hits=$(grep -rEn --include='*.h' --include='*.cpp' --include='*.c' "#include \"($2)/" "$src/$1"); then
    printf '%s\n' "${hits//$src\//src/}"
    found=1
  fi
}
for i in "${!layers[@]}"; do
  above=("${layers[@]:i+1}" extension)
  report "${layers[i]}" "$(IFS='|'; echo "${above[*]}")"
done
report extension "printing|connectivity|screens|sources|app|main"

if [[ $found -ne 0 ]]; then
  echo "check-layers: the includes above run up the layers" >&2
  exit 1
fi
