// Themed menus for the key and threshold selects. The native select stays in the page,
// invisible, as the one source of truth: other modules read and set it as before; its menu
// mirrors it and writes a choice back into it with a change event.
import { element } from './dom.js';

const enhancedSelects = new Map();
let selectUid = 0;

const PLACEHOLDER = 'Bitte wählen';

function selectedOption(select) {
  return select.selectedOptions[0] ?? select.options[select.selectedIndex] ?? null;
}

function optionButtons(state) {
  return [...state.menu.querySelectorAll('.brv-select-option')];
}

function enabledOptions(state) {
  return optionButtons(state).filter((button) => !button.disabled);
}

// Runs every frame, so it writes only what changed: a new text node under a pressed label
// would make the engine drop the click that the press began.
function syncSelect(state) {
  const { select } = state;
  const label = selectedOption(select)?.text ?? PLACEHOLDER;
  if (state.valueLabel.textContent !== label) state.valueLabel.textContent = label;
  state.button.disabled = select.disabled;
  state.shell.classList.toggle('disabled', select.disabled);
  for (const button of optionButtons(state)) {
    const chosen = button.dataset.value === select.value;
    button.classList.toggle('selected', chosen);
    button.setAttribute('aria-selected', String(chosen));
  }
}

// The main module sets the selects' values directly, which no event or observer sees.
function keepSelectsSynced() {
  for (const state of enhancedSelects.values()) syncSelect(state);
  requestAnimationFrame(keepSelectsSynced);
}

function closeSelect(state) {
  if (!state.open) return;
  state.open = false;
  state.shell.classList.remove('open');
  state.menu.hidden = true;
  state.button.setAttribute('aria-expanded', 'false');
}

function closeAll(except = null) {
  for (const state of enhancedSelects.values()) if (state !== except) closeSelect(state);
}

function openSelect(state) {
  if (state.select.disabled) return;
  closeAll(state);
  state.open = true;
  state.shell.classList.add('open');
  state.menu.hidden = false;
  state.button.setAttribute('aria-expanded', 'true');
  syncSelect(state);
  requestAnimationFrame(() => {
    const enabled = enabledOptions(state);
    (enabled.find((button) => button.classList.contains('selected')) ?? enabled[0])?.scrollIntoView({ block: 'nearest' });
  });
}

function toggleSelect(state) {
  if (state.open) closeSelect(state);
  else openSelect(state);
}

// From the focused option, else the selected one, else the first, one step on, wrapping.
function focusOption(state, direction) {
  const enabled = enabledOptions(state);
  if (!enabled.length) return;
  let from = enabled.indexOf(document.activeElement);
  if (from < 0) from = enabled.findIndex((button) => button.classList.contains('selected'));
  if (from < 0) from = 0;
  const next = enabled[(from + direction + enabled.length) % enabled.length];
  next.focus({ preventScroll: true });
  next.scrollIntoView({ block: 'nearest' });
}

function choose(state, value) {
  state.select.value = value;
  state.select.dispatchEvent(new Event('change', { bubbles: true }));
  syncSelect(state);
  closeSelect(state);
  state.button.focus();
}

function optionButton(state, option) {
  const button = element('button', 'brv-select-option');
  button.type = 'button';
  button.setAttribute('role', 'option');
  button.dataset.value = option.value;
  button.textContent = option.text;
  button.disabled = option.disabled;
  button.setAttribute('aria-selected', 'false');
  button.addEventListener('click', () => choose(state, option.value));
  button.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      focusOption(state, event.key === 'ArrowDown' ? 1 : -1);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      closeSelect(state);
      state.button.focus();
    } else if (event.key === 'Tab') {
      closeSelect(state);
    }
  });
  return button;
}

function rebuildOptions(state) {
  state.menu.replaceChildren(...[...state.select.options].map((option) => optionButton(state, option)));
  syncSelect(state);
}

function onTriggerKey(state, event) {
  if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
    event.preventDefault();
    const direction = event.key === 'ArrowDown' ? 1 : -1;
    if (!state.open) openSelect(state);
    if (state.open) requestAnimationFrame(() => focusOption(state, direction));
  } else if (event.key === 'Enter' || event.key === ' ') {
    event.preventDefault();
    toggleSelect(state);
  } else if (event.key === 'Escape') {
    event.preventDefault();
    closeSelect(state);
  }
}

function enhanceSelect(select) {
  if (!select || enhancedSelects.has(select)) return;
  selectUid += 1;
  const shell = element('div', `brv-select brv-select-${select.id || 'control'}`);
  const button = element('button', 'brv-select-trigger');
  button.type = 'button';
  button.setAttribute('role', 'combobox');
  button.setAttribute('aria-haspopup', 'listbox');
  button.setAttribute('aria-expanded', 'false');
  const valueLabel = element('span', 'brv-select-value');
  const chevron = element('span', 'material-symbols-rounded brv-select-chevron');
  chevron.setAttribute('aria-hidden', 'true');
  chevron.textContent = 'expand_more';
  button.append(valueLabel, chevron);
  const menu = element('div', 'brv-select-menu');
  menu.id = `brv-select-${selectUid}-menu`;
  menu.setAttribute('role', 'listbox');
  menu.hidden = true;
  button.setAttribute('aria-controls', menu.id);
  shell.append(button, menu);
  select.after(shell);

  select.classList.add('brv-select-source');
  select.setAttribute('aria-hidden', 'true');
  select.tabIndex = -1;

  const state = { select, shell, button, valueLabel, menu, open: false };
  enhancedSelects.set(select, state);
  button.addEventListener('click', () => toggleSelect(state));
  button.addEventListener('keydown', (event) => onTriggerKey(state, event));
  new MutationObserver(() => rebuildOptions(state)).observe(select, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
  });
  rebuildOptions(state);
}

enhanceSelect(document.getElementById('key'));
enhanceSelect(document.getElementById('threshold'));
document.addEventListener('pointerdown', (event) => {
  for (const state of enhancedSelects.values()) if (!state.shell.contains(event.target)) closeSelect(state);
});
window.addEventListener('blur', () => closeAll());
window.addEventListener('resize', () => closeAll());
requestAnimationFrame(keepSelectsSynced);
