// Module worker probe: its import must load from the store too.
import { sum } from './sum.js';

postMessage({ probe: 'module-worker', value: sum(1, 2, 3) });
