// Runs before the analysis library's script in the sequential worker, so that the library
// starts there as in the section workers, on their fixed clock.
import { libraryOptions } from '../../worker-src/analyze-worker/library-start.js';

self.Module = libraryOptions();
