#!/usr/bin/env bash
# Installs every system and npm dependency, produces the vendored front-end files and
# builds one variant of the host. Usage: scripts/setup.sh [release|test|bench]
# (bench also installs what the benchmarks need and builds their baselines). Every step
# leaves up-to-date files alone, so that a second run finds nothing to rebuild.
# BRV_APT_LOCK_WAIT: seconds to wait for another program's hold on the package manager (300).
set -euo pipefail
cd "$(dirname "$0")/.."
variant="${1:-release}"

# One plain line on any failure, naming the step; the tools' own messages stand above it.
step="reading the command line"
reason=""
report_failure() {
  local status=$?
  [ "$status" -eq 0 ] || echo "set-up failed: $step: ${reason:-exit status $status (see the messages above)}" >&2
}
trap report_failure EXIT
fail() { reason=$1; exit 1; }

case "$variant" in
  release) options=(-DBRV_AUTOMATION=OFF) targets=(--target brelvane) ;;
  test) options=(-DBRV_AUTOMATION=ON) targets=() ;;
  bench) options=(-DBRV_AUTOMATION=ON -DBRV_BENCH=ON) targets=() ;;
  *) fail "unknown variant \"$variant\" (release, test or bench)" ;;
esac

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# On a fresh machine the automatic updates hold the package manager for minutes. apt-get waits
# for dpkg's lock itself (DPkg::Lock::Timeout) but refuses at once when the package lists are
# locked, so a refusal for a held lock is tried again until the same deadline.
lock_wait=${BRV_APT_LOCK_WAIT:-300}
apt_get() {
  local deadline=$((SECONDS + lock_wait)) errors status refusal announced=""
  errors=$(mktemp)
  until as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$errors"; do
    status=$?
    refusal=$(grep -o 'Could not get lock.*' "$errors" | head -1) || true
    if [ -z "$refusal" ] || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      [ -z "$refusal" ] ||
        reason="another program kept the package manager locked for more than $lock_wait s ($refusal); run set-up again once it has finished"
      return "$status"
    fi
    [ -n "$announced" ] || echo "Waiting for another program to finish with the package manager ($refusal)"
    announced=yes
    sleep 2
  done
  cat "$errors" >&2
  rm -f "$errors"
}

step="checking the system packages"
lists=(scripts/system-packages.txt)
[ "$variant" = bench ] && lists+=(scripts/bench-packages.txt)
mapfile -t wanted < <(awk '!/^#/ && NF { print $1 }' "${lists[@]}" | sort -u)
# One query for all of them: a query per package takes seconds on a busy machine.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null |
  awk '$2 == "installed" { print $1 }' | sort -u)
mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}") <(printf '%s\n' "${installed[@]}"))
# Node and npm may come from outside Debian; install Debian's only when absent.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  step="installing system packages (apt-get): ${missing[*]}"
  echo "Installing system packages: ${missing[*]}"
  echo "(waiting up to $lock_wait s while another program, such as the automatic updates, uses the package manager)"
  apt_get update -qq
  apt_get install -y -qq "${missing[@]}"
fi

step="checking Node.js"
node_version=$(node --version)
node_major=${node_version#v}
node_major=${node_major%%.*}
[ "$node_major" -ge 20 ] ||
  fail "Brelvane needs Node.js 20 or newer; this machine has $node_version (Debian 12 offers 18: install Node.js 20 or newer, then run set-up again)"

step="installing the npm packages (npm ci)"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
step="producing the vendored front-end files (scripts/vendor.mjs)"
node scripts/vendor.mjs
step="building the key cross-check worker (scripts/build-keyfinder-worker.sh)"
scripts/build-keyfinder-worker.sh
step="building the front end's generated files (scripts/build-front-end.mjs)"
node scripts/build-front-end.mjs

step="configuring the $variant build (cmake)"
cmake -S . -B "build/$variant" -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
step="building the $variant variant (cmake --build build/$variant)"
cmake --build "build/$variant" -j"$(nproc)" "${targets[@]}"
