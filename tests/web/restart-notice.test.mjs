// The page loaded again after its process ended: the marker on its address brings the toast
// once and leaves the address, so that a later reload says nothing.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { RESTART_MESSAGE, noticeRestart } from '../../desktop-dist/restart-notice.js';

function pageAt(search, hash = '') {
  const page = {
    location: { pathname: '/index.html', search, hash },
    history: { state: { kept: true }, replaced: [] },
    toasts: [],
  };
  page.history.replaceState = (state, title, address) => page.history.replaced.push({ state, title, address });
  return page;
}

const cases = [
  { search: '?restarted', hash: '', toasts: [RESTART_MESSAGE], replaced: ['/index.html'] },
  { search: '?lang=en&restarted', hash: '#top', toasts: [RESTART_MESSAGE], replaced: ['/index.html?lang=en#top'] },
  { search: '?restarted=1', hash: '', toasts: [RESTART_MESSAGE], replaced: ['/index.html'] },
  { search: '', hash: '', toasts: [], replaced: [] },
  { search: '?lang=en', hash: '#restarted', toasts: [], replaced: [] },
  { search: '?restart', hash: '', toasts: [], replaced: [] },
];

test('only the restart marker brings the toast, and it is taken off the address', () => {
  for (const { search, hash, toasts, replaced } of cases) {
    const page = pageAt(search, hash);
    noticeRestart(page, (message) => page.toasts.push(message));
    assert.deepEqual(
      { toasts: page.toasts, replaced: page.history.replaced.map(({ address }) => address) },
      { toasts, replaced },
      `${search}${hash}`,
    );
    for (const entry of page.history.replaced) assert.deepEqual(entry.state, { kept: true });
  }
});
