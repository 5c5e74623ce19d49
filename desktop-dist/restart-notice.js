// The session's tracks live only in the page. When the page's process ends (a crash, a kill),
// the host loads the page again with the marker below, and the page says that the tracks are
// gone rather than show an empty list as if nothing happened. The marker is taken off the
// address at once, so that a later reload of the page says nothing.
export const RESTART_MARKER = 'restarted';
export const RESTART_MESSAGE = 'Die Seite wurde nach einem Fehler neu gestartet. Bitte die Tracks erneut hinzufügen.';

export function noticeRestart(page, toast) {
  const query = new URLSearchParams(page.location.search);
  if (!query.has(RESTART_MARKER)) return;
  query.delete(RESTART_MARKER);
  const rest = query.toString();
  page.history.replaceState(page.history.state, '', `${page.location.pathname}${rest ? `?${rest}` : ''}${page.location.hash}`);
  toast(RESTART_MESSAGE);
}
