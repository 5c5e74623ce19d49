// Draws Brelvane's artwork and writes the bundle icons and the page's brand images.
// Run: node tools/artwork/make-artwork.mjs
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { render, solid } from './raster.mjs';
import { encodePng } from './png.mjs';
import { encodeIco, encodeIcns } from './containers.mjs';
import { markLayers } from './mark.mjs';
import { wordShapes } from './wordmark.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const WORD = 'BRELVANE';
const TEXT_ON_DARK = '#eef1ea';
const TEXT_ON_LIGHT = '#101112';

const markPng = (size) => encodePng(render(size, size, markLayers(size)));

// The mark with the word beside it, the word's cap height about a third of the mark.
function fullLogoPng(markSize, textColour) {
  const capHeight = Math.round(markSize * 0.34);
  const gap = Math.round(markSize * 0.3);
  const word = wordShapes(WORD, capHeight, markSize + gap, Math.round((markSize - capHeight) / 2));
  const width = Math.ceil(markSize + gap + word.width);
  const layers = [...markLayers(markSize), ...word.shapes.map((shape) => ({ shape, paint: solid(textColour) }))];
  return encodePng(render(width, markSize, layers));
}

function write(path, bytes) {
  const target = join(ROOT, path);
  mkdirSync(dirname(target), { recursive: true });
  writeFileSync(target, bytes);
  console.log(`${relative(ROOT, target)}  ${bytes.length} bytes`);
}

const marks = new Map([16, 24, 32, 48, 64, 96, 128, 256, 512].map((size) => [size, markPng(size)]));

write('icons/32x32.png', marks.get(32));
write('icons/128x128.png', marks.get(128));
write('icons/128x128@2x.png', marks.get(256));
write('icons/icon.ico', encodeIco([16, 24, 32, 48, 64, 256].map((size) => ({ size, png: marks.get(size) }))));
write(
  'icons/icon.icns',
  encodeIcns(
    [
      ['icp4', 16],
      ['icp5', 32],
      ['ic11', 32], // 16 at double density
      ['ic12', 64], // 32 at double density
      ['ic07', 128],
      ['ic13', 256], // 128 at double density
      ['ic08', 256],
      ['ic14', 512], // 256 at double density
      ['ic09', 512],
    ].map(([type, size]) => ({ type, png: marks.get(size) })),
  ),
);

write('desktop-dist/assets/fav.png', marks.get(64));
write('desktop-dist/assets/brand/brv_icon.png', marks.get(96));
write('desktop-dist/assets/brand/brelvane_single.png', marks.get(512));
write('desktop-dist/assets/brand/brv_full_logo.png', fullLogoPng(160, TEXT_ON_DARK));
write('desktop-dist/assets/brand/brv_full_logo_light.png', fullLogoPng(160, TEXT_ON_LIGHT));
