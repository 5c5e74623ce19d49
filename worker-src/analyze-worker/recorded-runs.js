// The library runs of a section task whose failures the analysis records and skips: a beat
// tracker or second-method run, a tuning window, a section's chroma, a key profile. Each is
// named within its task. A failure that the library reports itself is the music's and is
// recorded at once; a trap says nothing about the music, so it is never recorded here: it
// leaves the task, named after the run it cut off, and the task runs again on a fresh
// instance. Only a run whose trap has repeated on a fresh instance is given up: it fails at
// once with the trap's text, without calling the library, and the task goes on past it.
import { errorText, isTrap } from './library.js';

// Still a trap (see isTrap), with the name of the run that it cut off.
export class LibraryTrap extends WebAssembly.RuntimeError {
  constructor(run, trap) {
    super(errorText(trap));
    this.run = run;
  }
}

// `recordedRun(run, body)` for one task: { value } of `body()`, or { error } with the failure's
// text. `givenUp` lists the task's given-up runs as [run, text] pairs.
export function recordedRuns(essentia, givenUp = []) {
  const failed = new Map(givenUp);
  return function recordedRun(run, body) {
    if (failed.has(run)) return { error: failed.get(run) };
    try {
      return { value: body() };
    } catch (error) {
      if (isTrap(error)) throw new LibraryTrap(run, error);
      return { error: errorText(error, essentia) };
    }
  };
}
