// Serves the front end the way the host's store does, so that the Chromium run
// sees the same files at the same paths: the probes below /__automation/, and
// any path that names no file answered with index.html.
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { frontEndDir, probesDir, probesPrefix } from './locations.mjs';

const contentTypes = {
  html: 'text/html',
  js: 'text/javascript',
  mjs: 'text/javascript',
  css: 'text/css',
  json: 'application/json',
  png: 'image/png',
  woff2: 'font/woff2',
  txt: 'text/plain',
};
// The store answers every extension it does not know as HTML; so does this server.
const fallbackType = 'text/html';

function contentTypeOf(file) {
  return contentTypes[path.extname(file).slice(1).toLowerCase()] ?? fallbackType;
}

function requestPath(url) {
  const pathname = url.split(/[?#]/, 1)[0].replace(/\/$/, '');
  return decodeURIComponent(pathname).replace(/^\//, '') || 'index.html';
}

function fileFor(relative) {
  const [root, rest] = relative.startsWith(probesPrefix)
    ? [probesDir, relative.slice(probesPrefix.length)]
    : [frontEndDir, relative];
  const file = path.resolve(root, rest);
  return file.startsWith(root + path.sep) ? file : null;
}

async function readFirst(candidates) {
  for (const relative of candidates) {
    const file = fileFor(relative);
    if (!file) continue;
    try {
      return { file, bytes: await readFile(file) };
    } catch (error) {
      if (error.code !== 'ENOENT' && error.code !== 'EISDIR') throw error;
    }
  }
  return null;
}

async function answer(request, response) {
  const relative = requestPath(request.url);
  const found = await readFirst([relative, `${relative}.html`, `${relative}/index.html`, 'index.html']);
  if (!found) {
    response.writeHead(404, { 'content-type': 'text/plain' }).end(`not found: ${relative}`);
    return;
  }
  response.writeHead(200, { 'content-type': contentTypeOf(found.file), 'cache-control': 'no-store' });
  response.end(found.bytes);
}

// Resolves to { origin, close() }; the server listens on a free loopback port.
export function startStaticServer() {
  const server = http.createServer((request, response) => {
    answer(request, response).catch((error) => {
      response.writeHead(500, { 'content-type': 'text/plain' }).end(String(error.stack ?? error));
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        origin: `http://127.0.0.1:${port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}
