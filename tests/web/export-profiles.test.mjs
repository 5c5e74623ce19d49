import assert from 'node:assert/strict';
import { test } from 'node:test';
import { EXPORT_PROFILES, exportTitle, profileEntry, storedProfile } from '../../desktop-dist/export-profiles.js';
import { translateText } from '../../desktop-dist/i18n.js';

// The nine target DAWs in menu order, with the English their descriptions show.
const table = [
  ['universal', 'Universal / Best Compatibility', 'ACID tempo + WAV info + BPM/key in filename'],
  ['studio-one', 'Studio One', 'Tempo metadata + BPM/key in filename'],
  ['cubase', 'Cubase / Nuendo', 'ACID WAV · Musical Mode compatible'],
  ['fl-studio', 'FL Studio', 'WAV tempo metadata + filename'],
  ['pro-tools', 'Pro Tools', 'ACID WAV · Elastic Audio compatible'],
  ['bitwig', 'Bitwig Studio', 'Embedded tempo + filename as fallback'],
  ['reaper', 'REAPER', 'ACID WAV · embedded tempo info'],
  ['ableton', 'Ableton Live', 'BPM/key in filename · Live ignores ACID tags'],
  ['logic', 'Logic Pro', 'WAV for Smart Tempo · no Apple Loop container'],
];

test('the nine profiles in menu order, each description with its English', () => {
  assert.deepEqual(
    EXPORT_PROFILES.map(({ value, label, description }) => [value, label, translateText(description)]),
    table,
  );
  for (const { label } of EXPORT_PROFILES) assert.equal(translateText(label), label, 'labels stay as they are');
});

test('a stored value chooses its profile only when it is one of the nine', () => {
  for (const [value] of table) assert.equal(storedProfile(value), value);
  for (const value of [null, '', 'Logic', 'logic ', 'ableton-live', undefined]) assert.equal(storedProfile(value), 'universal', String(value));
  assert.equal(profileEntry('nonsense').label, 'Universal / Best Compatibility');
});

test('the split buttons\' titles in German and in English', () => {
  const cases = [
    ['WAV exportieren', 'studio-one', 'WAV exportieren für Studio One · Tempo-Metadaten + BPM/Key im Dateinamen', 'Export WAV for Studio One · Tempo metadata + BPM/key in filename'],
    ['WAV exportieren', 'logic', 'WAV exportieren für Logic Pro · WAV für Smart Tempo · kein Apple-Loop-Container', 'Export WAV for Logic Pro · WAV for Smart Tempo · no Apple Loop container'],
    ['Session als ZIP exportieren', 'cubase', 'Session als ZIP exportieren für Cubase / Nuendo · ACID-WAV · Musical-Mode-kompatibel', 'Export session as ZIP for Cubase / Nuendo · ACID WAV · Musical Mode compatible'],
    ['Session als ZIP exportieren', 'ableton', 'Session als ZIP exportieren für Ableton Live · BPM/Key im Dateinamen · Live ignoriert ACID-Tags', 'Export session as ZIP for Ableton Live · BPM/key in filename · Live ignores ACID tags'],
    ['WAV exportieren', 'other', 'WAV exportieren für Universal / Best Compatibility · ACID-Tempo + WAV-Info + BPM/Key im Dateinamen', 'Export WAV for Universal / Best Compatibility · ACID tempo + WAV info + BPM/key in filename'],
  ];
  for (const [label, value, german, english] of cases) {
    assert.equal(exportTitle(label, value), german);
    assert.equal(translateText(german), english);
  }
  for (const [value] of table) {
    for (const label of ['WAV exportieren', 'Session als ZIP exportieren']) {
      const english = translateText(exportTitle(label, value));
      assert.doesNotMatch(english, / für |exportieren|Dateiname/, english);
    }
  }
});
