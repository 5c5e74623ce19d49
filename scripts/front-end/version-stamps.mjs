// Version queries of the front end: every `<file>?v=<hex>` in the front end's own files
// carries the first 12 hexadecimal digits of the SHA-256 of <file> as built, so that a
// changed file is never taken from a cache.
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, extname, join, relative, resolve } from 'node:path';
import { frontEndDir } from './paths.mjs';

// Third-party files, produced by scripts/vendor.mjs, are not ours to rewrite.
const thirdParty = new Set(['vendor', 'material-symbols']);
const textExtensions = new Set(['.html', '.js', '.mjs', '.css']);
const reference = /([\w./-]+)\?v=([0-9a-f]*)/g;

export function fileVersion(file) {
  return createHash('sha256').update(readFileSync(file)).digest('hex').slice(0, 12);
}

function ownTextFiles(dir, top = dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return dir === top && thirdParty.has(entry.name) ? [] : ownTextFiles(path, top);
    return textExtensions.has(extname(entry.name)) ? [path] : [];
  });
}

function targetOf(file, name, dir) {
  const target = name.startsWith('/') ? join(dir, name) : resolve(dirname(file), name);
  if (!existsSync(target)) {
    throw new Error(`${relative(dir, file)} refers to ${name}?v=, but there is no such file`);
  }
  return target;
}

// Every version reference in the front end's own files: where it stands and what it says.
export function versionReferences(dir = frontEndDir) {
  return ownTextFiles(dir).flatMap((file) =>
    [...readFileSync(file, 'utf8').matchAll(reference)].map(([, name, version]) => ({
      file,
      name,
      target: targetOf(file, name, dir),
      version,
    })),
  );
}

// Rewrites every version reference to the current digest of its file. A file is stamped
// before the digest of a file that refers to it is taken, so chains of references settle in
// one pass; a cycle cannot settle and is refused.
export function stampVersionReferences(dir = frontEndDir) {
  const own = ownTextFiles(dir);
  const versions = new Map();
  const stamp = (file, chain) => {
    if (versions.has(file)) return versions.get(file);
    if (chain.includes(file)) {
      throw new Error(`version references form a cycle: ${[...chain, file].map((path) => relative(dir, path)).join(' -> ')}`);
    }
    if (own.includes(file)) {
      const text = readFileSync(file, 'utf8');
      const stamped = text.replace(reference, (_, name) => `${name}?v=${stamp(targetOf(file, name, dir), [...chain, file])}`);
      if (stamped !== text) writeFileSync(file, stamped);
    }
    versions.set(file, fileVersion(file));
    return versions.get(file);
  };
  for (const file of own) stamp(file, []);
}
