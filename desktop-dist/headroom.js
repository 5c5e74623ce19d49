// The export headroom control: three buttons and a status line. It reaches the export only by
// wrapping the page's Worker constructor, before any other module creates a worker; playback
// and analysis never see it.
import { $ } from './dom.js';
import { headroomSetting, headroomStatus, headroomWorker } from './headroom-rules.js';

// Not stored: every page load starts unchanged.
let headroomDb = 0;

const buttons = [...document.querySelectorAll('[data-headroom-db]')];
const status = $('headroom-status');

function setHeadroom(value) {
  headroomDb = headroomSetting(value);
  for (const button of buttons) {
    const active = Number(button.dataset.headroomDb) === headroomDb;
    button.classList.toggle('active', active);
    button.setAttribute('aria-pressed', String(active));
  }
  status.textContent = headroomStatus(headroomDb);
}

// Without its elements the control leaves the page as it is: exports keep their level.
if (buttons.length && status) {
  for (const button of buttons) button.addEventListener('click', () => setHeadroom(button.dataset.headroomDb));
  setHeadroom(0);
  window.Worker = headroomWorker(window.Worker, () => headroomDb);
}
