import assert from 'node:assert/strict';
import { test } from 'node:test';
import { EN, EN_PATTERNS } from '../../desktop-dist/i18n-english.js';
import { detectLanguage, translateText } from '../../desktop-dist/i18n.js';

test('the page language follows ?lang= when it is de or en, else only the first preferred language', () => {
  const cases = [
    [{ search: '?lang=en', languages: ['de-DE'] }, 'en'],
    [{ search: '?lang=de', languages: ['en-US'] }, 'de'],
    [{ search: '?lang=fr', languages: ['de-DE'] }, 'de'],
    [{ search: '?lang=DE', languages: ['en-US'] }, 'en'],
    [{ search: '?lang=%E0%A4%A', languages: ['de'] }, 'de'],
    [{ search: '?x=1&lang=en', languages: ['de'] }, 'en'],
    [{ languages: ['de-AT'] }, 'de'],
    [{ languages: ['de_CH'] }, 'de'],
    [{ languages: ['DE'] }, 'de'],
    [{ languages: ['gsw'] }, 'en'],
    [{ languages: ['deu'] }, 'en'],
    [{ languages: ['en-US', 'de-DE'] }, 'en'],
    [{ languages: ['de-DE', 'en-US'] }, 'de'],
    [{ languages: [''] }, 'en'],
    [{ languages: [] }, 'en'],
    [{}, 'en'],
  ];
  for (const [input, language] of cases) assert.equal(detectLanguage(input), language, JSON.stringify(input));
});

test('every entry gives its English, and the English stays as it is when translated again', () => {
  for (const [german, english] of EN) {
    assert.equal(translateText(german), english, german);
    assert.equal(translateText(english), english, `${english} again`);
  }
});

test('the telling entries', () => {
  const cases = [
    ['TONART / KEY', 'KEY'],
    ['Manuell festgelegt', 'Set manually'],
    ['Manuell festlegen', 'Set manually'],
    ['Bitte wählen', 'Choose'],
    ['Analyse läuft', 'Analyzing'],
    ['Analyse läuft …', 'Analyzing …'],
    ['−60 dB · normal', '−60 dB · normal'],
    ['Audio', 'Audio'],
    ['ACID-WAV · Musical-Mode-kompatibel', 'ACID WAV · Musical Mode compatible'],
    ['Peak max. −6 dBFS · nur Absenkung', 'Peak max. −6 dBFS · attenuation only'],
    ['Session als ZIP exportieren', 'Export session as ZIP'],
    ['WAV exportiert. Bereit für deine DAW.', 'WAV exported. Ready for your DAW.'],
    [
      'Analyse: Essentia.js (AGPL-3.0) und der eigene Tonart-Gegencheck von Brelvane (AGPL-3.0). ZIP: fflate (MIT). Metadaten: music-metadata (MIT).',
      "Analysis: Essentia.js (AGPL-3.0) and Brelvane's own key cross-check (AGPL-3.0). ZIP: fflate (MIT). Metadata: music-metadata (MIT).",
    ],
  ];
  for (const [german, english] of cases) assert.equal(translateText(german), english, german);
});

test('every pattern rule, with its captured parts in place', () => {
  const cases = [
    ['3 bereit', '3 ready'],
    ['Klick.wav entfernen', 'Remove Klick.wav'],
    ['Klick entfernen', 'Remove Klick'],
    ['Sicherheit 75 %', 'Confidence 75%'],
    ['Zweites Verfahren: 122.5 BPM', 'Second method: 122.5 BPM'],
    ['Sample 0 automatisch · 12.34 ms entfernt', 'Sample 0 automatic · 12.34 ms removed'],
    ['12.34 ms entfernt', '12.34 ms removed'],
    ['Abschnitt 3/8 analysieren', 'Analyzing section 3/8'],
    ['5 Tracks als ZIP exportiert.', '5 tracks exported as ZIP.'],
    ['Wiedergabe nicht möglich: Ungültiger Schnittpunkt.', 'Playback failed: Invalid cut point.'],
    ['Wiedergabe nicht möglich: The operation is not supported.', 'Playback failed: The operation is not supported.'],
    ['Export fehlgeschlagen: Die WAV ist zu groß.', 'Export failed: The WAV is too large.'],
    ['Export fehlgeschlagen: date not in range 1980-2099', 'Export failed: date not in range 1980-2099'],
    ['Klick.wav: maximal 250 MB pro Track.', 'Klick.wav: maximum 250 MB per track.'],
    [
      'Ab dem neuen Sample 0 passt kein vollständiger 8-Takt-Loop mehr in den Track.',
      'After the new Sample 0, a complete 8-bar loop no longer fits in the track.',
    ],
    ['4-Takt-Loop passt ab Sample 0 bei diesem BPM-Wert nicht in den Track.', '4-bar loop does not fit in the track from Sample 0 at this BPM.'],
    ['3.95 Bars · 15.8 Beats · 100 ms zu kurz für 4 Bars', '3.95 bars · 15.8 beats · 100 ms too short for 4 bars'],
    ['4.05 Bars · 16.2 Beats · 100 ms zu lang für 4 Bars', '4.05 bars · 16.2 beats · 100 ms too long for 4 bars'],
    ['8 Bars · 32 Beats', '8 bars · 32 beats'],
    [
      'WAV exportieren für Logic Pro · WAV für Smart Tempo · kein Apple-Loop-Container',
      'Export WAV for Logic Pro · WAV for Smart Tempo · no Apple Loop container',
    ],
    [
      'Session als ZIP exportieren für Cubase / Nuendo · ACID-WAV · Musical-Mode-kompatibel',
      'Export session as ZIP for Cubase / Nuendo · ACID WAV · Musical Mode compatible',
    ],
    ['Lizenztext nicht verfügbar: vendor/FFLATE-LICENSE.txt', 'License text not available: vendor/FFLATE-LICENSE.txt'],
    ['WAV exportiert: Klick_C Major_120BPM.wav', 'WAV exported: Klick_C Major_120BPM.wav'],
    ['Exportdaten konnten nicht gelesen werden (404).', 'Could not read export data (404).'],
    ['Version 1.2.0 ist verfügbar (installiert: 1.1.0).', 'Version 1.2.0 is available (installed: 1.1.0).'],
  ];
  const used = new Set();
  for (const [german, english] of cases) {
    assert.equal(translateText(german), english, german);
    assert.equal(translateText(english), english, `${english} again`);
    used.add(EN_PATTERNS.findIndex((rule) => rule.expression.test(german)));
  }
  assert.deepEqual([...used].sort((a, b) => a - b), EN_PATTERNS.map((_, index) => index), 'a case for every rule');
});

test('a failure toast reads English with the failure\'s own message, with the output\'s give-up and with no message', () => {
  const cases = [
    ['Wiedergabe nicht möglich: Die Audioausgabe reagiert nicht.', 'Playback failed: The audio output is not responding.'],
    ['Wiedergabe nicht möglich: ', 'Playback failed: '],
    ['Export fehlgeschlagen: ', 'Export failed: '],
  ];
  for (const [german, english] of cases) assert.equal(translateText(german), english, german);
});

test('an earlier rule wins over a later one, an exact entry over every rule', () => {
  assert.equal(translateText('Sample 0 automatisch · 12.34 ms entfernt'), 'Sample 0 automatic · 12.34 ms removed');
  assert.equal(translateText('Track entfernen'), 'Remove track');
});

test('composite texts: progress suffix, parts, sentences, label and message', () => {
  const cases = [
    ['Abschnitt 3/8 analysieren …', 'Analyzing section 3/8 …'],
    ['Audio wird eingelesen …', 'Loading audio …'],
    ['BPM bestätigt · Tonart nicht eindeutig', 'BPM confirmed · Key is ambiguous'],
    ['120 BPM · Tonart prüfen', '120 BPM · Check key'],
    ['Analyseverfahren widersprechen sich · Stimmungsmessung unvollständig', 'Analysis methods disagree · Tuning measurement is incomplete'],
    [
      'BPM bestätigt · Tempo variiert über den Track — ein festes DAW-Grid könnte nicht überall passen.',
      'BPM confirmed · Tempo varies across the track — a fixed DAW grid may not fit everywhere.',
    ],
    [
      'Kein stabiler Anfang oberhalb der Stille-Schwelle erkannt. Stille-Schwelle anpassen und Sample 0 neu analysieren. Tonart nicht eindeutig',
      'No stable start was detected above the silence threshold. Adjust the silence threshold and reanalyze Sample 0. Key is ambiguous',
    ],
    ['song.mp3: Keine gültige MP3 erkannt. Bitte eine unbeschädigte MP3 auswählen.', 'song.mp3: No valid MP3 detected. Please choose an undamaged MP3.'],
    ['Song · Live.mp3: Maximal 20 Minuten pro Track.', 'Song · Live.mp3: Maximum 20 minutes per track.'],
    ['8 Bars · 32 Beats · ✓ Perfect Loop', '8 Bars · 32 Beats · ✓ Perfect Loop'],
    ['3:25 · 44.1 kHz · Stereo · MP3', '3:25 · 44.1 kHz · Stereo · MP3'],
    ['Session als ZIP ', 'Session as ZIP '],
    ['  Track hinzufügen\n', '  Add track\n'],
    ['   ', '   '],
    ['Export failed: No export path selected.', 'Export failed: No export path selected.'],
  ];
  for (const [german, english] of cases) {
    assert.equal(translateText(german), english, german);
    assert.equal(translateText(english), english, `${english} again`);
  }
});

// The analysis note joins its warnings with one blank, and two of them end without a full
// stop; in English the run-together texts still become sentences of their own.
test('whole texts run together without a full stop become English sentences', () => {
  const cases = [
    ['Tonart nicht eindeutig BPM prüfen', 'Key is ambiguous. Check BPM.'],
    [
      'Tonart nicht eindeutig Tempo variiert über den Track — ein festes DAW-Grid könnte nicht überall passen.',
      'Key is ambiguous. Tempo varies across the track — a fixed DAW grid may not fit everywhere.',
    ],
    [
      'BPM bestätigt · Tonart nicht eindeutig BPM prüfen Tempo variiert über den Track — ein festes DAW-Grid könnte nicht überall passen.',
      'BPM confirmed · Key is ambiguous. Check BPM. Tempo varies across the track — a fixed DAW grid may not fit everywhere.',
    ],
    [
      'Kein stabiler Anfang oberhalb der Stille-Schwelle erkannt. Stille-Schwelle anpassen und Sample 0 neu analysieren. Tonart nicht eindeutig BPM prüfen',
      'No stable start was detected above the silence threshold. Adjust the silence threshold and reanalyze Sample 0. Key is ambiguous. Check BPM.',
    ],
    // Not wholly made of known texts: left as written.
    ['Tonart nicht eindeutig und so', 'Tonart nicht eindeutig und so'],
  ];
  for (const [german, english] of cases) {
    assert.equal(translateText(german), english, german);
    assert.equal(translateText(english), english, `${english} again`);
  }
});

test('a text far longer than any the page writes is not pieced together', () => {
  const sentence = 'Maximal 20 Minuten pro Track.';
  assert.equal(translateText(`${sentence} ${sentence}`), 'Maximum 20 minutes per track. Maximum 20 minutes per track.');
  const licence = Array.from({ length: 100 }, () => sentence).join(' ');
  assert.equal(translateText(licence), licence);
  assert.equal(translateText(`Export fehlgeschlagen: ${licence}`), `Export failed: ${licence}`);
});

test('German mode and values that are not text pass unchanged', () => {
  assert.equal(translateText('Analyse läuft …', 'de'), 'Analyse läuft …');
  for (const value of ['', null, undefined, 42, ['Audio']]) assert.equal(translateText(value), value);
});
