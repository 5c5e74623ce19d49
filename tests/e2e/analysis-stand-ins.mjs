// Page function for page tests that need ready tracks of a known tempo and key: the analysis
// worker of the n-th analysis answers results[n] at once (the last one for every later
// analysis), and the key cross-check started beside it names that result's key; a null
// result holds that analysis, whose workers never answer, so that its track stays busy.
// Decoding and everything after the analysis stay the page's own.
export function answerAnalyses(results) {
  const PageWorker = window.Worker;
  const script = (source) => URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  let analyses = 0;
  let latest = results[0];
  window.Worker = class extends PageWorker {
    constructor(address, options) {
      const text = String(address);
      let standIn = null;
      if (text.startsWith('analyze-worker.js?')) {
        latest = results[Math.min(analyses++, results.length - 1)];
        standIn = script(latest ? `onmessage = () => postMessage({ type: 'result', result: ${JSON.stringify(latest)} });` : '');
      } else if (text.startsWith('vendor/keyFinderProgressiveWorker.js')) {
        const keyBytes = latest && JSON.stringify([...latest.key].map((character) => character.charCodeAt(0)));
        standIn = script(latest ? `onmessage = ({ data }) => postMessage(data.funcName === 'finalDetection' ? { finalResponse: true, data: ${keyBytes} } : {});` : '');
      }
      super(standIn ?? address, standIn ? undefined : options);
    }
  };
}

export function allReady(count) {
  return import('./app.js').then((app) => app.tracks.length === count && app.tracks.every((track) => track.status === 'ready'));
}
