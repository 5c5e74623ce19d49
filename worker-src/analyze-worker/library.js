// Calling the analysis library (essentia.js). Its vectors and result records live in the
// WebAssembly heap, which no garbage collector reaches: each is freed right after use, on
// success and on failure alike, but never after a trap.

// A trap (an out-of-bounds access, unreachable code, the library's own abort when its heap
// cannot grow) cuts a library call off midway and leaves the instance's heap in an unknown
// state, so nothing is called on that instance any more, not even to free.
export function isTrap(error) {
  return error instanceof WebAssembly.RuntimeError;
}

// `use()`, then `free()` unless `use` trapped.
function usedThenFreed(use, free) {
  let value;
  try {
    value = use();
  } catch (error) {
    if (!isTrap(error)) free();
    throw error;
  }
  free();
  return value;
}

// Frees every member of a library result that holds library memory.
export function release(result) {
  for (const value of Object.values(result ?? {})) {
    if (typeof value?.delete === 'function') value.delete();
  }
}

// Runs one library call and reads what is needed from its result before freeing it.
export function readReleased(result, read) {
  return usedThenFreed(() => read(result), () => release(result));
}

// Uses one library object (a vector, a frame, a list of frames) and frees it afterwards.
export function useAndFree(object, use) {
  return usedThenFreed(() => use(object), () => object.delete());
}

// The library takes its signals only as its own vectors.
export function withVector(essentia, samples, use) {
  return useAndFree(essentia.arrayToVector(samples), use);
}

// The library refuses to convert an empty vector; an empty one simply has no values.
export function vectorValues(essentia, vector) {
  return vector.size() === 0 ? [] : Array.from(essentia.vectorToArray(vector));
}

// The library throws its C++ exceptions as bare heap addresses. An Essentia exception keeps
// its message right after the vtable pointer, as a heap-allocated string (data, size,
// capacity with the top bit set); anything else is reported as the address.
function libraryMessage(module, address) {
  const heap = module?.HEAPU8;
  if (!heap || !Number.isInteger(address) || address % 4 !== 0 || address + 16 > heap.length) return '';
  const [data, size, capacity] = new Uint32Array(heap.buffer, address + 4, 3);
  const longString = capacity >= 0x80000000 && size > 0 && size <= capacity - 0x80000000;
  if (!longString || data + size > heap.length) return '';
  const text = new TextDecoder('utf-8', { fatal: false }).decode(heap.subarray(data, data + size));
  return /^[^\u0000-\u0008\u000b-\u001f\ufffd]+$/.test(text) ? text : '';
}

// The failure's own message; for a library failure the library's English text.
export function errorText(error, essentia) {
  if (typeof error === 'number') return libraryMessage(essentia?.module, error) || String(error);
  if (typeof error?.message === 'string' && error.message !== '') return error.message;
  return String(error);
}
