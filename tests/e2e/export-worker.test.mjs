// The export worker in each engine: a session archive holds, byte for byte, what single
// exports of the same tracks give, and both agree with the same worker run under Node.
import assert from 'node:assert/strict';
import { tempoText } from '../../desktop-dist/audio.js';
import { tone } from '../web/support/export-items.mjs';
import { exportResult } from '../web/support/export-worker-thread.mjs';
import { readZip } from '../web/support/zip.mjs';
import { forEachEngine } from './harness/engines.mjs';

// The samples travel to the page as JSON numbers, which carry every 32-bit float exactly.
const tracks = [
  { sourceName: 'Käse.mp3', key: 'C# Minor', bpm: 128, rate: 44100, start: 12, channels: [tone(2411, 60), tone(2411, 90, 1.2)] },
  { sourceName: 'Hit.wav', key: 'A Minor', bpm: 99.5, rate: 48000, start: 0, channels: [tone(1201, 33)] },
];
const request = { profile: 'universal', headroomDb: -6 };

// The page's headroom control hands its choice to every export worker, so the request's
// headroom is chosen there.
function pageExports(tracks, request) {
  document.querySelector(`[data-headroom-db="${request.headroomDb}"]`).click();
  const base64 = (bytes) => {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  };
  const run = (message) =>
    new Promise((resolve, reject) => {
      const worker = new Worker('export-worker.js', { type: 'module' });
      const replies = [];
      worker.onerror = (event) => {
        worker.terminate();
        reject(new Error(`export worker failed: ${event.message}`));
      };
      worker.onmessage = ({ data }) => {
        replies.push(data.type === 'result' ? { type: data.type, bytes: base64(data.bytes) } : data);
        if (data.type === 'progress') return;
        worker.terminate();
        resolve(replies);
      };
      worker.postMessage(message);
    });
  return import('./audio.js').then(async ({ exportName }) => {
    const items = tracks.map((track) => ({
      ...track,
      name: exportName(track.sourceName, track.key, track.bpm),
      channels: track.channels.map((samples) => Float32Array.from(samples)),
    }));
    const singles = [];
    for (const item of items) singles.push(await run({ ...request, zip: false, items: [item] }));
    return { singles, session: await run({ ...request, zip: true, items }) };
  });
}

const decode = (text) => new Uint8Array(Buffer.from(text, 'base64'));

forEachEngine('a two-track session archive holds the single-track exports byte for byte', async (page) => {
  await page.goto('index.html');
  const sent = tracks.map((track) => ({ ...track, channels: track.channels.map((samples) => Array.from(samples)) }));
  const { singles, session } = await page.evaluate(pageExports, sent, request);
  for (const replies of singles) assert.deepEqual(replies.map((reply) => reply.type), ['progress', 'result']);
  assert.deepEqual(session.map((reply) => reply.value ?? reply.type), [0.5, 1, 'result']);

  const zip = readZip(decode(session.at(-1).bytes));
  assert.deepEqual(zip.names, ['Käse_Csharp-Minor_128BPM.wav', 'Hit_A-Minor_99.5BPM.wav']);
  const singleWavs = singles.map((replies) => decode(replies.at(-1).bytes));
  assert.deepEqual(zip.locals.map((local) => local.data), singleWavs);

  for (const [i, track] of tracks.entries()) {
    const underNode = await exportResult({ ...request, zip: false, items: [{ ...track, name: zip.names[i] }] });
    assert.deepEqual(singleWavs[i], underNode, `${track.sourceName} as under Node`);
  }
});

forEachEngine('tempo texts round like the exact decimal rule around every hundredth', async (page) => {
  await page.goto('index.html');
  const values = [];
  for (let hundredths = 2000; hundredths <= 40000; hundredths++) values.push((hundredths + 0.5) / 100, hundredths / 100 + 0.005);
  const texts = await page.evaluate(async (values) => {
    const { tempoText } = await import('./audio.js');
    return values.map((value) => tempoText(value)).join(' ');
  }, values);
  assert.equal(texts, values.map(tempoText).join(' '));
});
