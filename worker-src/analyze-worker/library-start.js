// Starting the analysis library (essentia.js's web build) in a worker: the options that its
// script takes from `self.Module`, set before the script runs.

// The library's beat tracker adds noise to frames of digital silence and seeds it from the C
// library's time() and clock(), its only clock readings: fixed, so one signal gives one result.
function fixedClock(memory) {
  return new Map([
    ['_time', (pointer) => {
      if (pointer) new Int32Array(memory.buffer)[pointer >> 2] = 0;
      return 0;
    }],
    ['_clock', () => 0],
  ]);
}

// The library's imports with its time() and clock() (found by their C names) on the fixed clock.
export function withFixedClock(imports) {
  const fields = Object.values(imports).flatMap((module) => Object.values(module));
  const clock = fixedClock(fields.find((value) => value instanceof WebAssembly.Memory));
  let replaced = 0;
  const result = {};
  for (const [name, module] of Object.entries(imports)) {
    result[name] = {};
    for (const [field, value] of Object.entries(module)) {
      const fixed = typeof value === 'function' ? clock.get(value.name) : undefined;
      if (fixed) replaced += 1;
      result[name][field] = fixed ?? value;
    }
  }
  if (replaced !== clock.size) throw new Error('The analysis library no longer imports time() and clock() by their names');
  return result;
}

// The library runs on the compiled module `shared`, or compiles the one embedded in its script;
// `started(module)` is told which module it runs on.
export function libraryOptions(shared, started = () => {}) {
  return {
    instantiateWasm(imports, receiveInstance) {
      // getBinary is the library's own reader of the module embedded in its script.
      const module = shared ?? new WebAssembly.Module(self.getBinary());
      const instance = new WebAssembly.Instance(module, withFixedClock(imports));
      started(module);
      receiveInstance(instance, module);
      return instance.exports;
    },
  };
}
