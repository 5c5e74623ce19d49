// The desktop layout of the editor, laid over what the main module built: Sample 0 comes
// only from detection and loops only from the bar segments, so the manual Sample 0 field
// and the loop controls leave the view; the threshold choice becomes a row of buttons with
// an apply button at the end of the transport row, kept in step with the hidden select
// that stays the source of truth. It acts when it is first loaded, before the loop
// preview layer that imports it builds its overlay.
import { $, element } from './dom.js';
import { symbol } from './symbol.js';
import { createShownPair, thresholdButtonStates, thresholdCaption } from './threshold-buttons.js';

export const HINT = 'Taktbereich in der Wellenform anklicken, um ihn als Loop vorzuhören.';
export const WAVE_LABEL =
  'Wellenform mit automatisch erkannten Loop-Bereichen. Einen markierten Bereich anklicken, um ihn geloopt vorzuhören.';
const GROUP_LABEL = 'Threshold für Sample 0';
const APPLY_LABEL = 'Sample 0 mit diesem Threshold neu analysieren';

// What the layer works on; null when the page lacks any of it, and the layer then leaves
// the page as the main module built it.
function editorParts() {
  const wave = $('wave');
  const parts = {
    wave,
    frame: wave?.closest('.wave-wrap'),
    transport: document.querySelector('.transport'),
    status: document.querySelector('.transport-status'),
    trim: document.querySelector('.trim-controls'),
  };
  const present = ['bpm', 'sample', 'track-meta', 'editor-content'].every((id) => $(id));
  return present && Object.values(parts).every(Boolean) ? parts : null;
}

// The status lines get their own row below the transport; the trim controls, without the
// manual Sample 0 field, end the transport row.
function moveRows({ transport, status, trim }) {
  trim.classList.add('auto-sample-zero');
  trim.firstElementChild.hidden = true;
  const row = element('div', 'sample-zero-row');
  transport.after(row);
  row.append(status);
  transport.append(trim);
}

function thresholdButton(select, option) {
  const button = document.createElement('button');
  button.type = 'button';
  button.dataset.threshold = option.value;
  button.textContent = thresholdCaption(option.text);
  button.title = option.text;
  button.addEventListener('click', () => {
    select.value = option.value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
  return button;
}

// Follows the select on every frame, so that a render for another track, or any other
// change of the select, shows within a frame.
function followSelect(select, buttons) {
  const moved = createShownPair();
  const thresholds = buttons.map((button) => button.dataset.threshold);
  function frame() {
    if (moved(select.value, select.disabled)) {
      thresholdButtonStates(thresholds, select.value, select.disabled).forEach(({ active, disabled }, index) => {
        buttons[index].classList.toggle('active', active);
        buttons[index].setAttribute('aria-pressed', String(active));
        buttons[index].disabled = disabled;
      });
    }
    requestAnimationFrame(frame);
  }
  frame();
}

function thresholdControl({ trim }) {
  const select = $('threshold');
  const apply = $('auto-trim');
  const source = select?.parentElement;
  if (!select || !source || !apply) return;
  source.classList.add('threshold-source');
  const label = element('span', 'headroom-label threshold-label');
  label.textContent = 'THRESHOLD';
  const group = element('div', 'headroom-segment threshold-segment');
  group.setAttribute('role', 'group');
  group.setAttribute('aria-label', GROUP_LABEL);
  const buttons = [...select.options].map((option) => thresholdButton(select, option));
  group.append(...buttons);
  apply.classList.add('threshold-apply');
  apply.replaceChildren(symbol('check'));
  apply.title = APPLY_LABEL;
  apply.setAttribute('aria-label', APPLY_LABEL);
  trim.append(label, group, apply);
  followSelect(select, buttons);
}

// Loops come only from the bar segments; the manual loop controls stay for the main module
// but out of view.
function retireLoopControls() {
  for (const control of [$('loop-toggle'), document.querySelector('.loop-size'), $('loop-info')]) {
    if (control) control.style.display = 'none';
  }
}

function relabel({ wave }) {
  wave.style.cursor = 'default';
  wave.setAttribute('aria-label', WAVE_LABEL);
  const hint = document.querySelector('.hint');
  if (hint) hint.textContent = HINT;
}

function adjustEditor() {
  const parts = editorParts();
  if (!parts) return;
  moveRows(parts);
  thresholdControl(parts);
  retireLoopControls();
  relabel(parts);
}

// After the main module's re-detection has set the new Sample 0 and rendered, `redraw`
// shows it at once.
export function redrawAfterRedetection(redraw) {
  $('auto-trim')?.addEventListener('click', () => setTimeout(redraw, 0));
}

adjustEditor();
