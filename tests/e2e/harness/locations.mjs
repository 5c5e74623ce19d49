// Folders and addresses that both engines agree on.
import { fileURLToPath } from 'node:url';
import path from 'node:path';

export const repoRoot = fileURLToPath(new URL('../../../', import.meta.url));
export const frontEndDir = path.join(repoRoot, 'desktop-dist');
export const probesDir = path.join(repoRoot, 'tests/e2e/store-probes');
export const resultsDir = path.join(repoRoot, 'test-results');
export const hostBinary = process.env.BRV_HOST_BINARY ?? path.join(repoRoot, 'build/test/brelvane');

// The host serves the front end under its own scheme; the probes sit below it.
export const hostAppRoot = 'brv://app/';
export const probesPrefix = '__automation/';
export const probePage = `${probesPrefix}probe-page.html`;

export const viewport = { width: 1440, height: 840 };
