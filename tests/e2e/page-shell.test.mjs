// The page shell in Chromium and in the host: the element contract, clean loading, the
// window layout (with screenshots to look at), toasts, key spelling and the About box.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { frontEndDir, resultsDir } from './harness/locations.mjs';
import { elementContract, firstTextNodes, moduleScripts, styleSheets } from './page-shell-contract.mjs';

// A page with nothing stored, so that earlier tests in the same host leave no trace.
async function openShell(page) {
  await page.goto('index.html');
  await page.evaluate(() => localStorage.clear());
  await page.goto('index.html');
}

function screenshotFile(name, page) {
  return path.join(resultsDir, `page-shell-${name}-${page.engine}.png`);
}

// The contract is the skeleton as served: later modules move and relabel parts of it (the
// split export buttons, the enhanced menus), so it is read from the page's source.
forEachEngine('every element of the contract is in the page with its text and attributes', async (page) => {
  await openShell(page);
  const found = await page.evaluate(async (contract) => {
    const source = await (await fetch(document.baseURI)).text();
    const skeleton = new DOMParser().parseFromString(source, 'text/html');
    // Element boundaries count as blanks, so an icon's name and a label read as two words.
    const textOf = (node) =>
      [...node.childNodes].map((child) => (child.nodeType === Node.TEXT_NODE ? child.data : ` ${textOf(child)} `)).join('');
    const collapse = (text) => text.replace(/\s+/g, ' ').trim();
    return contract.map(([selector, text, attributes]) => {
      const matches = skeleton.querySelectorAll(selector);
      const element = matches[0];
      return {
        selector,
        count: matches.length,
        text: element && text !== null ? collapse(textOf(element)) : text,
        attributes: Object.fromEntries(
          Object.entries(attributes).map(([name, value]) => [
            name,
            value === true ? Boolean(element?.hasAttribute(name)) : (element?.getAttribute(name) ?? null),
          ]),
        ),
      };
    });
  }, elementContract);
  const expected = elementContract.map(([selector, text, attributes]) => ({ selector, count: 1, text, attributes }));
  assert.deepEqual(found, expected);
});

forEachEngine('the head loads the style sheets and the body the modules in their order', async (page) => {
  await openShell(page);
  const order = await page.evaluate(() => ({
    headChildren: [...document.head.children].map((element) => element.tagName.toLowerCase()),
    sheets: [...document.querySelectorAll('link[rel="stylesheet"]')].map((link) => link.getAttribute('href')),
    inlineStyleAfterSheets:
      document.querySelector('head > style')?.previousElementSibling === document.querySelector('link[rel="stylesheet"]:last-of-type'),
    bodyChildren: [...document.body.children].map((element) => element.id || `${element.tagName.toLowerCase()}:${element.getAttribute('src')}`),
    moduleTypes: [...document.scripts].map((script) => script.type),
    firstTexts: Object.fromEntries(
      [...document.querySelectorAll('.export-label')].map((label) => [label.parentElement.id, label.firstChild.data]),
    ),
    unhiddenIcons: [...document.querySelectorAll('.material-symbols-rounded:not([aria-hidden="true"])')].map((span) => span.parentElement.id),
  }));
  assert.deepEqual(order, {
    headChildren: ['meta', 'meta', 'meta', 'meta', 'title', 'link', 'link', 'link', ...styleSheets.map(() => 'link'), 'style'],
    sheets: styleSheets,
    inlineStyleAfterSheets: true,
    bodyChildren: ['app-shell', 'about-modal', 'toast', ...moduleScripts.map((src) => `script:${src}`)],
    moduleTypes: moduleScripts.map(() => 'module'),
    firstTexts: firstTextNodes,
    unhiddenIcons: ['about-close'],
  });
});

// What the page must ask for; the engine's resource timing adds whatever else it asked for
// (the host's engine keeps no timing for its own scheme).
const requiredFiles = [
  ...styleSheets,
  ...moduleScripts,
  'dom.js',
  'key-spelling.js',
  'tonal-analysis.js',
  'assets/fav.png',
  'assets/brand/brv_icon.png',
  'material-symbols/MaterialSymbolsRounded.woff2',
];
const contentTypes = { css: 'text/css', js: 'text/javascript', png: 'image/png', woff2: 'font/woff2' };

forEachEngine('every request of the page succeeds and the console shows no error', async (page) => {
  await openShell(page);
  const loaded = await page.evaluate(async (required) => {
    await document.fonts.ready;
    const addresses = new Set(required.map((file) => new URL(file, document.baseURI).href));
    for (const entry of performance.getEntriesByType('resource')) addresses.add(entry.name);
    const answers = [];
    for (const address of addresses) {
      const response = await fetch(address);
      answers.push({ path: new URL(address).pathname.slice(1), status: response.status, type: response.headers.get('content-type') });
    }
    return {
      answers,
      linksAndImages: [...document.querySelectorAll('link[href], script[src], img[src]')].map((element) => element.getAttribute('href') ?? element.getAttribute('src')),
      sheetsApplied: [...document.querySelectorAll('link[rel="stylesheet"]')].every((link) => link.sheet !== null),
      imagesDecoded: [...document.images].every((image) => image.complete && image.naturalWidth > 0),
      iconFont: [...document.fonts].filter((face) => face.family.replace(/"/g, '') === 'Material Symbols Rounded').map((face) => face.status),
      // A ligature drawn by the icon font is one square glyph, not a word.
      iconWidth: document.querySelector('.app-header-center .material-symbols-rounded').getBoundingClientRect().width,
    };
  }, requiredFiles);
  for (const reference of loaded.linksAndImages) assert.ok(requiredFiles.includes(reference), `${reference} is among the files checked`);
  for (const answer of loaded.answers) {
    const extension = path.extname(answer.path).slice(1);
    assert.equal(answer.status, 200, `${answer.path} answered ${answer.status}`);
    // The store answers a path it does not hold with the page: a misnamed file shows as HTML.
    assert.equal(answer.type, contentTypes[extension], `${answer.path} came as ${answer.type}`);
  }
  assert.equal(loaded.sheetsApplied, true);
  assert.equal(loaded.imagesDecoded, true);
  assert.deepEqual(loaded.iconFont, ['loaded']);
  assert.ok(loaded.iconWidth > 10 && loaded.iconWidth < 20, `the 16 px icon is ${loaded.iconWidth} px wide`);
  assert.deepEqual(await page.consoleErrors(), []);
});

// The window layout at the desktop size, measured; the screenshots are for looking at.
forEachEngine('the window shows header, sidebar, editor and status bar at 1440 × 840', async (page) => {
  await openShell(page);
  const layout = await page.evaluate(async () => {
    await document.fonts.ready;
    const box = (selector) => {
      const rect = document.querySelector(selector).getBoundingClientRect();
      return [rect.left, rect.top, rect.width, rect.height].map(Math.round);
    };
    return {
      viewport: [innerWidth, innerHeight],
      pageScrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
      header: box('.app-header'),
      sidebar: box('.app-sidebar'),
      editor: box('.app-editor'),
      statusBar: box('.app-statusbar'),
      version: box('.status-version')[0] + box('.status-version')[2],
      emptyNoteFillsSidebar: box('#library-empty')[3] > 300,
      toast: ['opacity', 'pointerEvents'].map((name) => getComputedStyle(document.getElementById('toast'))[name]),
    };
  });
  await page.screenshot(screenshotFile('empty', page));
  assert.deepEqual(layout, {
    viewport: [1440, 840],
    pageScrolls: false,
    header: [0, 0, 1440, 58],
    sidebar: [0, 58, 272, 756],
    editor: [272, 58, 1168, 756],
    statusBar: [0, 814, 1440, 26],
    version: 1440 - 14,
    emptyNoteFillsSidebar: true,
    toast: ['0', 'none'],
  });

  // The editor of a decoded track, as far as the skeleton shows it, for the eye.
  await page.evaluate(() => {
    document.getElementById('editor-empty').hidden = true;
    document.getElementById('editor-content').hidden = false;
    document.getElementById('track-name').textContent = 'Probe Track';
    document.getElementById('track-meta').textContent = '3:25 · 44.1 kHz · Stereo · WAV';
  });
  await page.screenshot(screenshotFile('editor', page));
  const wave = await page.evaluate(() => {
    const canvas = document.getElementById('wave').getBoundingClientRect();
    const gain = document.getElementById('wave-gain').getBoundingClientRect();
    const zoom = document.getElementById('wave-zoom').getBoundingClientRect();
    const frame = document.querySelector('.wave-wrap').getBoundingClientRect();
    const mix = document.getElementById('transport-mix');
    const mixDisplay = [getComputedStyle(mix).display];
    mix.hidden = false;
    mixDisplay.push(getComputedStyle(mix).display);
    mix.hidden = true;
    return {
      // The hidden attribute wins over the mixer's flex display.
      mixDisplay,
      canvasHeight: canvas.height,
      // The gain slider stands beside the frame over its whole height, its readout below.
      gainBesideFrame: [gain.left - frame.right, gain.width, gain.top - frame.top, frame.bottom - gain.bottom].map(Math.round),
      zoomEndsAtFrame: Math.round(frame.right - zoom.right),
    };
  });
  assert.deepEqual(wave, { mixDisplay: ['none', 'flex'], canvasHeight: 180, gainBesideFrame: [5, 18, 0, 16], zoomEndsAtFrame: 0 });
});

forEachEngine('symbol() makes an icon span that the icon font draws as one glyph', async (page) => {
  await openShell(page);
  const icons = await page.evaluate(async () => {
    const { symbol } = await import('./symbol.js');
    await document.fonts.ready;
    document.getElementById('editor-content').hidden = false;
    return ['play_arrow', 'upload_file'].map((name) => {
      const span = symbol(name);
      const detached = span.parentNode === null;
      document.querySelector('.transport-status').append(span);
      const { width, height } = span.getBoundingClientRect();
      span.remove();
      return { detached, html: span.outerHTML, size: [width, height].map(Math.round) };
    });
  });
  assert.deepEqual(icons, [
    { detached: true, html: '<span class="material-symbols-rounded" aria-hidden="true">play_arrow</span>', size: [24, 24] },
    { detached: true, html: '<span class="material-symbols-rounded" aria-hidden="true">upload_file</span>', size: [24, 24] },
  ]);
});

forEachEngine("the empty editor's add button opens the file picker by itself", async (page) => {
  await openShell(page);
  // The picker's own dialog is kept shut; what counts is that the click reaches it.
  await page.evaluate(() => {
    window.pickerClicks = 0;
    document.getElementById('files').addEventListener('click', (event) => {
      event.preventDefault();
      window.pickerClicks += 1;
    });
  });
  await page.click('.empty-add');
  assert.equal(await page.evaluate(() => window.pickerClicks), 1);
});

forEachEngine('a toast shows for 5.5 s after the last call, its text kept after hiding', async (page) => {
  await openShell(page);
  const timeline = await page.evaluate(async () => {
    const { toast } = await import('./toast.js');
    const element = document.getElementById('toast');
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const hidden = new Promise((resolve) => {
      new MutationObserver((_, observer) => {
        if (element.classList.contains('show')) return;
        observer.disconnect();
        resolve(performance.now());
      }).observe(element, { attributeFilter: ['class'] });
    });
    toast('Erste Nachricht');
    await sleep(3000);
    toast('Zweite Nachricht');
    const secondCall = performance.now();
    const afterSecond = element.textContent;
    await sleep(5200);
    const shortlyBefore = element.classList.contains('show');
    const hiddenAfterMs = (await hidden) - secondCall;
    return { afterSecond, shortlyBefore, hiddenAfterMs, textWhenHidden: element.textContent, showWhenHidden: element.classList.contains('show') };
  });
  assert.equal(timeline.afterSecond, 'Zweite Nachricht');
  assert.equal(timeline.shortlyBefore, true, 'still shown 5.2 s after the second call: the first call must not hide it');
  assert.ok(timeline.hiddenAfterMs >= 5500 && timeline.hiddenAfterMs < 7000, `hidden ${timeline.hiddenAfterMs} ms after the second call`);
  assert.equal(timeline.textWhenHidden, 'Zweite Nachricht');
  assert.equal(timeline.showWhenHidden, false);
});

forEachEngine('the key spelling switch respells the key options and survives a reload', async (page) => {
  await openShell(page);
  // The editor as it shows a decoded track, with key options still unspelled ("?").
  const showEditorWithKeys = () =>
    page.evaluate(() => {
      document.getElementById('editor-empty').hidden = true;
      document.getElementById('editor-content').hidden = false;
      const keys = ['C# Major', 'A# Minor', 'A Minor'].map((key) => new Option('?', key));
      document.getElementById('key').replaceChildren(new Option('Bitte wählen', ''), ...keys);
    });
  const state = () =>
    page.evaluate(() => ({
      sharp: document.getElementById('key-sharp').getAttribute('aria-pressed'),
      flat: document.getElementById('key-flat').getAttribute('aria-pressed'),
      stored: localStorage.getItem('brv-key-spelling'),
      texts: [...document.getElementById('key').options].map((option) => option.text),
    }));
  // The page's own menu at start: no key, then each key name, major before minor.
  const keyMenu = (spelled) => ['Bitte wählen', ...['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'].flatMap((note) => [`${spelled(note)} Major`, `${spelled(note)} Minor`])];
  const flat = (note) => ({ 'C#': 'Db', 'D#': 'Eb', 'F#': 'Gb', 'G#': 'Ab', 'A#': 'Bb' })[note] ?? note;

  await showEditorWithKeys();
  await page.click('#key-flat');
  assert.deepEqual(await state(), { sharp: 'false', flat: 'true', stored: 'flat', texts: ['Bitte wählen', 'Db Major', 'Bb Minor', 'A Minor'] });
  await page.goto('index.html');
  assert.deepEqual(await state(), { sharp: 'false', flat: 'true', stored: 'flat', texts: keyMenu(flat) });

  await showEditorWithKeys();
  await page.click('#key-sharp');
  assert.deepEqual(await state(), { sharp: 'true', flat: 'false', stored: 'sharp', texts: ['Bitte wählen', 'C# Major', 'A# Minor', 'A Minor'] });
  await page.goto('index.html');
  assert.deepEqual(await state(), { sharp: 'true', flat: 'false', stored: 'sharp', texts: keyMenu((note) => note) });
});

async function aboutOpen(page) {
  return page.evaluate(() => !document.getElementById('about-modal').hidden);
}

const closings = {
  'its close button': (page) => page.click('#about-close'),
  // With the card out of the way the click lands on the backdrop itself, as it does
  // beside the card.
  'a click on the backdrop': async (page) => {
    await page.evaluate(() => (document.querySelector('.desktop-modal-card').style.visibility = 'hidden'));
    await page.click('#about-modal');
    await page.evaluate(() => (document.querySelector('.desktop-modal-card').style.visibility = ''));
  },
  Escape: (page) =>
    page.evaluate(() => document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))),
};

forEachEngine('the About box opens from the header and closes by button, backdrop and Escape', async (page) => {
  await openShell(page);
  for (const [way, close] of Object.entries(closings)) {
    await page.click('#about-button');
    assert.equal(await aboutOpen(page), true, `opened before closing by ${way}`);
    await page.click('.desktop-modal-card > p');
    assert.equal(await aboutOpen(page), true, `a click inside the card keeps it open (before ${way})`);
    await close(page);
    assert.equal(await aboutOpen(page), false, `closed by ${way}`);
  }
  await page.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
  assert.equal(await aboutOpen(page), false, 'Escape with the box closed leaves it closed');
});

const licences = [
  ['Essentia-Lizenz', 'vendor/ESSENTIA-LICENSE.txt'],
  ['KeyFinder-Lizenz', 'vendor/KEYFINDER-LICENSE.txt'],
  ['fflate-Lizenz', 'vendor/FFLATE-LICENSE.txt'],
  ['Metadata-Lizenzen', 'vendor/METADATA-LICENSES.txt'],
];

forEachEngine('each licence link shows its text inside the About box', async (page) => {
  await openShell(page);
  await page.click('#about-button');
  // Whether the click still asked the engine to follow the link (a navigation or a new window).
  await page.evaluate(() => {
    window.followedLinks = [];
    window.addEventListener('click', (event) => event.target.closest('a') && window.followedLinks.push(!event.defaultPrevented));
  });
  for (const [label, file] of licences) {
    const expected = await readFile(path.join(frontEndDir, file), 'utf8');
    await page.click(`.desktop-license-links a[href="${file}"]`);
    const shown = await pollUntil(
      () =>
        page.evaluate((wanted) => {
          const viewer = document.getElementById('about-license-text');
          return viewer && !viewer.hidden && viewer.textContent === wanted ? viewer.textContent.length : null;
        }, expected),
      { timeoutMs: 10_000, what: `the text of ${file}` },
    );
    assert.equal(shown, expected.length);
    const after = await page.evaluate(() => ({
      path: location.pathname,
      open: !document.getElementById('about-modal').hidden,
      current: document.querySelector('.desktop-license-links a[aria-current="true"]').textContent,
      viewerVisible: document.getElementById('about-license-text').getBoundingClientRect().height > 100,
    }));
    assert.deepEqual(after, { path: '/index.html', open: true, current: label, viewerVisible: true }, `after clicking ${label}`);
  }
  assert.deepEqual(await page.evaluate(() => window.followedLinks), licences.map(() => false));
  if (page.engine === 'host') assert.equal((await page.session.windowHandles()).length, 1, 'no second window');
  await page.screenshot(screenshotFile('about', page));
  assert.deepEqual(await page.consoleErrors(), []);
});
