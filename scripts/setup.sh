#!/usr/bin/env bash
# Installs every system and npm dependency, produces the vendored front-end files and
# builds one variant of the host. Usage: scripts/setup.sh [release|test|bench]
# (bench also installs what the benchmarks need and builds their baselines)
set -euo pipefail
cd "$(dirname "$0")/.."
variant="${1:-release}"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

lists=(scripts/system-packages.txt)
[ "$variant" = bench ] && lists+=(scripts/bench-packages.txt)
missing=()
for package in $(grep -hv '^#' "${lists[@]}"); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# Node and npm may come from outside Debian (Node 20 here); install Debian's only when absent.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing system packages: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
node scripts/vendor.mjs
scripts/build-keyfinder-worker.sh
node scripts/build-front-end.mjs

case "$variant" in
  release) options=(-DBRV_AUTOMATION=OFF) ;;
  test) options=(-DBRV_AUTOMATION=ON) ;;
  bench) options=(-DBRV_AUTOMATION=ON -DBRV_BENCH=ON) ;;
  *) echo "unknown variant: $variant (release, test or bench)" >&2; exit 2 ;;
esac
cmake -S . -B "build/$variant" -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
cmake --build "build/$variant" -j"$(nproc)"
