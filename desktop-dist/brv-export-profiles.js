// The export profile menu: each export button becomes a split button whose main part
// exports with the chosen target DAW and whose arrow opens the list of DAWs. Both share one
// choice, kept in local storage and offered to the export action as __brvExportProfile.
import { element } from './dom.js';
import { EXPORT_PROFILES, PROFILE_STORAGE_KEY, exportTitle, profileEntry, storedProfile } from './export-profiles.js';
import { symbol } from './symbol.js';

const splits = [];
let current = storedProfile(readStored());

// Storage that cannot be read or written leaves the choice to this page's life.
function readStored() {
  try {
    return localStorage.getItem(PROFILE_STORAGE_KEY);
  } catch {
    return null;
  }
}

function store(value) {
  try {
    localStorage.setItem(PROFILE_STORAGE_KEY, value);
  } catch {
    // The choice still applies until the page is closed.
  }
}

function closeMenu(split) {
  split.menu.hidden = true;
  split.toggle.setAttribute('aria-expanded', 'false');
}

function synchronise() {
  const { label } = profileEntry(current);
  for (const split of splits) {
    split.name.textContent = label;
    split.button.title = exportTitle(split.titleLabel, current);
    for (const item of split.menu.children) item.classList.toggle('active', item.dataset.profile === current);
  }
  store(current);
}

function menuItem({ value, label, description }) {
  const item = element('button');
  item.type = 'button';
  item.setAttribute('role', 'menuitem');
  item.dataset.profile = value;
  const strong = element('strong');
  strong.textContent = label;
  const small = element('small');
  small.textContent = description;
  item.append(strong, small);
  return item;
}

// The button's own first text, followed by the chosen DAW's label; its icon goes.
function labelButton(button) {
  const label = element('span', 'export-label');
  const name = element('small', 'export-daw-name');
  if (button.firstChild) label.append(button.firstChild);
  label.append(name);
  button.querySelector('.material-symbols-rounded')?.remove();
  button.prepend(label);
  return name;
}

function makeToggle(button) {
  const toggle = element('button', `export-split-toggle ${button.classList.contains('primary') ? 'primary' : 'secondary'}`);
  toggle.type = 'button';
  toggle.setAttribute('aria-haspopup', 'menu');
  toggle.setAttribute('aria-expanded', 'false');
  toggle.setAttribute('aria-label', 'Ziel-DAW wählen');
  toggle.title = 'Ziel-DAW wählen';
  toggle.append(symbol('expand_more'));
  return toggle;
}

function makeMenu() {
  const menu = element('div', 'export-daw-list');
  menu.setAttribute('role', 'menu');
  menu.hidden = true;
  menu.append(...EXPORT_PROFILES.map(menuItem));
  return menu;
}

function listen(split) {
  const { button, toggle, menu, wrapper } = split;
  toggle.addEventListener('click', () => {
    const wasClosed = menu.hidden;
    for (const other of splits) closeMenu(other);
    if (!wasClosed) return;
    menu.hidden = false;
    toggle.setAttribute('aria-expanded', 'true');
    menu.querySelector('.active')?.focus();
  });
  menu.addEventListener('click', (event) => {
    const item = event.target.closest('[data-profile]');
    if (!item || !menu.contains(item)) return;
    current = item.dataset.profile;
    synchronise();
    closeMenu(split);
  });
  document.addEventListener('click', (event) => {
    if (!wrapper.contains(event.target)) closeMenu(split);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || menu.hidden) return;
    closeMenu(split);
    toggle.focus();
  });
  // The export action owns the buttons' disabled state; the arrow follows it.
  const mirror = () => {
    toggle.disabled = button.disabled;
    if (toggle.disabled) closeMenu(split);
  };
  new MutationObserver(mirror).observe(button, { attributes: true, attributeFilter: ['disabled'] });
  mirror();
}

// The button moves into the split button and keeps its id and click handler, so its main
// part still exports.
function wrap(button, titleLabel) {
  const wrapper = element('div', 'export-split');
  if (button.classList.contains('library-export')) wrapper.classList.add('library-export', 'export-split-session');
  button.replaceWith(wrapper);
  const name = labelButton(button);
  const toggle = makeToggle(button);
  const menu = makeMenu();
  wrapper.append(button, toggle, menu);
  const split = { button, titleLabel, name, toggle, menu, wrapper };
  splits.push(split);
  listen(split);
}

function start() {
  const single = document.getElementById('export');
  if (!document.querySelector('.export-actions') || !single) return;
  wrap(single, 'WAV exportieren');
  const session = document.getElementById('export-all');
  if (session) wrap(session, 'Session als ZIP exportieren');
  synchronise();
  window.__brvExportProfile = { get: () => current };
}

start();
