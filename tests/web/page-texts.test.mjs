// The page's own German texts, as its modules and workers write them, each with its English:
// a German text that the translation layer would leave German fails here, also one that
// no table lists yet.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { analysisWorkerFile, sectionWorkerFile } from '../../scripts/front-end/analysis-worker.mjs';
import { frontEndDir, root } from '../../scripts/front-end/paths.mjs';
import { FAILED_PREFIX } from '../../desktop-dist/export-action.js';
import { EXPORT_PROFILES } from '../../desktop-dist/export-profiles.js';
import { EN } from '../../desktop-dist/i18n-english.js';
import { translateText } from '../../desktop-dist/i18n.js';
import { OUTPUT_SILENT_MESSAGE, PLAYBACK_FAILED_PREFIX } from '../../desktop-dist/playback.js';
import { SIZE_MESSAGE } from '../../desktop-dist/session.js';
import { PLACEHOLDER, stringLiterals } from './support/string-literals.mjs';

const workerSources = path.join(root, 'worker-src');
// Built from the worker sources, which are read instead.
const BUILT = new Set([analysisWorkerFile, sectionWorkerFile]);
// Not the page's: the table of English itself, and the agent tool, whose texts go to the
// agent and never into the document.
const NOT_PAGE_TEXTS = new Set(['i18n-english.js', 'agent-tool.js'].map((name) => path.join(frontEndDir, name)));
// Names the page shows as they are in both languages.
const NAMES = new Set(EXPORT_PROFILES.flatMap(({ value, label }) => [value, label]));

function scripts(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) return dir === frontEndDir ? [] : scripts(file);
    return entry.name.endsWith('.js') && !BUILT.has(file) && !NOT_PAGE_TEXTS.has(file) ? [file] : [];
  });
}

// German is what has an umlaut or ß, or a word of three letters or more that the German
// texts of the table use and their English does not.
const words = (text) => text.toLowerCase().match(/[a-zäöüß]{3,}/g) ?? [];
const englishWords = new Set([...EN.values()].flatMap(words));
const germanWords = new Set([...EN.keys()].flatMap(words).filter((word) => !englishWords.has(word)));
const isGerman = (text) => /[äöüßÄÖÜ]/.test(text) || words(text).some((word) => germanWords.has(word));

// A text with variable parts has its English when it has it with a number in each part, or
// when exact entries stand for the values it takes (the headroom's "−6" and "−8").
function english(text) {
  const filled = text.replaceAll(PLACEHOLDER, '1');
  const translated = translateText(filled);
  if (translated !== filled || !text.includes(PLACEHOLDER)) return translated;
  const parts = text.split(PLACEHOLDER).map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
  const fits = new RegExp(`^${parts.join('.+')}$`);
  const entry = [...EN.keys()].find((key) => fits.test(key));
  return entry ? EN.get(entry) : filled;
}

const pageTexts = [...scripts(frontEndDir), ...scripts(workerSources)].flatMap((file) =>
  stringLiterals(readFileSync(file, 'utf8'))
    .filter((text) => !NAMES.has(text) && isGerman(text))
    .map((text) => ({ file: path.relative(root, file), text })),
);

test('the literals of a script: strings, templates with their placeholders, not comments or regular expressions', () => {
  const source = [
    "// a 'comment'",
    'const a = x / 2 / y; /* "block" */ const r = /["\'`]/g.test(z);',
    "f(`${g('inner', { a: 1 })} Peak \\u2212${n} dB`, \"d\\\"q\", 'e\\x41');",
    "const b = (1) / 2 + 'after a division';",
    "return /a'b/;",
  ].join('\n');
  assert.deepEqual(stringLiterals(source), ['inner', `${PLACEHOLDER} Peak \u2212${PLACEHOLDER} dB`, 'd"q', 'eA', 'after a division']);
});

test('the walk reaches the texts of toasts and status lines, whole and with variable parts', () => {
  const texts = new Set(pageTexts.map(({ text }) => text));
  for (const text of [OUTPUT_SILENT_MESSAGE, PLAYBACK_FAILED_PREFIX, FAILED_PREFIX, SIZE_MESSAGE, `${PLACEHOLDER} Tracks als ZIP exportiert.`]) {
    assert.ok(texts.has(text), text);
  }
});

test('every German text of the page and its workers has an English that reads English', () => {
  const untranslated = pageTexts
    .map(({ file, text }) => ({ file, text, english: english(text) }))
    .filter(({ text, english }) => english === text.replaceAll(PLACEHOLDER, '1') || isGerman(english));
  assert.deepEqual(untranslated, []);
});
