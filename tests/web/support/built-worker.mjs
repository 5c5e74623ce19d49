// A built classic worker script of desktop-dist run in a worker-like global of its own, with
// the vendored library; messages cross by structured clone on later turns of the event loop,
// and the worker's own workers are made the same way. `now`, when given, is the scope's clock
// (its Date.now).
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';
import { frontEndDir } from '../../../scripts/front-end/paths.mjs';

export class BuiltWorker {
  constructor(address, made = [], { now } = {}) {
    this.made = made;
    this.terminated = false;
    made.push(this);
    const file = path.join(frontEndDir, address.split('?')[0]);
    const scope = vm.createContext({ TextDecoder, atob, navigator: { hardwareConcurrency: 3 }, location: { href: pathToFileURL(file).href } });
    scope.self = scope;
    if (now) vm.runInContext('Date', scope).now = now;
    scope.postMessage = (message) => setImmediate(() => !this.terminated && this.onmessage?.({ data: structuredClone(message) }));
    scope.importScripts = (...urls) => {
      for (const url of urls) vm.runInContext(readFileSync(path.join(frontEndDir, url), 'utf8'), scope, { filename: url });
    };
    scope.Worker = class extends BuiltWorker {
      constructor(inner) {
        super(inner, made, { now });
      }
    };
    vm.runInContext(readFileSync(file, 'utf8'), scope, { filename: path.basename(file) });
    this.scope = scope;
  }

  postMessage(message, transfer = []) {
    const data = structuredClone(message, { transfer });
    setImmediate(() => !this.terminated && this.scope.onmessage({ data }));
  }

  terminate() {
    this.terminated = true;
  }
}
