// How long a page test waits for the real analysis of one track (its decoding, the analysis
// and the key cross-check): as long as the page itself lets an analysis run. A short fixture
// takes seconds on an idle machine, but up to 110 s in the host when every core is busy.
import { ANALYSIS_TIME_LIMIT_MS } from '../../desktop-dist/analysis-clients.js';

export const ANALYSIS_WAIT_MS = ANALYSIS_TIME_LIMIT_MS;
