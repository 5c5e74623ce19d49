// Waveform drawing cost (one run, not in CI), in headless Chromium and in the real host:
//   BRV_HOST_BINARY=build/test/brelvane xvfb-run -a -s "-screen 0 1920x1080x24" node bench/waveform/run.mjs
// The page's own draw() of a 20-minute 96 kHz stereo track on a canvas 1,200 px wide, at
// zoom 0, 50 and 100, as the median time of one call (each followed by a one-pixel read,
// so that the engine has finished painting) and as a fraction of a 16.7 ms frame. The
// same-run baseline is the least a frame costs on that canvas: clearing it and filling it
// once, with the same read. BRV_ENGINES=chromium (or host) limits the run to one engine.
// Results also go to bench/results/waveform.json.
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { startChromiumEngine } from '../../tests/e2e/harness/chromium.mjs';
import { startHostEngine } from '../../tests/e2e/harness/host.mjs';
import { repoRoot } from '../../tests/e2e/harness/locations.mjs';

const starters = { chromium: startChromiumEngine, host: startHostEngine };
const FRAME_MS = 1000 / 60;

// Runs in the page. Such a track is over the session's memory budget, so it never comes
// through the intake: it enters the list directly, its two channels sharing one array (the
// drawing reads only the first), and is selected like any other.
async function benchDraw({ minutes, rate, width, zooms, calls, rounds }) {
  const app = await import('./app.js');
  const { createTrack } = await import('./session.js');
  const length = minutes * 60 * rate;
  const samples = new Float32Array(length);
  // A repeatable noise under a slow swell, so that every column has something to find.
  let seed = 1;
  for (let i = 0; i < length; i += 1) {
    seed = (seed * 1664525 + 1013904223) >>> 0;
    samples[i] = ((seed / 2 ** 32) * 2 - 1) * (0.2 + 0.7 * Math.abs(Math.sin(i / rate)));
  }
  const buffer = { length, sampleRate: rate, numberOfChannels: 2, duration: length / rate, getChannelData: () => samples };
  const track = Object.assign(createTrack(new File([], 'Bench.wav'), 'bench'), {
    buffer,
    status: 'ready',
    format: 'WAV',
    start: rate,
    bpm: 120,
    key: 'A Minor',
  });
  app.tracks.push(track);
  app.updateList();
  document.querySelector('#tracks .track').click();
  const canvas = document.getElementById('wave');
  canvas.style.width = `${width}px`;
  const ctx = canvas.getContext('2d');
  const settle = () => ctx.getImageData(0, 0, 1, 1);

  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const perCall = (fn) => {
    fn(); // warm-up
    const times = [];
    for (let round = 0; round < rounds; round += 1) {
      const begin = performance.now();
      for (let i = 0; i < calls; i += 1) {
        fn();
        settle();
      }
      times.push((performance.now() - begin) / calls);
    }
    return median(times);
  };
  const result = {
    canvas: [canvas.clientWidth, canvas.clientHeight, devicePixelRatio],
    baselineMs: perCall(() => {
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      ctx.fillStyle = '#c5f4670b';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
    }),
    zooms: [],
  };
  for (const zoom of zooms) {
    track.waveZoom = zoom;
    const ms = perCall(app.draw);
    result.zooms.push({ zoom, window: [document.getElementById('wave-start').textContent, document.getElementById('wave-end').textContent], ms });
  }
  return result;
}

const settings = { minutes: 20, rate: 96000, width: 1200, zooms: [0, 50, 100], calls: 20, rounds: 7 };
const results = {};
for (const name of (process.env.BRV_ENGINES ?? Object.keys(starters).join(',')).split(',').map((entry) => entry.trim())) {
  const engine = await starters[name]();
  try {
    const { page, close } = await engine.open();
    try {
      await page.goto('index.html');
      const result = await page.evaluate(benchDraw, settings);
      results[name] = result;
      console.log(`${name}: canvas ${result.canvas.join(' × ')} (CSS px, pixel ratio)`);
      console.log(`  baseline (clear + one fill)  ${result.baselineMs.toFixed(3)} ms  ${(result.baselineMs / FRAME_MS).toFixed(3)} of a frame`);
      for (const { zoom, window, ms } of result.zooms) {
        console.log(
          `  draw() at zoom ${String(zoom).padStart(3)}  ${ms.toFixed(3)} ms  ${(ms / FRAME_MS).toFixed(3)} of a frame  ` +
            `ratio ${(ms / result.baselineMs).toFixed(1)}  window ${window.join(' – ')}`,
        );
      }
      if ((await page.consoleErrors()).length) console.log(`  console errors: ${JSON.stringify(await page.consoleErrors())}`);
    } finally {
      await close();
    }
  } finally {
    await engine.close();
  }
}
const out = path.join(repoRoot, 'bench/results');
await mkdir(out, { recursive: true });
await writeFile(path.join(out, 'waveform.json'), JSON.stringify({ settings, results }, null, 2));
