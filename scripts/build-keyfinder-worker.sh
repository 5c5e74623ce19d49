#!/usr/bin/env bash
# Compiles our key estimator (keyfinder/) with Debian's emscripten into the key cross-check
# worker: one classic worker script with the WebAssembly embedded, since the asset store serves
# no .wasm type. The WebAssembly is compiled synchronously: WebKitGTK settles an asynchronous
# compile in a worker only when the worker's run loop wakes for something else. Writes desktop-dist/vendor/keyFinderProgressiveWorker.js and the licence beside
# it; neither is committed.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's emscripten runs its tools with the system Node and its packaged modules.
export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS=--no-experimental-fetch

vendor=desktop-dist/vendor
mkdir -p "$vendor"
worker="$vendor/keyFinderProgressiveWorker.js"

# Rebuilt only when a source changed since the last build.
if [ -f "$worker" ] && [ -f "$vendor/KEYFINDER-LICENSE.txt" ] &&
  [ -z "$(find keyfinder LICENSE "$0" -newer "$vendor/KEYFINDER-LICENSE.txt" -print -quit)" ]; then
  exit 0
fi

exports=_brv_keyfinder_format_problem,_brv_keyfinder_create,_brv_keyfinder_chunk_capacity,_brv_keyfinder_chunk
exports+=,_brv_keyfinder_feed,_brv_keyfinder_detect,_brv_keyfinder_release

emcc -std=c++20 -O3 -Wall -Wextra \
  -Ikeyfinder/src keyfinder/src/*.cpp keyfinder/worker/key_finder_exports.cpp \
  -sENVIRONMENT=worker -sMODULARIZE=1 -sEXPORT_NAME=createKeyFinderRuntime -sSINGLE_FILE=1 \
  -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0 -sWASM_ASYNC_COMPILATION=0 \
  -sEXPORTED_FUNCTIONS="$exports" -sEXPORTED_RUNTIME_METHODS=UTF8ToString \
  --extern-post-js keyfinder/worker/key-finder-worker.js \
  -o "$worker"

{
  echo "keyFinderProgressiveWorker.js: Brelvane's own key estimator (keyfinder/), part of Brelvane, AGPL-3.0-or-later."
  echo "The script also carries the Emscripten runtime and compiled parts of musl libc and LLVM libc++;"
  echo "their notices follow the licence below."
  echo
  cat LICENSE
  echo
  echo "------------------------------------------------------------------------"
  echo
  cat /usr/share/doc/emscripten/copyright
} > "$vendor/KEYFINDER-LICENSE.txt"
