// The main page module: starts the page's controls once the document is parsed.
import { startKeySpelling } from './key-spelling.js';

// Nothing on the page shows a key name yet; the session list and the editor hand
// their redraw in here when they join.
startKeySpelling(() => {});
