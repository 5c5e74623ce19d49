// The About box: opened by the header button; closed by its close button, a click on
// the dimmed backdrop around the card, or Escape.
import { $ } from './dom.js';

const modal = $('about-modal');

function closeAbout() {
  modal.hidden = true;
}

$('about-button').addEventListener('click', () => {
  modal.hidden = false;
});
$('about-close').addEventListener('click', closeAbout);
modal.addEventListener('click', (event) => {
  if (event.target === modal) closeAbout();
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && !modal.hidden) closeAbout();
});

// The desktop window opens no second window, so a licence link shows its text here,
// inside the card, instead of following the link.
const links = [...modal.querySelectorAll('.desktop-license-links a')];
const viewer = document.createElement('pre');
viewer.id = 'about-license-text';
viewer.className = 'desktop-license-text';
viewer.tabIndex = 0;
viewer.hidden = true;
modal.querySelector('.desktop-license-links').after(viewer);

let shownLink = null;

// The store answers a path it does not hold with the page itself, so anything but
// plain text means the licence file is missing.
async function licenceText(link) {
  const path = link.getAttribute('href');
  const response = await fetch(link.href).catch((error) => {
    throw new Error(`Lizenztext nicht verfügbar: ${path}`, { cause: error });
  });
  const type = response.headers.get('content-type') ?? '';
  if (!response.ok || !type.startsWith('text/plain')) throw new Error(`Lizenztext nicht verfügbar: ${path}`);
  return response.text();
}

async function showLicence(link) {
  shownLink = link;
  for (const other of links) other.removeAttribute('aria-current');
  link.setAttribute('aria-current', 'true');
  let text;
  try {
    text = await licenceText(link);
  } catch (error) {
    text = error.message;
  }
  if (shownLink !== link) return; // a later click asked for another text meanwhile
  viewer.textContent = text;
  viewer.hidden = false;
  viewer.scrollTop = 0;
  viewer.scrollIntoView({ block: 'nearest' });
}

for (const link of links) {
  link.addEventListener('click', (event) => {
    event.preventDefault();
    showLicence(link);
  });
}
