import assert from 'node:assert/strict';
import { test } from 'node:test';
import { exportName, tempoText } from '../../desktop-dist/audio.js';

// Reference rounding from the double's bits: the exact value m × 2^e, times 100, plus
// one half, rounded down, in integer arithmetic.
function exactTempoText(value) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, value);
  const bits = view.getBigUint64(0);
  const exponentBits = Number((bits >> 52n) & 0x7ffn);
  const fraction = bits & ((1n << 52n) - 1n);
  const mantissa = exponentBits === 0 ? fraction : fraction | (1n << 52n);
  const exponent = (exponentBits === 0 ? 1 : exponentBits) - 1075;
  const hundredths =
    exponent >= 0 ? mantissa * 100n << BigInt(exponent) : (mantissa * 200n + (1n << BigInt(-exponent))) / (2n << BigInt(-exponent));
  const whole = (hundredths / 100n).toString();
  const decimals = (hundredths % 100n).toString().padStart(2, '0').replace(/0+$/, '');
  return decimals ? `${whole}.${decimals}` : whole;
}

test('tempo text: two decimals, halves upward on the stored value, shortest form', () => {
  const cases = [
    [128, '128'],
    [99.5, '99.5'],
    [127.5, '127.5'],
    [120.1, '120.1'],
    [120.123, '120.12'],
    [120.126, '120.13'],
    [120.125, '120.13'], // exactly halfway: up
    [120.005, '120'], // stored as 120.00499…: down
    [99.999, '100'],
    [128.004, '128'],
    [0, '0'],
  ];
  for (const [bpm, text] of cases) assert.equal(tempoText(bpm), text, String(bpm));
});

test('tempo text agrees with exact decimal rounding around every hundredth from 20 to 400', () => {
  for (let hundredths = 2000; hundredths <= 40000; hundredths++) {
    for (const value of [(hundredths + 0.5) / 100, hundredths / 100 + 0.005, hundredths / 100 - 0.005, hundredths / 100 + 0.00499]) {
      assert.equal(tempoText(value), exactTempoText(value), String(value));
    }
  }
});

test('exportName: base, key and tempo parts', () => {
  const a = (count) => 'a'.repeat(count);
  const cases = [
    { name: 'My Song.mp3', key: 'C# Minor', bpm: 128, expected: 'My Song_Csharp-Minor_128BPM.wav' },
    { name: 'a:b?.wav', key: 'A Minor', bpm: 99.5, expected: 'a_b__A-Minor_99.5BPM.wav' },
    { name: '<>:"/\\|?*\u0000\u001f\u007f.flac', key: 'A Minor', bpm: 120, expected: '___________\u007f_A-Minor_120BPM.wav' },
    { name: 'CON.mp3', key: 'C Major', bpm: 120, expected: 'CON_C-Major_120BPM.wav' },
    { name: '.wav', key: 'C Major', bpm: 120, expected: 'Track_C-Major_120BPM.wav' },
    { name: '. . ..OGG', key: 'C Major', bpm: 120, expected: 'Track_C-Major_120BPM.wav' },
    { name: '', key: 'C Major', bpm: 120, expected: 'Track_C-Major_120BPM.wav' },
    { name: ' .take. .m4a', key: 'C Major', bpm: 120, expected: ' .take_C-Major_120BPM.wav' },
    { name: 'song.aiff', key: 'C Major', bpm: 120, expected: 'song.aiff_C-Major_120BPM.wav' },
    { name: 'mix.final.flac', key: 'F# Major', bpm: 99.999, expected: 'mix.final_Fsharp-Major_100BPM.wav' },
    { name: 'x.opus', key: 'G# Minor', bpm: 128.004, expected: 'x_Gsharp-Minor_128BPM.wav' },
    { name: 'x.aac', key: 'A Minor', bpm: 120.125, expected: 'x_A-Minor_120.13BPM.wav' },
    { name: `${a(200)}.wav`, key: 'A Minor', bpm: 120, expected: `${a(130)}_A-Minor_120BPM.wav` },
    { name: `${a(129)}.tail.wav`, key: 'A Minor', bpm: 120, expected: `${a(129)}._A-Minor_120BPM.wav` },
    { name: `${a(128)}🎵b.wav`, key: 'A Minor', bpm: 120, expected: `${a(128)}🎵_A-Minor_120BPM.wav` },
    // The 130th unit would be the first half of the note: the whole character stays out.
    { name: `${a(129)}🎵b.wav`, key: 'A Minor', bpm: 120, expected: `${a(129)}_A-Minor_120BPM.wav` },
  ];
  for (const { name, key, bpm, expected } of cases) assert.equal(exportName(name, key, bpm), expected, name);
});
