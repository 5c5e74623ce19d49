// The read-only tool for software agents: where the page has a tool registry
// (document.modelContext), it reports the session's tracks with tempo, key, Sample 0 and
// readiness. It starts, changes and removes nothing. Its texts stay German in both
// languages: they never enter the document.
import { canExport } from './session.js';

export const NO_PARAMETERS_MESSAGE = 'Keine Parameter erlaubt.';

function trackEntry(track) {
  const entry = { name: track.file.name, status: track.status, bpm: track.bpm, key: track.key, startSample: track.start };
  if (track.buffer) entry.sampleRate = track.buffer.sampleRate;
  entry.ready = canExport(track);
  return entry;
}

// The tool takes no input but an empty object; anything else is refused.
function hasParameters(input) {
  return typeof input !== 'object' || input === null || Reflect.ownKeys(input).length > 0;
}

// The tool's description; execute reads the tracks at the moment of the call.
export function agentTool(sessionTracks) {
  return {
    name: 'read_track_analysis',
    title: 'Track-Analyse lesen',
    description: 'Liest die Analyse und den Schnittpunkt der lokal importierten Tracks.',
    inputSchema: { type: 'object', properties: {}, additionalProperties: false },
    annotations: { readOnlyHint: true, untrustedContentHint: true },
    async execute(input) {
      if (hasParameters(input)) throw new Error(NO_PARAMETERS_MESSAGE);
      return { tracks: sessionTracks().map(trackEntry) };
    },
  };
}

// The tool is an extra for agents: when the registry refuses it, by throwing or by a
// rejected promise, the page works on without it and the user is not told.
export function registerAgentTool(registry, sessionTracks) {
  if (typeof registry?.registerTool !== 'function') return;
  try {
    Promise.resolve(registry.registerTool(agentTool(sessionTracks))).catch(() => {});
  } catch {
    // Refused at once: as above, the page goes on without the tool.
  }
}
