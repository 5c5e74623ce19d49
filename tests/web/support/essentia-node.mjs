// essentia.js in node as the analysis worker uses it, and a view on its calls that can watch
// every library object handed out or make chosen calls fail inside the library.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const wasmPath = require.resolve('essentia.js/dist/essentia-wasm.umd.js');
const Essentia = require('essentia.js/dist/essentia.js-core.umd.js');

// `fresh` loads a new copy of the library with a heap of its own.
export function loadEssentia({ fresh = false } = {}) {
  if (fresh) delete require.cache[wasmPath];
  return new Essentia(require(wasmPath));
}

// `corrupt(name, args)` may answer replacement arguments that make the library itself fail.
export function watchLibrary(essentia, corrupt = () => null) {
  const handles = [];
  const keep = (value) => {
    if (typeof value?.delete === 'function') {
      handles.push(value);
      if (typeof value.get === 'function') watchElements(value);
    } else if (value && typeof value === 'object') Object.values(value).forEach(keep);
  };
  // The elements that a list hands out (the frames of a frame list) are library objects too.
  const watchElements = (list) => {
    const get = list.get.bind(list);
    list.get = (index) => {
      const element = get(index);
      keep(element);
      return element;
    };
  };
  const library = new Proxy(essentia, {
    get(target, name) {
      const value = target[name];
      if (typeof value !== 'function') return value;
      return (...args) => {
        const result = value.apply(target, corrupt(name, args) ?? args);
        keep(result);
        return result;
      };
    },
  });
  return { library, leaked: () => handles.filter((handle) => !handle.isDeleted()).length, handed: () => handles.length };
}
