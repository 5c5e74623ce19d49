// Page ready in the host with the brotli asset store, against the same host serving the
// same files uncompressed from memory, in one run. Every sample is a fresh host process
// (a cold load: nothing cached). Run under a display: xvfb-run -a node bench/asset-store/run.mjs
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../../', import.meta.url));
const build = path.join(root, 'build/bench');
const samples = Number(process.env.SAMPLES ?? 10);

execFileSync('cmake', ['-S', root, '-B', build, '-DBRV_AUTOMATION=ON', '-DBRV_BENCH=ON'], { stdio: 'ignore' });
execFileSync('cmake', ['--build', build, '-j4', '--target', 'brelvane', 'brelvane-uncompressed'], { stdio: 'ignore' });

const variants = { brotli: 'brelvane', uncompressed: 'brelvane-uncompressed' };
const times = { brotli: [], uncompressed: [] };

function sample(binary) {
  const output = execFileSync(process.execPath, [path.join(root, 'bench/asset-store/page-ready.mjs')], {
    env: { ...process.env, BRV_HOST_BINARY: path.join(build, binary), NO_AT_BRIDGE: '1' },
    encoding: 'utf8',
  });
  return JSON.parse(output.trim().split('\n').pop()).loadMs;
}

// Alternating the variants spreads any drift of the machine over both.
for (let index = 0; index < samples; index += 1) {
  for (const [name, binary] of Object.entries(variants)) times[name].push(sample(binary));
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
for (const name of Object.keys(variants)) {
  console.log(`${name.padEnd(13)} median ${median(times[name]).toFixed(1)} ms  (${times[name].map((t) => t.toFixed(0)).join(' ')})`);
}
console.log(`page ready, brotli store ÷ uncompressed: ${(median(times.brotli) / median(times.uncompressed)).toFixed(3)}`);
