// The session's rules, without DOM: the Track record as the intake creates it, the intake's
// three tests, the export test, the memory budget and the selection after a removal.
import { AUDIO_EXTENSION } from './audio.js';
import { nameAndMessage } from './toast.js';

const MAX_TRACKS = 12;
export const MAX_FILE_BYTES = 262144000; // 250 × 1024 × 1024, the "250 MB" of the message
export const MEMORY_BUDGET_BYTES = 419430400; // 400 × 1024 × 1024
const BYTES_PER_SAMPLE = 4;
export const MIN_EXPORT_BPM = 20;
export const MAX_EXPORT_BPM = 400;

export const FORMAT_MESSAGE = 'Bitte MP3, WAV, FLAC, OGG, OPUS, M4A oder AAC auswählen.';
export const SESSION_FULL_MESSAGE = 'Bis zu 12 Tracks pro Session.';
export const MEMORY_MESSAGE = 'Session-Speicher voll. Exportiere und entferne zuerst andere Tracks.';
export const WAITING_MESSAGE = 'Wartet auf Analyse';
export const WAIT_MESSAGE = 'Bitte warte, bis die Analyse abgeschlossen ist.';
export const SIZE_MESSAGE = 'maximal 250 MB pro Track.';

export function createTrack(file, id) {
  return {
    id,
    file,
    status: 'queued',
    message: WAITING_MESSAGE,
    progress: 0,
    threshold: -60,
    start: 0,
    key: '',
    bpm: 0,
    loopEnabled: false,
    loopStart: 0,
    loopEnd: 0,
    loopBars: 4,
    waveZoom: 0,
  };
}

// The files of one choice or one drop that pass name, size and count, in that order, and
// the refusals' toast messages in the order they arose. A full session stops the look at
// the rest.
export function admitFiles(files, trackCount) {
  const admitted = [];
  const messages = [];
  for (const file of files) {
    if (!AUDIO_EXTENSION.test(file.name)) {
      messages.push(FORMAT_MESSAGE);
    } else if (file.size > MAX_FILE_BYTES) {
      messages.push(nameAndMessage(file.name, SIZE_MESSAGE));
    } else if (trackCount + admitted.length >= MAX_TRACKS) {
      messages.push(SESSION_FULL_MESSAGE);
      break;
    } else {
      admitted.push(file);
    }
  }
  return { admitted, messages };
}

// The tempos the editor's grid, metronome and loops work with, and the export takes.
export function tempoUsable(bpm) {
  return bpm >= MIN_EXPORT_BPM && bpm <= MAX_EXPORT_BPM;
}

export function isBusy(track) {
  return track.status === 'queued' || track.status === 'decoding' || track.status === 'analyzing';
}

export function canExport(track) {
  if (!track?.buffer) return false;
  return (
    (track.status === 'ready' || track.status === 'error') &&
    tempoUsable(track.bpm) &&
    Boolean(track.key) &&
    Number.isInteger(track.start) &&
    track.start >= 0 &&
    track.start < track.buffer.length
  );
}

// Decoded audio counts 4 bytes per sample value.
function audioBytes(buffer) {
  return buffer.length * buffer.numberOfChannels * BYTES_PER_SAMPLE;
}

// Whether new audio fits beside the decoded audio of the tracks in the list; reaching the
// budget exactly fits.
export function fitsMemoryBudget(tracks, buffer) {
  const used = tracks.reduce((sum, track) => sum + (track.buffer ? audioBytes(track.buffer) : 0), 0);
  return used + audioBytes(buffer) <= MEMORY_BUDGET_BYTES;
}

// After a removal the first decoded track in list order is selected, not a neighbour.
export function firstDecodedId(tracks) {
  return tracks.find((track) => track.buffer)?.id ?? null;
}
