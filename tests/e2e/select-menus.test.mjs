// The enhanced key and threshold menus in each engine, by mouse and by keyboard: the
// native select stays the source of truth, the menu mirrors it and writes choices back.
import assert from 'node:assert/strict';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';

const KEY_TRIGGER = '.brv-select-key .brv-select-trigger';
const THRESHOLD_TRIGGER = '.brv-select-threshold .brv-select-trigger';

// The editor shows only with a decoded track; its controls are what the test needs.
async function openEditor(page) {
  await page.goto('index.html');
  await page.evaluate(() => localStorage.clear());
  await page.goto('index.html');
  await page.evaluate(() => {
    document.getElementById('editor-empty').hidden = true;
    document.getElementById('editor-content').hidden = false;
    window.__brvChanges = [];
    const key = document.getElementById('key');
    key.addEventListener('change', () => window.__brvChanges.push(key.value));
  });
}

function keyMenu() {
  const select = document.getElementById('key');
  const shell = document.querySelector('.brv-select-key');
  const menu = shell.querySelector('.brv-select-menu');
  const focused = document.activeElement;
  return {
    value: select.value,
    label: shell.querySelector('.brv-select-value').textContent,
    open: shell.classList.contains('open'),
    menuHidden: menu.hidden,
    expanded: shell.querySelector('.brv-select-trigger').getAttribute('aria-expanded'),
    disabled: shell.classList.contains('disabled'),
    focus: focused === shell.querySelector('.brv-select-trigger') ? 'trigger' : menu.contains(focused) ? focused.dataset.value : focused?.id || null,
    selected: [...menu.querySelectorAll('[aria-selected="true"]')].map((button) => button.dataset.value),
    changes: [...window.__brvChanges],
  };
}

function waitForMenu(page, what, test) {
  return pollUntil(() => page.evaluate(keyMenu).then((state) => test(state) && state), { timeoutMs: 5_000, what });
}

forEachEngine('each select gets a themed menu after it, and stays the hidden source', async (page) => {
  await openEditor(page);
  const built = await page.evaluate(() =>
    ['key', 'threshold'].map((id) => {
      const select = document.getElementById(id);
      const shell = select.nextElementSibling;
      const trigger = shell.firstElementChild;
      const menu = shell.lastElementChild;
      return {
        shell: shell.className,
        select: [select.className, select.getAttribute('aria-hidden'), select.tabIndex],
        trigger: [trigger.type, trigger.getAttribute('role'), trigger.getAttribute('aria-haspopup'), trigger.getAttribute('aria-expanded'), trigger.getAttribute('aria-controls')],
        label: trigger.querySelector('.brv-select-value').textContent,
        chevron: [trigger.querySelector('.brv-select-chevron').textContent, trigger.querySelector('.brv-select-chevron').getAttribute('aria-hidden')],
        menu: [menu.id, menu.getAttribute('role'), menu.hidden],
        options: [...menu.children].map((button) => [button.type, button.getAttribute('role'), button.dataset.value, button.textContent, button.getAttribute('aria-selected')]),
      };
    }),
  );
  const [key, threshold] = built;
  assert.deepEqual({ ...key, options: key.options.length }, {
    shell: 'brv-select brv-select-key',
    select: ['brv-select-source', 'true', -1],
    trigger: ['button', 'combobox', 'listbox', 'false', 'brv-select-1-menu'],
    label: 'Bitte wählen',
    chevron: ['expand_more', 'true'],
    menu: ['brv-select-1-menu', 'listbox', true],
    options: 25,
  });
  assert.deepEqual(key.options.slice(0, 3), [
    ['button', 'option', '', 'Bitte wählen', 'true'],
    ['button', 'option', 'C Major', 'C Major', 'false'],
    ['button', 'option', 'C Minor', 'C Minor', 'false'],
  ]);
  assert.deepEqual(threshold, {
    shell: 'brv-select brv-select-threshold',
    select: ['brv-select-source', 'true', -1],
    trigger: ['button', 'combobox', 'listbox', 'false', 'brv-select-2-menu'],
    label: '−60 dB · normal',
    chevron: ['expand_more', 'true'],
    menu: ['brv-select-2-menu', 'listbox', true],
    options: [
      ['button', 'option', '-72', '−72 dB · empfindlich', 'false'],
      ['button', 'option', '-60', '−60 dB · normal', 'true'],
      ['button', 'option', '-48', '−48 dB · strikt', 'false'],
    ],
  });
  // The menus follow their selects every frame; a label whose text stays keeps its text node,
  // since a node replaced between a press on it and the release loses that click in WebKit.
  const kept = await page.evaluate(async () => {
    const label = document.querySelector('.brv-select-key .brv-select-value');
    const before = label.firstChild;
    for (let frame = 0; frame < 3; frame += 1) await new Promise(requestAnimationFrame);
    return label.firstChild === before;
  });
  assert.equal(kept, true);
});

forEachEngine('by mouse: a choice sets the select and sends change; outside presses and the other menu close it', async (page) => {
  await openEditor(page);
  await page.click(KEY_TRIGGER);
  let state = await page.evaluate(keyMenu);
  assert.deepEqual([state.open, state.menuHidden, state.expanded], [true, false, 'true']);
  await page.click('.brv-select-key [data-value="D Major"]');
  state = await page.evaluate(keyMenu);
  assert.deepEqual(
    [state.value, state.label, state.open, state.menuHidden, state.expanded, state.focus, state.selected, state.changes],
    ['D Major', 'D Major', false, true, 'false', 'trigger', ['D Major'], ['D Major']],
  );
  // Choosing the option already chosen sends change again.
  await page.click(KEY_TRIGGER);
  await page.click('.brv-select-key [data-value="D Major"]');
  assert.deepEqual((await page.evaluate(keyMenu)).changes, ['D Major', 'D Major']);

  // The main module sets the value directly: the label follows without an event.
  await page.evaluate(() => {
    document.getElementById('key').value = 'A Minor';
  });
  await waitForMenu(page, 'the label following the select', (current) => current.label === 'A Minor');

  // The trigger of the other menu closes this one and opens that one. The desktop layer
  // keeps the threshold menu out of view behind its buttons; shown here, it is a menu too.
  await page.evaluate(() => document.querySelector('.threshold-source').classList.remove('threshold-source'));
  await page.click(KEY_TRIGGER);
  await page.click(THRESHOLD_TRIGGER);
  const both = await page.evaluate(() => [...document.querySelectorAll('.brv-select')].map((shell) => shell.classList.contains('open')));
  assert.deepEqual(both, [false, true]);
  await page.click('.brv-select-threshold [data-value="-48"]');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('threshold').value, document.querySelector('.brv-select-threshold .brv-select-value').textContent]), ['-48', '−48 dB · strikt']);

  await page.click(KEY_TRIGGER);
  await page.click('.wave-header h3');
  assert.equal((await page.evaluate(keyMenu)).open, false);

  // A disabled select: the trigger follows and opens nothing.
  await page.evaluate(() => {
    document.getElementById('key').disabled = true;
  });
  await waitForMenu(page, 'the disabled shell', (current) => current.disabled);
  await page.evaluate(() => document.querySelector('.brv-select-key .brv-select-trigger').click());
  assert.equal((await page.evaluate(keyMenu)).open, false);
  await page.evaluate(() => {
    document.getElementById('key').disabled = false;
  });
  await waitForMenu(page, 'the enabled shell', (current) => !current.disabled);

  // The key spelling retexts the options; the menu is rebuilt with the flats.
  await page.click('#key-flat');
  const flats = await page.evaluate(() => [...document.querySelectorAll('.brv-select-key .brv-select-option')].map((button) => button.textContent));
  assert.ok(flats.includes('Db Major') && !flats.includes('C# Major'), flats.join(', '));
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('by keyboard: arrows move through the options, Enter chooses, Escape and Tab close', async (page) => {
  await openEditor(page);
  const options = await page.evaluate(() => [...document.getElementById('key').options].map((option) => option.value));
  await page.evaluate(() => {
    document.getElementById('key').value = 'A Minor';
  });
  await waitForMenu(page, 'A Minor shown', (current) => current.label === 'A Minor');
  await page.evaluate(() => document.querySelector('.brv-select-key .brv-select-trigger').focus());

  // From the closed trigger, the arrows land next to the selected option.
  const after = options[options.indexOf('A Minor') + 1];
  await page.press('ArrowDown');
  let state = await waitForMenu(page, 'the option after A Minor focused', (current) => current.focus === after);
  assert.deepEqual([state.open, state.expanded], [true, 'true']);
  await page.press('ArrowDown');
  await page.press('ArrowUp');
  await page.press('ArrowUp');
  assert.equal((await page.evaluate(keyMenu)).focus, 'A Minor');
  await page.press('ArrowUp');
  await page.press('Enter');
  state = await page.evaluate(keyMenu);
  const before = options[options.indexOf('A Minor') - 1];
  assert.deepEqual([state.value, state.open, state.focus, state.changes], [before, false, 'trigger', [before]]);

  // Enter and Space on the trigger open and close; Escape closes and keeps the focus.
  await page.press('Space');
  assert.equal((await page.evaluate(keyMenu)).open, true);
  await page.press('Space');
  assert.equal((await page.evaluate(keyMenu)).open, false);
  await page.press('Enter');
  assert.equal((await page.evaluate(keyMenu)).open, true);
  await page.press('Escape');
  state = await page.evaluate(keyMenu);
  assert.deepEqual([state.open, state.focus], [false, 'trigger']);

  // Escape on an option closes and goes back to the trigger; Space on an option chooses it.
  await page.press('ArrowUp');
  await waitForMenu(page, 'an option focused', (current) => current.open && current.focus !== 'trigger');
  await page.press('Escape');
  state = await page.evaluate(keyMenu);
  assert.deepEqual([state.open, state.focus], [false, 'trigger']);
  await page.press('ArrowDown');
  await waitForMenu(page, 'an option focused', (current) => current.open && current.focus !== 'trigger');
  await page.press('Space');
  state = await page.evaluate(keyMenu);
  assert.deepEqual([state.value, state.open, state.focus], [options[options.indexOf(before) + 1], false, 'trigger']);

  // Tab on an option closes the menu and moves on.
  await page.press('ArrowDown');
  await waitForMenu(page, 'an option focused', (current) => current.open && current.focus !== 'trigger');
  await page.press('Tab');
  state = await page.evaluate(keyMenu);
  assert.equal(state.open, false);
  assert.notEqual(state.focus, 'trigger');

  // With the last option selected, ArrowDown wraps to the first.
  await page.evaluate(() => {
    const key = document.getElementById('key');
    key.value = key.options[key.options.length - 1].value;
  });
  await waitForMenu(page, 'B Minor shown', (current) => current.label === 'B Minor');
  await page.evaluate(() => document.querySelector('.brv-select-key .brv-select-trigger').focus());
  await page.press('ArrowDown');
  await waitForMenu(page, 'the first option focused', (current) => current.open && current.focus === '');
});
