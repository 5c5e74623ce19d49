// Page function for tests of the analysis library's traps. Test-only wrappers, made in the page,
// stand in for the analysis worker's script and its section workers' script; each runs the
// real script unchanged. The beat tracker's chosen runs then trap for real inside the
// library, as window.__brvTrapPlan says when the analysis starts:
//   { how: 'access', runs: 'first' | 'every' }: its signal's address points past the heap, so
//   the library reads out of bounds;
//   { how: 'grow', runs: 'first' | 'every' }: the heap may not grow while it runs, so the
//   library aborts;
//   null: no trap.
// `runs` counts the beat-tracker tasks that one analysis hands out, on every section worker.
// The page's console warnings are kept in window.__brvWarnings.
export function trapAnalysisLibrary(plan) {
  window.__brvTrapPlan = plan;
  window.__brvWarnings = [];
  const warn = console.warn;
  console.warn = (...args) => {
    window.__brvWarnings.push(args.map(String).join(' '));
    warn.apply(console, args);
  };
  const base = new URL('.', location.href).href;
  const script = (source) => URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  // Relative addresses inside the real scripts are resolved against the app, not the wrapper.
  const resolveImports = `const appAddress = (url) => new URL(url, ${JSON.stringify(base)}).href;
const realImport = self.importScripts.bind(self);
self.importScripts = (...urls) => realImport(...urls.map(appAddress));
`;
  const section = `${resolveImports}
let trap = null;
// Runs before the section worker's own message handler, which is set later.
self.addEventListener('message', ({ data }) => (trap = data.trap));
// The library's scripts are loaded when the first task arrives.
let trapping = false;
const importResolved = self.importScripts;
self.importScripts = (...urls) => {
  importResolved(...urls);
  if (!trapping && typeof Essentia === 'function') trapBeatTracker();
};
function trapBeatTracker() {
  trapping = true;
  const run = Essentia.prototype.RhythmExtractor2013;
  Essentia.prototype.RhythmExtractor2013 = function (signal, ...rest) {
    if (trap === 'access') {
      const address = signal.$$.ptr;
      signal.$$.ptr = 0x7ffffff0;
      try {
        return run.call(this, signal, ...rest);
      } finally {
        signal.$$.ptr = address;
      }
    }
    if (trap === 'grow') {
      const grow = WebAssembly.Memory.prototype.grow;
      WebAssembly.Memory.prototype.grow = () => {
        throw new RangeError('no memory for the test');
      };
      try {
        return run.call(this, signal, ...rest);
      } finally {
        WebAssembly.Memory.prototype.grow = grow;
      }
    }
    return run.call(this, signal, ...rest);
  };
}
`;
  const analysis = (plan) => `${resolveImports}
const plan = ${JSON.stringify(plan)};
let beatRuns = 0;
const SectionWorker = self.Worker;
self.Worker = class extends SectionWorker {
  constructor(address) {
    super(URL.createObjectURL(new Blob([${JSON.stringify(section)} + 'importScripts(' + JSON.stringify(appAddress(address)) + ');'], { type: 'text/javascript' })));
  }

  postMessage(message, transfer) {
    const beat = message.task.kind === 'beat';
    const trap = beat && (plan.runs === 'every' || beatRuns === 0) ? plan.how : null;
    if (beat) beatRuns += 1;
    super.postMessage({ ...message, trap }, transfer);
  }
};
`;
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(address, options) {
      const text = String(address);
      const plan = window.__brvTrapPlan;
      const wrapped = plan && text.startsWith('analyze-worker.js?');
      super(wrapped ? script(`${analysis(plan)}importScripts(${JSON.stringify(text)});`) : address, wrapped ? undefined : options);
    }
  };
}
