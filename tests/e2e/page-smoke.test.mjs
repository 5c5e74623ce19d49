import assert from 'node:assert/strict';
import { forEachEngine } from './harness/engines.mjs';

forEachEngine('index.html shows its title without console errors', async (page) => {
  await page.goto('index.html');
  assert.equal(await page.evaluate(() => document.title), 'Brelvane — Cadrel');
  assert.deepEqual(await page.consoleErrors(), []);
});
