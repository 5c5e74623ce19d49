// The export action: the selected track as one WAV, or every exportable track as the session
// ZIP, encoded by the export worker and offered as a download. One export at a time.
//
// `page` carries what the action needs of the page: tracks (the session's live list),
// current() for the selected track, refresh() for the list and the editor (the export buttons
// follow isExporting()), toast(text), stop() for playback, profile() for the chosen export
// profile, run(request) → promise of the file's bytes, and download(bytes, name, type).
import { errorText } from './analysis-clients.js';
import { exportName } from './audio.js';
import { canExport } from './session.js';
import { channelsOf } from './track-decoding.js';

// The file's content, hashed into the query, keeps a changed worker out of every cache.
export const EXPORT_WORKER = 'export-worker.js?v=c7b2515f2f9d';
export const SESSION_ARCHIVE_NAME = 'BRV-Session.zip';
export const PREPARING_MESSAGE = 'WAV-Export wird vorbereitet …';
export const WAV_DONE_MESSAGE = 'WAV exportiert. Bereit für deine DAW.';
export const FAILED_PREFIX = 'Export fehlgeschlagen: ';
export const URL_LIFETIME_MS = 60000;

export function sessionDoneMessage(count) {
  return `${count} Tracks als ZIP exportiert.`;
}

export function exportItem(track) {
  const { name } = track.file;
  return {
    name: exportName(name, track.key, track.bpm),
    sourceName: name,
    bpm: track.bpm,
    key: track.key,
    rate: track.buffer.sampleRate,
    start: track.start,
    channels: channelsOf(track.buffer),
  };
}

// The chosen profile from the profile menu's global, "universal" without one.
export function chosenProfile() {
  return globalThis.__brvExportProfile?.get?.() || 'universal';
}

export function createExportAction(page) {
  let exporting = false;

  async function encodeAndOffer(items, all) {
    page.stop();
    const bytes = await page.run({ zip: all, items, profile: page.profile() });
    const saving = all
      ? page.download(bytes, SESSION_ARCHIVE_NAME, 'application/zip')
      : page.download(bytes, items[0].name, 'audio/wav');
    // In the desktop window the save bridge takes the download over and answers a promise:
    // it tells the save's outcome itself once the file is written, so a success text here
    // would come before a cancel or a failure.
    if (!(saving instanceof Promise)) page.toast(all ? sessionDoneMessage(items.length) : WAV_DONE_MESSAGE);
  }

  async function doExport(all = false) {
    const chosen = all ? page.tracks.filter(canExport) : [page.current()].filter(canExport);
    if (!chosen.length || exporting) return;
    exporting = true;
    page.refresh();
    page.toast(PREPARING_MESSAGE);
    try {
      await encodeAndOffer(chosen.map(exportItem), all);
    } catch (error) {
      page.toast(FAILED_PREFIX + errorText(error));
    } finally {
      exporting = false;
      page.refresh();
    }
  }

  return { doExport, isExporting: () => exporting };
}

// One export worker for one request: the bytes of its result, or its error's text. Progress
// is not shown. The request's samples are copied to the worker, so the session may change
// meanwhile.
export function runExportWorker(request) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(EXPORT_WORKER, { type: 'module' });
    const end = (settle, value) => {
      worker.terminate();
      settle(value);
    };
    worker.onerror = (event) => end(reject, new Error(event.message ?? ''));
    worker.onmessage = ({ data }) => {
      if (data?.type === 'result') end(resolve, data.bytes);
      else if (data?.type !== 'progress') end(reject, new Error(data?.message ?? ''));
    };
    worker.postMessage(request);
  });
}

// Hands the file on as a download: a detached anchor on an object URL, clicked once. The
// URL stays valid for a minute, long enough for a save that takes the click over.
export function offerDownload(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = name;
  const saving = anchor.click();
  setTimeout(() => URL.revokeObjectURL(url), URL_LIFETIME_MS);
  return saving;
}
