// The key meter's display: each raw score that the main module writes into the meter's fill
// is shown rescaled into the range of the tier beside it, so that meter and status agree.
import { $ } from './dom.js';
import { keyMeterTitle, shownKeyScore, tierRange } from './key-meter-scale.js';

const status = $('key-status');
const meter = $('key-confidence');
const fill = meter?.firstElementChild;

if (status && meter && fill) {
  // A raw score has been written and not yet shown rescaled. The display's own writes are
  // taken back from the observer, so every style change it sees carries a raw score.
  let rawPending = Boolean(fill.style.width);

  const sync = () => {
    if (meter.hidden || !rawPending) return;
    const text = status.textContent.trim();
    const range = tierRange(text);
    if (!range) return;
    rawPending = false;
    const shown = shownKeyScore(fill.style.width, range);
    fill.style.width = `${shown}%`;
    meter.dataset.level = 'evidence';
    meter.setAttribute('aria-valuenow', String(shown));
    meter.setAttribute('aria-valuetext', text);
    const title = keyMeterTitle(text, globalThis.brvI18n?.language);
    meter.title = title;
    meter.setAttribute('aria-label', title);
  };

  const observer = new MutationObserver((records) => {
    if (records.some((record) => record.target === fill)) rawPending = true;
    sync();
    observer.takeRecords();
  });
  observer.observe(status, { childList: true, characterData: true, subtree: true });
  observer.observe(fill, { attributes: true, attributeFilter: ['style'] });
  observer.observe(meter, { attributes: true, attributeFilter: ['hidden'] });
  sync();
}
