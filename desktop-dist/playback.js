// Playback of the selected track from Sample 0 (or round a set loop) and the two-channel
// mixer of track and metronome clicks. One audio context for the page, made on the first
// playback; at most one source plays at any time.
//
// `page` carries what playback needs of the page: createContext() (a new AudioContext),
// metronomeEnabled(), toast(text), changed() after every start and stop, startClicks(track)
// once a source plays, and stopClicks() first thing in every stop.
import { errorText } from './analysis-clients.js';
import { loopValid } from './loop-placement.js';
import { clamp01 } from './tonal-analysis.js';
import { withinLimit } from './within-limit.js';

export const PLAYBACK_FAILED_PREFIX = 'Wiedergabe nicht möglich: ';
export const OUTPUT_SILENT_MESSAGE = 'Die Audioausgabe reagiert nicht.';
// An audio context that waits for a user gesture, or for an output that never comes, would
// otherwise keep the request open for good.
const RESUME_LIMIT_MS = 5000;
// Gains glide with this time constant (about 95 % of the way after 36 ms) so that they
// never click.
const GAIN_TIME_CONSTANT = 0.012;
export const AUDIO_MIX_DEFAULT = 0.4;
export const METRONOME_MIX_DEFAULT = 0.6;

// Seconds into a loop [ls, le), also for positions before its start.
function foldIntoLoop(seconds, ls, le) {
  const d = le - ls;
  return ls + ((((seconds - ls) % d) + d) % d);
}

export function createPlayback(page, { resumeLimitMs = RESUME_LIMIT_MS } = {}) {
  let context = null;
  let source = null;
  let playing = null;
  let playStart = 0;
  let playOffset = 0;
  let audioGainNode = null;
  let metronomeGainNode = null;
  let audioMix = AUDIO_MIX_DEFAULT;
  let metronomeMix = METRONOME_MIX_DEFAULT;
  // Each start request and each stop takes the next number; a request that finds another
  // number after waiting for the context was overtaken and starts nothing.
  let latest = 0;

  function gainNode() {
    const node = context.createGain();
    node.connect(context.destination);
    return node;
  }

  function applyMixer() {
    if (!context) return;
    audioGainNode ??= gainNode();
    metronomeGainNode ??= gainNode();
    const now = context.currentTime;
    const on = page.metronomeEnabled();
    for (const [node, target] of [
      [audioGainNode, on ? audioMix : 1],
      [metronomeGainNode, on ? metronomeMix : 0],
    ]) {
      node.gain.cancelScheduledValues(now);
      node.gain.setTargetAtTime(target, now, GAIN_TIME_CONSTANT);
    }
  }

  function stop() {
    page.stopClicks();
    latest += 1;
    if (source) {
      source.onended = null;
      try {
        source.stop();
      } catch {
        // A source that has ended already has nothing left to stop.
      }
      source.disconnect();
      source = null;
    }
    playing = null;
    page.changed();
  }

  function startSource(track) {
    const { buffer } = track;
    const rate = buffer.sampleRate;
    const node = context.createBufferSource();
    node.buffer = buffer;
    node.connect(audioGainNode);
    if (loopValid(track)) {
      playOffset = track.loopStart / rate;
      node.loop = true;
      node.loopStart = track.loopStart / rate;
      node.loopEnd = track.loopEnd / rate;
    } else {
      playOffset = track.start / rate;
    }
    playStart = context.currentTime;
    node.onended = stop;
    source = node;
    node.start(0, playOffset);
    playing = track.id;
  }

  // Toggles playback of the track: stops what plays, else starts the track once the audio
  // context runs.
  async function play(track) {
    if (!track?.buffer) return;
    if (playing !== null) {
      stop();
      return;
    }
    latest += 1;
    const request = latest;
    try {
      context ??= page.createContext();
      await withinLimit(context.resume(), resumeLimitMs, OUTPUT_SILENT_MESSAGE);
      if (request !== latest) return;
      applyMixer();
      startSource(track);
      page.startClicks(track);
      page.changed();
    } catch (error) {
      // An overtaken request leaves the word to the one that overtook it.
      if (request !== latest) return;
      page.toast(`${PLAYBACK_FAILED_PREFIX}${errorText(error)}`);
      stop();
    }
  }

  // The play head in samples (fractional): Sample 0 unless the track plays, folded into the
  // loop while one is set.
  function playbackSample(track, time = context?.currentTime) {
    if (!context || playing === null || !Number.isFinite(time)) return track.start;
    const rate = track.buffer.sampleRate;
    const seconds = playOffset + time - playStart;
    if (!loopValid(track)) return seconds * rate;
    return foldIntoLoop(seconds, track.loopStart / rate, track.loopEnd / rate) * rate;
  }

  return {
    play,
    stop,
    playbackSample,
    applyMixer,
    playing: () => playing,
    // Where and when the source started, for clicks on the audio clock.
    timing: () => ({ context, playing: playing !== null, playStart, playOffset }),
    // The clicks' gain node, made on first use.
    clickOutput() {
      applyMixer();
      return metronomeGainNode;
    },
    mix: () => ({ audio: audioMix, metronome: metronomeMix }),
    setAudioMix(value) {
      audioMix = clamp01(value);
      applyMixer();
    },
    setMetronomeMix(value) {
      metronomeMix = clamp01(value);
      applyMixer();
    },
  };
}
