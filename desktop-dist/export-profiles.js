// The target DAWs an export can be written for, in menu order, with the label shown in
// the menu and under the export buttons and the German description of what the file
// carries for that DAW.
export const EXPORT_PROFILES = [
  { value: 'universal', label: 'Universal / Best Compatibility', description: 'ACID-Tempo + WAV-Info + BPM/Key im Dateinamen' },
  { value: 'studio-one', label: 'Studio One', description: 'Tempo-Metadaten + BPM/Key im Dateinamen' },
  { value: 'cubase', label: 'Cubase / Nuendo', description: 'ACID-WAV · Musical-Mode-kompatibel' },
  { value: 'fl-studio', label: 'FL Studio', description: 'WAV-Tempo-Metadaten + Dateiname' },
  { value: 'pro-tools', label: 'Pro Tools', description: 'ACID-WAV · Elastic-Audio-kompatibel' },
  { value: 'bitwig', label: 'Bitwig Studio', description: 'Embedded Tempo + Dateiname als Fallback' },
  { value: 'reaper', label: 'REAPER', description: 'ACID-WAV · eingebettete Tempo-Info' },
  { value: 'ableton', label: 'Ableton Live', description: 'BPM/Key im Dateinamen · Live ignoriert ACID-Tags' },
  { value: 'logic', label: 'Logic Pro', description: 'WAV für Smart Tempo · kein Apple-Loop-Container' },
];

export const DEFAULT_PROFILE = 'universal';
export const PROFILE_STORAGE_KEY = 'brv-export-profile';

// The profile a stored value names; the default for anything else.
export function storedProfile(value) {
  return EXPORT_PROFILES.some((profile) => profile.value === value) ? value : DEFAULT_PROFILE;
}

// A value outside the nine shows as the first profile.
export function profileEntry(value) {
  return EXPORT_PROFILES.find((profile) => profile.value === value) ?? EXPORT_PROFILES[0];
}

// "WAV exportieren für Studio One · Tempo-Metadaten + BPM/Key im Dateinamen"
export function exportTitle(titleLabel, value) {
  const { label, description } = profileEntry(value);
  return `${titleLabel} für ${label} · ${description}`;
}
