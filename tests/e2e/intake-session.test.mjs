// The session list and the intake in each engine: files chosen through the page's file
// input and dropped on the two drop zones, the intake's refusals, the list's rows,
// selecting and both ways of removing a track. Drops are synthetic drag events carrying a
// DataTransfer built in the page, since a test cannot drag a file from the desktop.
import assert from 'node:assert/strict';
import { truncateSync, writeFileSync } from 'node:fs';
import { after, before } from 'node:test';
import { FORMAT_MESSAGE, MAX_FILE_BYTES, SESSION_FULL_MESSAGE, WAITING_MESSAGE, WAIT_MESSAGE } from '../../desktop-dist/session.js';
import { fixtureFolder, toneWav } from '../web/support/audio-files.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { holdQueue } from './hold-queue.mjs';

const fixtures = fixtureFolder('intake-session');
let tone;
let sparse;

before(() => {
  tone = fixtures.file('tone.wav');
  toneWav(tone, 44100, 2);
  // The intake reads no contents: sparse files of the sizes at the limit, and a few names.
  sparse = (name, size) => {
    const file = fixtures.file(name);
    writeFileSync(file, '');
    truncateSync(file, size);
    return file;
  };
});
after(() => fixtures.remove());

// The page's list and counters, the toast, the editor's state and the session's tracks.
function pageState() {
  return import('./app.js').then((app) => {
    const $ = (id) => document.getElementById(id);
    return {
      count: $('count').textContent,
      libraryEmpty: !$('library-empty').hidden,
      ready: $('ready-count').textContent,
      exportAll: !$('export-all').disabled,
      toast: $('toast').classList.contains('show') ? $('toast').textContent : null,
      editorEmpty: !$('editor-empty').hidden,
      editorContent: !$('editor-content').hidden,
      names: app.tracks.map((track) => track.file.name),
      rows: [...$('tracks').children].map((row) => {
        const button = row.querySelector('.track');
        const progress = button.querySelector('progress');
        const remove = row.querySelector('.failed-remove');
        return {
          row: row.className,
          children: [...row.children].map((child) => `${child.tagName.toLowerCase()}.${child.className}`),
          selected: button.classList.contains('selected'),
          pressed: button.getAttribute('aria-pressed'),
          icon: button.querySelector('.track-icon > .material-symbols-rounded').textContent,
          name: button.querySelector('strong').textContent,
          meta: button.querySelector('small').textContent,
          progress: progress && { value: progress.value, max: progress.max, label: progress.getAttribute('aria-label') },
          remove: remove && { label: remove.getAttribute('aria-label'), icon: remove.textContent },
        };
      }),
    };
  });
}

// Drops files made in the page (name and size) on an element; answers whether the event's
// default was prevented, so that the web view neither opens nor navigates to the file.
function dropOn(selector, files, point) {
  const transfer = new DataTransfer();
  for (const { name, size } of files) transfer.items.add(new File([new Uint8Array(size)], name));
  const target = point ? document.elementFromPoint(...point) : document.querySelector(selector);
  const event = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

// Fills the session with `count` tracks through the file input.
async function fill(page, count) {
  const files = Array.from({ length: count }, (_, i) => sparse(`track-${String(i + 1).padStart(2, '0')}.wav`, 10));
  await page.setInputFiles('#files', files);
}

const EMPTY = { count: '00', libraryEmpty: true, ready: '0 bereit', exportAll: false, toast: null, editorEmpty: true, editorContent: false, names: [], rows: [] };

forEachEngine('an empty session, then files chosen in the dialog become waiting tracks', async (page) => {
  await page.goto('index.html');
  await page.evaluate(holdQueue);
  assert.deepEqual(await page.evaluate(pageState), EMPTY);

  await page.setInputFiles('#files', [sparse('Loop.MP3', 10), sparse('notes.txt', 10), sparse('take.Wave', 10), sparse('song.aiff', 10)]);
  const state = await page.evaluate(pageState);
  const waiting = (name) => ({
    row: 'track-row',
    children: ['button.track'],
    selected: false,
    pressed: 'false',
    icon: 'upload_file',
    name,
    meta: WAITING_MESSAGE,
    progress: null,
    remove: null,
  });
  assert.deepEqual(state, {
    ...EMPTY,
    count: '02',
    libraryEmpty: false,
    toast: FORMAT_MESSAGE,
    names: ['Loop.MP3', 'take.Wave'],
    rows: [waiting('Loop.MP3'), waiting('take.Wave')],
  });

  // The input is cleared after each choice: the same file again is a new track.
  const again = sparse('again.flac', 10);
  await page.setInputFiles('#files', [again]);
  await page.setInputFiles('#files', [again]);
  assert.deepEqual((await page.evaluate(pageState)).names, ['Loop.MP3', 'take.Wave', 'again.flac', 'again.flac']);
  const ids = await page.evaluate(() => import('./app.js').then((app) => app.tracks.map((track) => track.id)));
  assert.equal(new Set(ids).size, 4);
  assert.ok(ids.every((id) => /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(id)), ids.join());
});

forEachEngine('the size limit, and the 12 tracks of a session', async (page) => {
  await page.goto('index.html');
  await page.evaluate(holdQueue);
  await page.setInputFiles('#files', [sparse('exact.wav', MAX_FILE_BYTES), sparse('over.wav', MAX_FILE_BYTES + 1)]);
  let state = await page.evaluate(pageState);
  assert.deepEqual([state.names, state.toast], [['exact.wav'], 'over.wav: maximal 250 MB pro Track.']);

  await fill(page, 10);
  // 11 tracks: a drop of three adds the first as the 12th and does not look at the third.
  const three = [
    { name: 'twelfth.ogg', size: 10 },
    { name: 'thirteenth.ogg', size: 10 },
    { name: 'notes.txt', size: 10 },
  ];
  assert.equal(await page.evaluate(dropOn, '#dropzone', three), true);
  state = await page.evaluate(pageState);
  assert.deepEqual([state.count, state.names.at(-1), state.toast], ['12', 'twelfth.ogg', SESSION_FULL_MESSAGE]);

  // With 12 tracks the count is tested last: other refusals come first.
  for (const [file, message] of [
    [sparse('notes.txt', 10), FORMAT_MESSAGE],
    [sparse('huge.wav', MAX_FILE_BYTES + 1), 'huge.wav: maximal 250 MB pro Track.'],
    [tone, SESSION_FULL_MESSAGE],
  ]) {
    await page.setInputFiles('#files', [file]);
    state = await page.evaluate(pageState);
    assert.deepEqual([state.count, state.toast], ['12', message]);
  }
});

forEachEngine('drops on the two zones add files; drops anywhere else are ignored', async (page) => {
  await page.goto('index.html');
  await page.evaluate(holdQueue);
  const one = [{ name: 'dropped.flac', size: 10 }];
  // Hovering marks the zone; leaving onto an element inside it keeps the mark.
  const hover = await page.evaluate(() => {
    const zone = document.getElementById('dropzone');
    const fire = (type, relatedTarget = null) => zone.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, relatedTarget }));
    const marks = [];
    marks.push([fire('dragenter'), zone.classList.contains('dragging')]);
    marks.push([fire('dragover'), zone.classList.contains('dragging')]);
    marks.push([fire('dragleave', document.getElementById('choose')), zone.classList.contains('dragging')]);
    marks.push([fire('dragleave', document.body), zone.classList.contains('dragging')]);
    fire('dragenter');
    return marks;
  });
  // dispatchEvent answers false once the default is prevented.
  assert.deepEqual(hover, [
    [false, true],
    [false, true],
    [false, true],
    [false, false],
  ]);
  assert.equal(await page.evaluate(dropOn, '#dropzone', one), true);
  assert.equal(await page.evaluate(() => document.getElementById('dropzone').classList.contains('dragging')), false);
  assert.equal(await page.evaluate(dropOn, '#editor-empty h2', one), true);
  // Outside the zones: the window prevents the default, nothing is added.
  for (const selector of ['.app-header', '#tracks', '#library-empty', '.app-statusbar']) {
    assert.equal(await page.evaluate(dropOn, selector, one), true, selector);
  }
  assert.deepEqual((await page.evaluate(pageState)).names, ['dropped.flac', 'dropped.flac']);

  // With a decoded track selected the editor covers the empty editor: a drop there adds nothing.
  await page.setInputFiles('#files', [tone]);
  await page.evaluate(async () => {
    const [app, { decodeTrack }] = await Promise.all([import('./app.js'), import('./track-decoding.js')]);
    const track = app.tracks.at(-1);
    await decodeTrack(track, app.tracks);
    track.status = 'ready';
    app.updateList();
  });
  await page.click('#tracks .track-row:nth-child(3) .track');
  const point = await page.evaluate(() => {
    const box = document.querySelector('.app-editor').getBoundingClientRect();
    return [box.left + box.width / 2, box.top + box.height / 2];
  });
  assert.equal(await page.evaluate(dropOn, null, one, point), true);
  const state = await page.evaluate(pageState);
  assert.deepEqual([state.editorEmpty, state.editorContent, state.names.length], [false, true, 3]);
});

forEachEngine('the add buttons open the file dialog', async (page) => {
  await page.goto('index.html');
  await page.evaluate(() => {
    window.__dialogs = 0;
    document.getElementById('files').click = () => window.__dialogs++;
  });
  await page.click('#choose');
  await page.click('.empty-add');
  assert.equal(await page.evaluate(() => window.__dialogs), 2);
});

// Gives the session's tracks the states of the list's cases; decoded ones share one buffer.
function arrangeStates() {
  return Promise.all([import('./app.js'), import('./track-decoding.js')]).then(async ([app, { decodeTrack }]) => {
    const [ready, unrated, decoding, failed, failedWithAudio, analyzing] = app.tracks;
    await decodeTrack(ready, app.tracks);
    const decoded = { buffer: ready.buffer, start: ready.start };
    Object.assign(ready, { status: 'ready', bpm: 120.125, key: 'C# Minor' });
    Object.assign(unrated, decoded, { status: 'ready', bpm: 0, key: '' });
    Object.assign(decoding, { status: 'decoding', message: 'Audio wird eingelesen', progress: 3 });
    Object.assign(failed, { status: 'error', message: 'Maximal 20 Minuten pro Track.' });
    Object.assign(failedWithAudio, decoded, { status: 'error', message: 'Kein ausreichendes Signal erkannt.', bpm: 120, key: 'A Minor' });
    Object.assign(analyzing, decoded, { status: 'analyzing', message: 'Abschnitt 2/6 analysieren', progress: 41.5 });
    app.render();
  });
}

const ROW = { row: 'track-row', children: ['button.track'], selected: false, pressed: 'false', progress: null, remove: null };

forEachEngine('each row shows its status; the counters count exportable tracks', async (page) => {
  await page.goto('index.html');
  await page.evaluate(() => localStorage.setItem('brv-key-spelling', 'flat'));
  await page.goto('index.html');
  await page.evaluate(holdQueue);
  const names = ['tone.wav', 'unrated.wav', 'decoding.wav', 'failed.wav', 'failed-audio.wav', 'analyzing.wav'];
  await page.setInputFiles('#files', [tone, ...names.slice(1).map((name) => sparse(name, 10))]);
  await page.evaluate(arrangeStates);
  const state = await page.evaluate(pageState);
  await page.evaluate(() => localStorage.clear());
  assert.deepEqual(state.rows, [
    { ...ROW, icon: 'graphic_eq', name: 'tone.wav', meta: '120.13 BPM · Db Minor' },
    { ...ROW, icon: 'graphic_eq', name: 'unrated.wav', meta: 'BPM prüfen · Tonart prüfen' },
    { ...ROW, icon: 'upload_file', name: 'decoding.wav', meta: 'Audio wird eingelesen', progress: { value: 3, max: 100, label: 'Analysefortschritt' } },
    {
      ...ROW,
      children: ['button.track', 'button.failed-remove'],
      icon: 'error',
      name: 'failed.wav',
      meta: 'Maximal 20 Minuten pro Track.',
      remove: { label: 'failed.wav entfernen', icon: 'close' },
    },
    { ...ROW, icon: 'error', name: 'failed-audio.wav', meta: 'Kein ausreichendes Signal erkannt.' },
    { ...ROW, icon: 'graphic_eq', name: 'analyzing.wav', meta: 'Abschnitt 2/6 analysieren', progress: { value: 41.5, max: 100, label: 'Analysefortschritt' } },
  ]);
  assert.deepEqual([state.count, state.libraryEmpty, state.ready, state.exportAll], ['06', false, '2 bereit', true]);
});

forEachEngine('selecting a row, and the rules of both remove buttons', async (page) => {
  await page.goto('index.html');
  await page.evaluate(holdQueue);
  await page.setInputFiles('#files', [tone, sparse('waiting.wav', 10), tone, sparse('failed.wav', 10)]);
  await page.evaluate(async () => {
    const [app, { decodeTrack }] = await Promise.all([import('./app.js'), import('./track-decoding.js')]);
    const [first, , third, failed] = app.tracks;
    for (const track of [first, third]) {
      await decodeTrack(track, app.tracks);
      track.status = 'ready';
    }
    Object.assign(failed, { status: 'error', message: 'Audioformat nicht erkannt.' });
    app.render();
  });
  const selection = async () => (await page.evaluate(pageState)).rows.map((row) => [row.selected, row.pressed]);

  // A track without audio can be selected: the empty editor stays.
  await page.click('#tracks .track-row:nth-child(2) .track');
  assert.deepEqual(await selection(), [[false, 'false'], [true, 'true'], [false, 'false'], [false, 'false']]);
  let state = await page.evaluate(pageState);
  assert.deepEqual([state.editorEmpty, state.editorContent], [true, false]);

  await page.click('#tracks .track-row:nth-child(3) .track');
  assert.deepEqual(await selection(), [[false, 'false'], [false, 'false'], [true, 'true'], [false, 'false']]);
  state = await page.evaluate(pageState);
  assert.deepEqual([state.editorEmpty, state.editorContent], [false, true]);

  // A busy track is not removed.
  await page.evaluate(() => import('./app.js').then((app) => (app.tracks[2].status = 'queued')));
  await page.click('#remove');
  state = await page.evaluate(pageState);
  assert.deepEqual([state.names.length, state.toast], [4, WAIT_MESSAGE]);

  // Removing the selected third track selects the first decoded one, not a neighbour.
  await page.evaluate(() => import('./app.js').then((app) => (app.tracks[2].status = 'error')));
  await page.click('#remove');
  state = await page.evaluate(pageState);
  assert.deepEqual(state.names, ['tone.wav', 'waiting.wav', 'failed.wav']);
  assert.deepEqual(await selection(), [[true, 'true'], [false, 'false'], [false, 'false']]);

  // A failed track without audio goes by its own button; when it was selected, the first
  // decoded track is selected.
  await page.click('#tracks .track-row:nth-child(3) .track');
  await page.click('#tracks .track-row:nth-child(3) .failed-remove');
  state = await page.evaluate(pageState);
  assert.deepEqual(state.names, ['tone.wav', 'waiting.wav']);
  assert.deepEqual(await selection(), [[true, 'true'], [false, 'false']]);
  assert.deepEqual([state.editorEmpty, state.editorContent, state.count], [false, true, '02']);

  // The last decoded track removed: nothing is selected and the empty editor returns.
  await page.click('#remove');
  state = await page.evaluate(pageState);
  assert.deepEqual([state.names, state.editorEmpty, state.editorContent], [['waiting.wav'], true, false]);
  assert.deepEqual(await selection(), [[false, 'false']]);
});
