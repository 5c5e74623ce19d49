// Generated test music with a known tempo and key: a click on every beat over sustained
// triads of the key's I–IV–V–I (minor: i–iv–V–i), one chord per bar, tuned to A = 440 Hz.
// Self-contained (no outer names), so that page tests can send its source into the page.
export function clickTrackWithChords({ seconds, bpm, tonic, mode, rate = 44100, clickLevel = 0.5, chordLevel = 0.08 }) {
  const third = mode === 'Minor' ? 3 : 4;
  const progression = [
    [0, third, 7],
    [5, mode === 'Minor' ? 8 : 9, 12],
    [7, 11, 14],
    [0, third, 7],
  ];
  const samples = new Float32Array(Math.round(seconds * rate));
  const beat = (60 / bpm) * rate;
  const bar = 4 * beat;
  // Chords: each note with three harmonics, the bass an octave below the root.
  for (let start = 0, index = 0; start < samples.length; start += bar, index += 1) {
    const chord = progression[index % progression.length];
    const notes = [...chord.map((step) => 57 + ((tonic + 3) % 12) + step), 45 + ((tonic + 3) % 12) + chord[0]];
    const end = Math.min(samples.length, Math.round(start + bar));
    for (const midi of notes) {
      const frequency = 440 * 2 ** ((midi - 69) / 12);
      for (let i = Math.round(start); i < end; i += 1) {
        const t = (i - start) / rate;
        const envelope = Math.min(1, t / 0.01, (end - i) / rate / 0.01);
        let value = 0;
        for (let harmonic = 1; harmonic <= 3; harmonic += 1) value += Math.sin(2 * Math.PI * frequency * harmonic * t) / harmonic;
        samples[i] += chordLevel * envelope * value;
      }
    }
  }
  // Clicks: 8 ms of decaying noise from a fixed generator on every beat.
  let seed = 12345;
  const noise = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 1073741824) - 1;
  for (let start = 0; start < samples.length; start += beat) {
    const first = Math.round(start);
    const length = Math.min(Math.round(0.008 * rate), samples.length - first);
    for (let i = 0; i < length; i += 1) samples[first + i] += clickLevel * Math.exp(-i / (0.002 * rate)) * noise();
  }
  return samples;
}
