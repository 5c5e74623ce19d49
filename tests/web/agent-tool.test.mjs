// The agent tool as a page registry sees it: registered once with its description, it
// answers the session's tracks at the moment of the call and refuses every parameter.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { NO_PARAMETERS_MESSAGE, registerAgentTool } from '../../desktop-dist/agent-tool.js';
import { createTrack } from '../../desktop-dist/session.js';

// A stand-in for document.modelContext that keeps what was registered.
function fakeModelContext(answer = () => undefined) {
  const registered = [];
  return {
    registered,
    registerTool(tool) {
      registered.push(tool);
      return answer();
    },
  };
}

function track(name, fields) {
  return Object.assign(createTrack({ name, size: 1000 }, name), fields);
}

const audio = (sampleRate, seconds) => ({ sampleRate, length: sampleRate * seconds, numberOfChannels: 2, duration: seconds });

const session = [
  track('Loop A.wav', { status: 'ready', bpm: 127.5, key: 'C# Minor', start: 1234, buffer: audio(48000, 10), result: {} }),
  // Failed analysis, tempo and key given by hand: exportable.
  track('Take 2.flac', { status: 'error', message: 'Analyse fehlgeschlagen', bpm: 120, key: 'A Minor', bpmManual: true, keyManual: true, start: 0, buffer: audio(44100, 5) }),
  track('broken.mp3', { status: 'error', message: 'broken.mp3: Datei konnte nicht gelesen werden.' }),
  track('Pad.ogg', { status: 'decoding', progress: 40 }),
  track('Later.m4a', {}),
];

const expected = [
  { name: 'Loop A.wav', status: 'ready', bpm: 127.5, key: 'C# Minor', startSample: 1234, sampleRate: 48000, ready: true },
  { name: 'Take 2.flac', status: 'error', bpm: 120, key: 'A Minor', startSample: 0, sampleRate: 44100, ready: true },
  { name: 'broken.mp3', status: 'error', bpm: 0, key: '', startSample: 0, ready: false },
  { name: 'Pad.ogg', status: 'decoding', bpm: 0, key: '', startSample: 0, ready: false },
  { name: 'Later.m4a', status: 'queued', bpm: 0, key: '', startSample: 0, ready: false },
];

function registeredTool(tracks) {
  const registry = fakeModelContext();
  registerAgentTool(registry, () => tracks);
  assert.equal(registry.registered.length, 1);
  return registry.registered[0];
}

test('the tool is registered once with its read-only description', () => {
  const { execute, ...description } = registeredTool([]);
  assert.equal(typeof execute, 'function');
  assert.deepEqual(description, {
    name: 'read_track_analysis',
    title: 'Track-Analyse lesen',
    description: 'Liest die Analyse und den Schnittpunkt der lokal importierten Tracks.',
    inputSchema: { type: 'object', properties: {}, additionalProperties: false },
    annotations: { readOnlyHint: true, untrustedContentHint: true },
  });
});

test('execute answers every track in list order, keys with sharps, a sample rate only with audio', async () => {
  const tracks = [...session];
  const tool = registeredTool(tracks);
  assert.deepEqual(await tool.execute({}), { tracks: expected });
  assert.ok(!('sampleRate' in (await tool.execute({})).tracks[3]), 'no audio, no sample rate');
});

test('execute reads the session at the moment of the call', async () => {
  const tracks = [];
  const tool = registeredTool(tracks);
  assert.deepEqual(await tool.execute({}), { tracks: [] });
  tracks.push(session[0]);
  assert.deepEqual(await tool.execute({}), { tracks: [expected[0]] });
});

test('execute refuses any parameter, and a call without input, and changes nothing', async () => {
  const tracks = [...session];
  const before = structuredClone(tracks);
  const tool = registeredTool(tracks);
  const hidden = Object.defineProperty({}, 'hidden', { value: 1, enumerable: false });
  for (const input of [undefined, null, { id: 'x' }, { [Symbol('s')]: 1 }, hidden, [], 'tracks', 1]) {
    await assert.rejects(tool.execute(input), { message: NO_PARAMETERS_MESSAGE }, String(input));
  }
  assert.deepEqual(tracks, before);
});

test('without a registry nothing is registered; a refusing registry leaves the page untouched', async () => {
  assert.doesNotThrow(() => registerAgentTool(undefined, () => []));
  assert.doesNotThrow(() => registerAgentTool({}, () => []));
  const throwing = fakeModelContext(() => {
    throw new Error('not allowed');
  });
  assert.doesNotThrow(() => registerAgentTool(throwing, () => []));
  assert.equal(throwing.registered.length, 1);
  const rejecting = fakeModelContext(() => Promise.reject(new Error('not allowed')));
  registerAgentTool(rejecting, () => []);
  assert.equal(rejecting.registered.length, 1);
  // An unhandled rejection would fail this test file once the event loop turns.
  await new Promise((resolve) => setImmediate(resolve));
});
