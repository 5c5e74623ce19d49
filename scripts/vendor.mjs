// Produces the front end's third-party files from the installed npm packages:
// desktop-dist/vendor/ and desktop-dist/material-symbols/. Nothing here is committed. A file
// is written only when it changed, so that the asset store is not re-packed on every set-up.
import { build } from 'esbuild';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { writeIfChanged } from './front-end/write-if-changed.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const modules = join(root, 'node_modules');
const dist = join(root, 'desktop-dist');
const vendor = join(dist, 'vendor');
const symbols = join(dist, 'material-symbols');

async function copy(from, to) {
  await writeIfChanged(to, await readFile(join(modules, from)));
}

async function licenceOf(pkg) {
  const manifest = JSON.parse(await readFile(join(modules, pkg, 'package.json'), 'utf8'));
  for (const name of ['LICENSE', 'LICENSE.txt', 'LICENSE.md', 'license', 'license.txt']) {
    try {
      const text = await readFile(join(modules, pkg, name), 'utf8');
      return `${manifest.name} ${manifest.version} (${manifest.license})\n\n${text.trim()}\n`;
    } catch (error) {
      if (error.code !== 'ENOENT') throw error;
    }
  }
  throw new Error(`no licence file in ${pkg}`);
}

// One self-contained browser module exporting parseBuffer; every package it pulls in
// is named in the licence file beside it.
async function bundleMetadataProbe() {
  const result = await build({
    entryPoints: [join(root, 'scripts/vendor/metadata-entry.js')],
    outfile: join(vendor, 'metadata.js'),
    write: false,
    bundle: true,
    format: 'esm',
    platform: 'browser',
    target: 'es2020',
    minify: true,
    metafile: true,
    alias: { debug: join(root, 'scripts/vendor/debug-stub.js') },
    logLevel: 'warning',
  });
  await writeIfChanged(join(vendor, 'metadata.js'), result.outputFiles[0].contents);
  const packages = new Set();
  for (const input of Object.keys(result.metafile.inputs)) {
    const match = input.match(/node_modules\/((?:@[^/]+\/)?[^/]+)\//g);
    if (match) packages.add(match[match.length - 1].replace(/^node_modules\//, '').replace(/\/$/, ''));
  }
  const licences = await Promise.all([...packages].sort().map(licenceOf));
  await writeIfChanged(join(vendor, 'METADATA-LICENSES.txt'), licences.join('\n\n' + '-'.repeat(72) + '\n\n'));
}

// The analysis library's WebAssembly module as a file of its own: the very bytes that the
// library's script carries inline, so that the page can compile it once and hand it to
// every analysis worker.
async function analysisLibraryModule() {
  const script = await readFile(join(modules, 'essentia.js/dist/essentia-wasm.umd.js'), 'utf8');
  const inline = script.match(/wasmBinaryFile\s*=\s*"data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/);
  if (!inline) throw new Error('essentia-wasm.umd.js no longer carries its WebAssembly module inline');
  await writeIfChanged(join(vendor, 'essentia-wasm.wasm'), Buffer.from(inline[1], 'base64'));
}

async function iconFont() {
  await copy('material-symbols/material-symbols-rounded.woff2', join(symbols, 'MaterialSymbolsRounded.woff2'));
  const css = await readFile(join(modules, 'material-symbols/rounded.css'), 'utf8');
  const local = css.replace('./material-symbols-rounded.woff2', './MaterialSymbolsRounded.woff2');
  if (local === css) throw new Error('material-symbols/rounded.css no longer names its font file');
  await writeIfChanged(join(symbols, 'symbols.css'), local);
}

await Promise.all([
  copy('essentia.js/dist/essentia-wasm.umd.js', join(vendor, 'essentia-wasm.umd.js')),
  analysisLibraryModule(),
  copy('essentia.js/dist/essentia.js-core.js', join(vendor, 'essentia.js-core.js')),
  copy('essentia.js/LICENSE', join(vendor, 'ESSENTIA-LICENSE.txt')),
  copy('fflate/esm/browser.js', join(vendor, 'fflate.js')),
  copy('fflate/LICENSE', join(vendor, 'FFLATE-LICENSE.txt')),
  bundleMetadataProbe(),
  iconFont(),
]);
