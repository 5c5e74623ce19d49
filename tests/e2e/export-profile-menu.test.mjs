// The export profile menu in each engine: both export buttons become split buttons that
// share one target DAW, remembered across reloads, offered as __brvExportProfile.
import assert from 'node:assert/strict';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';

const PROFILES = ['universal', 'studio-one', 'cubase', 'fl-studio', 'pro-tools', 'bitwig', 'reaper', 'ableton', 'logic'];
const SINGLE_TOGGLE = '#export + .export-split-toggle';
const SESSION_TOGGLE = '#export-all + .export-split-toggle';

async function openPage(page, stored) {
  await page.goto('index.html');
  await page.evaluate((value) => {
    localStorage.clear();
    if (value !== null) localStorage.setItem('brv-export-profile', value);
  }, stored);
  await page.goto('index.html');
  // The editor's export button shows only with a decoded track; the session button is
  // enabled by an exportable one. Both as the export action would leave them.
  await page.evaluate(() => {
    document.getElementById('editor-empty').hidden = true;
    document.getElementById('editor-content').hidden = false;
    document.getElementById('export-all').disabled = false;
  });
}

function menuState() {
  const split = (id) => {
    const button = document.getElementById(id);
    const wrapper = button.parentElement;
    const toggle = wrapper.querySelector('.export-split-toggle');
    const menu = wrapper.querySelector('.export-daw-list');
    return {
      name: button.querySelector('.export-daw-name').textContent,
      title: button.title,
      open: !menu.hidden,
      expanded: toggle.getAttribute('aria-expanded'),
      toggleDisabled: toggle.disabled,
      active: [...menu.querySelectorAll('.active')].map((item) => item.dataset.profile),
      focused: document.activeElement === toggle ? 'toggle' : (menu.contains(document.activeElement) && document.activeElement.dataset.profile) || null,
    };
  };
  return {
    profile: window.__brvExportProfile.get(),
    stored: localStorage.getItem('brv-export-profile'),
    single: split('export'),
    session: split('export-all'),
  };
}

forEachEngine('both export buttons become split buttons with the nine target DAWs', async (page) => {
  await page.goto('index.html');
  await page.evaluate(() => localStorage.clear());
  await page.goto('index.html');
  const built = await page.evaluate(() => {
    const describe = (id) => {
      const button = document.getElementById(id);
      const wrapper = button.parentElement;
      const [, toggle, menu] = wrapper.children;
      return {
        wrapper: wrapper.className,
        place: wrapper.parentElement.className,
        children: [...wrapper.children].map((child) => child.tagName.toLowerCase()),
        label: [...button.firstElementChild.childNodes].map((node) => node.nodeType === Node.TEXT_NODE ? node.data : node.className),
        icons: button.querySelectorAll('.material-symbols-rounded').length,
        toggle: {
          className: toggle.className,
          type: toggle.type,
          popup: toggle.getAttribute('aria-haspopup'),
          expanded: toggle.getAttribute('aria-expanded'),
          label: toggle.getAttribute('aria-label'),
          title: toggle.title,
          icon: toggle.textContent,
          disabled: toggle.disabled,
        },
        menu: { role: menu.getAttribute('role'), hidden: menu.hidden },
        items: [...menu.children].map((item) => [item.getAttribute('role'), item.type, item.dataset.profile, item.querySelector('strong').textContent, item.querySelector('small').textContent]),
      };
    };
    return { single: describe('export'), session: describe('export-all') };
  });
  assert.deepEqual(built.single.items.map(([role, type, value]) => [role, type, value]), PROFILES.map((value) => ['menuitem', 'button', value]));
  assert.deepEqual(built.session.items, built.single.items);
  assert.deepEqual(built.single.items[8].slice(3), ['Logic Pro', 'WAV für Smart Tempo · kein Apple-Loop-Container']);
  const { items: singleItems, ...single } = built.single;
  const { items: sessionItems, ...session } = built.session;
  const toggle = { type: 'button', popup: 'menu', expanded: 'false', label: 'Ziel-DAW wählen', title: 'Ziel-DAW wählen', icon: 'expand_more' };
  assert.deepEqual(single, {
    wrapper: 'export-split',
    place: 'export-actions',
    children: ['button', 'button', 'div'],
    label: ['WAV exportieren ', 'export-daw-name'],
    icons: 0,
    toggle: { ...toggle, className: 'export-split-toggle primary', disabled: false },
    menu: { role: 'menu', hidden: true },
  });
  assert.deepEqual(session, {
    wrapper: 'export-split library-export export-split-session',
    place: 'library app-sidebar',
    children: ['button', 'button', 'div'],
    label: ['Session als ZIP ', 'export-daw-name'],
    icons: 0,
    // The session export is disabled without an exportable track, and its arrow with it.
    toggle: { ...toggle, className: 'export-split-toggle secondary', disabled: true },
    menu: { role: 'menu', hidden: true },
  });
  const state = await page.evaluate(menuState);
  assert.equal(state.profile, 'universal');
  assert.equal(state.stored, 'universal');
  assert.equal(state.single.title, 'WAV exportieren für Universal / Best Compatibility · ACID-Tempo + WAV-Info + BPM/Key im Dateinamen');
  assert.equal(state.session.title, 'Session als ZIP exportieren für Universal / Best Compatibility · ACID-Tempo + WAV-Info + BPM/Key im Dateinamen');
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('a pick in one menu sets the DAW of both buttons and survives a reload', async (page) => {
  await openPage(page, null);
  await page.click(SESSION_TOGGLE);
  let state = await page.evaluate(menuState);
  assert.deepEqual([state.session.open, state.session.expanded, state.session.focused], [true, 'true', 'universal']);
  // Opening the other menu closes this one; the toggle of an open menu closes it.
  await page.click(SINGLE_TOGGLE);
  state = await page.evaluate(menuState);
  assert.deepEqual([state.session.open, state.session.expanded, state.single.open, state.single.expanded], [false, 'false', true, 'true']);
  await page.click(SINGLE_TOGGLE);
  state = await page.evaluate(menuState);
  assert.deepEqual([state.single.open, state.single.expanded], [false, 'false']);

  await page.click(SESSION_TOGGLE);
  await page.click('.export-split-session [data-profile="logic"] small');
  // The host's web view may apply a late echo of the storage writes of the page loads
  // before this one; the stored value settles at the pick.
  state = await pollUntil(() => page.evaluate(menuState).then((current) => current.stored === 'logic' && current), {
    timeoutMs: 5_000,
    what: 'the pick stored',
  });
  assert.equal(state.profile, 'logic');
  for (const split of [state.single, state.session]) {
    assert.equal(split.name, 'Logic Pro');
    assert.deepEqual(split.active, ['logic']);
    assert.equal(split.open, false);
  }
  assert.equal(state.single.title, 'WAV exportieren für Logic Pro · WAV für Smart Tempo · kein Apple-Loop-Container');

  await page.goto('index.html');
  state = await page.evaluate(menuState);
  assert.deepEqual([state.profile, state.stored, state.single.name, state.session.name], ['logic', 'logic', 'Logic Pro', 'Logic Pro']);
});

forEachEngine('a menu closes on Escape, on a click outside and when its export button is disabled', async (page) => {
  await openPage(page, 'cubase');
  await page.click(SINGLE_TOGGLE);
  assert.equal((await page.evaluate(menuState)).single.focused, 'cubase');
  await page.press('Escape');
  let state = await page.evaluate(menuState);
  assert.deepEqual([state.single.open, state.single.expanded, state.single.focused], [false, 'false', 'toggle']);
  // Escape with no menu open leaves the focus where it is.
  await page.evaluate(() => document.getElementById('bpm').focus());
  await page.press('Escape');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'bpm');

  await page.click(SESSION_TOGGLE);
  await page.click('.app-header-center');
  assert.equal((await page.evaluate(menuState)).session.open, false);

  await page.click(SINGLE_TOGGLE);
  await page.evaluate(() => {
    document.getElementById('export').disabled = true;
  });
  state = await pollUntil(
    () => page.evaluate(menuState).then((current) => current.single.toggleDisabled && current),
    { timeoutMs: 5_000, what: 'the arrow disabled with its export button' },
  );
  assert.deepEqual([state.single.open, state.single.expanded], [false, 'false']);
  await page.evaluate(() => {
    document.getElementById('export').disabled = false;
  });
  await pollUntil(() => page.evaluate(menuState).then((current) => !current.single.toggleDisabled), {
    timeoutMs: 5_000,
    what: 'the arrow enabled again',
  });
});

forEachEngine('a stored value that is not one of the nine gives Universal and is written back', async (page) => {
  await openPage(page, 'Logic');
  const state = await page.evaluate(menuState);
  assert.deepEqual([state.profile, state.stored, state.single.name], ['universal', 'universal', 'Universal / Best Compatibility']);
});
