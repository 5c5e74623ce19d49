// The page in the desktop's language, for the two language test files: each starts both
// engines in its system language and registers these tests.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { fixtureFolder, toneWav } from '../web/support/audio-files.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { resultsDir } from './harness/locations.mjs';
import { ANALYSIS_WAIT_MS } from './analysis-waits.mjs';

const fixtures = fixtureFolder('page-language');
// Names the layer would translate if it looked at them: "Klick" is an entry.
const goodName = 'Klick · Take.wav';
const badName = 'Klick.wav';
// A name of the shape of a split export button's title, which a rule would rewrite.
const titleLikeName = 'Loop für Mia · Take.wav';

before(() => {
  toneWav(fixtures.file(goodName), 44100, 2);
  writeFileSync(fixtures.file(badName), Buffer.alloc(4096, 7));
  writeFileSync(fixtures.file(titleLikeName), Buffer.alloc(4096, 7));
});
after(() => fixtures.remove());

// Every text of the page and every translated attribute, outside the elements that show
// the user's own names, with the ones that still read German.
function pageTexts() {
  return import('./i18n.js').then(({ USER_NAME_SELECTOR, TRANSLATED_ATTRIBUTES }) => {
    const german =
      /[äöüÄÖÜß]|\b(und|oder|nicht|wird|werden|mit|für|bitte|Bitte|der|die|das|ist|kein|Kein|keine|auf|bereit|entfernen|prüfen|Tonart|analysieren|exportieren|hinzufügen|Takte|Wellenform|Sicherheit|Lizenzen|Stille|Analyse|abspielen|wählen|Lizenz)\b/;
    const texts = [];
    const walker = document.createTreeWalker(document, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) {
      const node = walker.currentNode;
      const parent = node.parentElement;
      if (!node.data.trim() || parent.closest('script, style') || parent.closest(USER_NAME_SELECTOR)) continue;
      texts.push(node.data.trim());
    }
    for (const element of document.querySelectorAll('*')) {
      if (element.closest(USER_NAME_SELECTOR)) continue;
      for (const name of TRANSLATED_ATTRIBUTES) if (element.hasAttribute(name)) texts.push(element.getAttribute(name));
    }
    return {
      count: texts.length,
      german: texts.filter((text) => german.test(text) || window.brvI18n.translateText(text) !== text),
    };
  });
}

// Adds the files and waits until the session's tracks are all ready or failed.
async function addTracks(page, files) {
  const count = (await page.evaluate(() => import('./app.js').then(({ tracks }) => tracks.length))) + files.length;
  await page.setInputFiles('#files', files);
  return pollUntil(
    () =>
      page.evaluate((count) =>
        import('./app.js').then(({ tracks }) => {
          const settled = tracks.length === count && tracks.every((track) => track.status === 'ready' || track.status === 'error');
          return settled && tracks.map((track) => ({ name: track.file.name, status: track.status }));
        }),
      count),
    { timeoutMs: ANALYSIS_WAIT_MS, what: `${count} tracks prepared` },
  );
}

// What the page shows of the two tracks: the list's names, the failed row's remove label,
// the toast, and what comes of texts written the way the editor writes them.
function trackTexts() {
  const write = (id, text) => {
    document.getElementById(id).textContent = text;
  };
  write('track-name', 'Klick');
  write('analysis-note', 'Tonart nicht eindeutig BPM prüfen');
  return Promise.resolve().then(() => ({
    names: [...document.querySelectorAll('#tracks .track strong')].map((strong) => strong.textContent),
    removeLabel: document.querySelector('.failed-remove')?.getAttribute('aria-label') ?? null,
    toast: document.getElementById('toast').textContent,
    title: document.getElementById('track-name').textContent,
    note: document.getElementById('analysis-note').textContent,
  }));
}

const expected = {
  en: {
    statics: {
      languages: ['en-US'],
      lang: 'en',
      language: 'en',
      locale: 'en-US',
      choose: 'Add track',
      exportAll: 'Session as ZIP ',
      aboutTitle: 'About & licenses',
      description: 'Brelvane Desktop — local Cadrel with BPM, key, Sample 0 and 24-bit WAV export.',
      threshold: '−72 dB · sensitive',
      exportTitle: 'Export WAV for Universal / Best Compatibility · ACID tempo + WAV info + BPM/key in filename',
      keyLabel: 'Choose',
      echo: 'Add track',
    },
    tracks: {
      names: [goodName, badName],
      removeLabel: `Remove ${badName}`,
      toast: `${badName}: Audio format not recognized. Select a valid WAV, FLAC, OGG, M4A, AAC or MP3 file.`,
      title: 'Klick',
      note: 'Key is ambiguous. Check BPM.',
    },
    titleLikeToast: `${titleLikeName}: Audio format not recognized. Select a valid WAV, FLAC, OGG, M4A, AAC or MP3 file.`,
  },
  de: {
    statics: {
      languages: ['de-DE'],
      lang: 'de',
      language: 'de',
      locale: 'de-DE',
      choose: 'Track hinzufügen',
      exportAll: 'Session als ZIP ',
      aboutTitle: 'Über & Lizenzen',
      description: 'Brelvane Desktop — lokale Track-Vorbereitung mit BPM, Tonart, Sample 0 und 24-Bit-WAV-Export.',
      threshold: '−72 dB · empfindlich',
      exportTitle: 'WAV exportieren für Universal / Best Compatibility · ACID-Tempo + WAV-Info + BPM/Key im Dateinamen',
      keyLabel: 'Bitte wählen',
      echo: 'Track hinzufügen',
    },
    tracks: {
      names: [goodName, badName],
      removeLabel: `${badName} entfernen`,
      toast: `${badName}: Audioformat nicht erkannt. Bitte eine gültige WAV, FLAC, OGG, M4A, AAC oder MP3 auswählen.`,
      title: 'Klick',
      note: 'Tonart nicht eindeutig BPM prüfen',
    },
    titleLikeToast: `${titleLikeName}: Audioformat nicht erkannt. Bitte eine gültige WAV, FLAC, OGG, M4A, AAC oder MP3 auswählen.`,
  },
};

export function registerLanguageTests(language) {
  forEachEngine(`the page speaks ${language === 'en' ? 'English' : 'German'} to a ${language} desktop`, async (page) => {
    await page.goto('index.html');
    await page.evaluate(() => localStorage.clear());
    await page.goto('index.html');
    const statics = await page.evaluate(() => ({
      languages: [...navigator.languages],
      lang: document.documentElement.lang,
      language: window.brvI18n.language,
      locale: window.brvI18n.locale,
      choose: document.querySelector('#choose span:last-child').textContent,
      exportAll: document.querySelector('#export-all .export-label').firstChild.data,
      aboutTitle: document.getElementById('about-button').title,
      description: document.querySelector('meta[name="description"]').content,
      threshold: document.querySelector('#threshold option').text,
      exportTitle: document.getElementById('export').title,
      keyLabel: document.querySelector('.brv-select-key .brv-select-value').textContent,
      echo: window.brvI18n.translateText('Track hinzufügen'),
    }));
    assert.deepEqual(statics, expected[language].statics);
    const empty = await page.evaluate(pageTexts);
    assert.ok(empty.count > 100, `${empty.count} texts looked at`);
    if (language === 'en') assert.deepEqual(empty.german, []);
    else assert.ok(empty.german.length > 50, `${empty.german.length} German texts on the German page`);

    const settled = await addTracks(page, [fixtures.file(goodName), fixtures.file(badName)]);
    assert.deepEqual(settled, [{ name: goodName, status: 'ready' }, { name: badName, status: 'error' }]);
    assert.deepEqual(await page.evaluate(trackTexts), expected[language].tracks);
    if (language === 'en') assert.deepEqual((await page.evaluate(pageTexts)).german, []);
    await page.screenshot(path.join(resultsDir, `page-language-${language}-${page.engine}.png`));

    // The failure toast names the file as it is and translates its message alone.
    await addTracks(page, [fixtures.file(titleLikeName)]);
    assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), expected[language].titleLikeToast);

    // A licence text is shown as it is, and at once: the longest one is 160 kB of English.
    await page.click('#about-button');
    await page.click('a[href="vendor/KEYFINDER-LICENSE.txt"]');
    const licence = await pollUntil(
      () =>
        page.evaluate(async () => {
          const viewer = document.getElementById('about-license-text');
          if (viewer.hidden) return null;
          const text = await (await fetch('vendor/KEYFINDER-LICENSE.txt')).text();
          return { same: viewer.textContent === text, length: text.length };
        }),
      { timeoutMs: 20_000, what: 'the licence text shown' },
    );
    assert.deepEqual(licence, { same: true, length: licence.length });
    assert.ok(licence.length > 100_000, `${licence.length} characters`);
    assert.deepEqual(await page.consoleErrors(), []);
  });
}
