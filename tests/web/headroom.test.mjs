// The export headroom without DOM: the choices, their status text, and the Worker wrapper that
// hands the choice to export workers only.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { EXPORT_WORKER_ADDRESS, headroomSetting, headroomStatus, headroomWorker } from '../../desktop-dist/headroom-rules.js';

test('only 0, −6 and −8 are headroom settings; anything else counts as 0', () => {
  const cases = [[0, 0], ['-6', -6], [-6, -6], ['-8', -8], [-3, 0], ['abc', 0], [undefined, 0], [null, 0], ['', 0], [6, 0]];
  for (const [value, setting] of cases) assert.equal(headroomSetting(value), setting, String(value));
});

test('the status names the headroom with a true minus sign', () => {
  assert.equal(headroomStatus(0), 'Unverändert');
  assert.equal(headroomStatus(-6), 'Peak max. \u22126 dBFS · nur Absenkung');
  assert.equal(headroomStatus(-8), 'Peak max. \u22128 dBFS · nur Absenkung');
});

test('the export worker address is export-worker.js at the start or after a slash, then a query or the end', () => {
  const cases = [
    ['export-worker.js', true],
    ['export-worker.js?v=1', true],
    ['/x/export-worker.js', true],
    ['brv://app/export-worker.js?v=abc', true],
    ['my-export-worker.js', false],
    ['export-worker.jsx', false],
    ['export-worker.js#x', false],
    ['analyze-worker.js?v=1', false],
  ];
  for (const [address, matches] of cases) assert.equal(EXPORT_WORKER_ADDRESS.test(address), matches, address);
});

// A stand-in for the engine's Worker: it records what is posted with which extra arguments.
class FakeWorker {
  constructor(address, options) {
    this.address = address;
    this.options = options;
    this.posted = [];
  }

  postMessage(...args) {
    this.posted.push(args);
  }
}

test('an export worker gets the headroom of the moment of posting; other workers and messages pass unchanged', () => {
  let headroom = -6;
  const Worker = headroomWorker(FakeWorker, () => headroom);
  const exporter = new Worker(new URL('https://app.example/export-worker.js?v=1'), { type: 'module' });
  assert.ok(exporter instanceof Worker && exporter instanceof FakeWorker);
  assert.deepEqual([exporter.address.href, exporter.options], ['https://app.example/export-worker.js?v=1', { type: 'module' }]);

  const request = { zip: false, items: [], headroomDb: 0 };
  const transfer = [new ArrayBuffer(4)];
  exporter.postMessage(request, transfer);
  headroom = -8;
  exporter.postMessage({ zip: true });
  exporter.postMessage([1, 2]);
  exporter.postMessage(3);
  exporter.postMessage(null);
  assert.deepEqual(exporter.posted, [
    [{ zip: false, items: [], headroomDb: -6 }, transfer],
    [{ zip: true, headroomDb: -8 }],
    [[1, 2]],
    [3],
    [null],
  ]);
  assert.equal(exporter.posted[0][1], transfer, 'the transfer list itself is passed on');
  assert.equal(request.headroomDb, 0, 'the request itself is not changed');

  const analysis = new Worker('analyze-worker.js?v=1');
  analysis.postMessage({ audio: 1 });
  assert.deepEqual(analysis.posted, [[{ audio: 1 }]]);
  assert.equal(Object.hasOwn(analysis, 'postMessage'), false);
});

test('a subclass of the wrapped constructor keeps its own methods', () => {
  const Worker = headroomWorker(FakeWorker, () => -6);
  class Recording extends Worker {
    terminate() {
      this.terminated = true;
    }
  }
  const worker = new Recording('export-worker.js');
  worker.terminate();
  worker.postMessage({});
  assert.ok(worker instanceof Recording && worker instanceof FakeWorker);
  assert.deepEqual([worker.terminated, worker.posted], [true, [[{ headroomDb: -6 }]]]);
});
