// Starts the host named by BRV_HOST_BINARY once and prints, as JSON, how long its own first
// load of index.html took from navigation start to the end of the load event, in ms.
import { startHostEngine } from '../../tests/e2e/harness/host.mjs';

const engine = await startHostEngine();
try {
  const { page } = await engine.open();
  const loadMs = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const measure = () => {
          const [navigation] = performance.getEntriesByType('navigation');
          resolve(navigation.loadEventEnd - navigation.startTime);
        };
        // loadEventEnd is set once the load handlers have returned.
        if (document.readyState === 'complete') setTimeout(measure);
        else addEventListener('load', () => setTimeout(measure));
      }),
  );
  console.log(JSON.stringify({ loadMs }));
} finally {
  await engine.close();
}
