// What the update tests need around the host, all made at test time: a test certificate
// authority and a certificate for 127.0.0.1 (openssl), a minisign key pair and signatures
// (Debian's minisign), and a local HTTPS server for the release manifest and the release.
import { execFile } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import https from 'node:https';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const toolTimeoutMs = 30_000;

async function tool(command, args) {
  await run(command, args, { timeout: toolTimeoutMs });
}

// A CA certificate (the file the test build is told to trust) and a server certificate it signed.
export async function makeTestAuthority(folder) {
  const file = (name) => path.join(folder, name);
  const ecKey = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  await tool('openssl', ['req', '-x509', ...ecKey, '-keyout', file('ca.key'), '-out', file('ca.pem'), '-days', '2',
    '-subj', '/CN=Brelvane update test CA', '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign,cRLSign']);
  await tool('openssl', ['req', ...ecKey, '-keyout', file('server.key'), '-out', file('server.csr'), '-subj', '/CN=127.0.0.1']);
  await writeFile(file('server.ext'), 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  await tool('openssl', ['x509', '-req', '-in', file('server.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'),
    '-CAcreateserial', '-out', file('server.pem'), '-days', '2', '-extfile', file('server.ext')]);
  return {
    authorityFile: file('ca.pem'),
    key: await readFile(file('server.key')),
    cert: await readFile(file('server.pem')),
  };
}

// A minisign key pair without a password; configuredKey is what the host's settings hold.
export async function makeSigningKey(folder, name) {
  const publicFile = path.join(folder, `${name}.pub`);
  const secretFile = path.join(folder, `${name}.key`);
  await tool('minisign', ['-G', '-W', '-p', publicFile, '-s', secretFile]);
  return {
    configuredKey: (await readFile(publicFile)).toString('base64'),
    async sign(file, trustedComment = 'timestamp:1 file:brelvane') {
      const signatureFile = `${file}.minisig`;
      await tool('minisign', ['-S', '-s', secretFile, '-m', file, '-x', signatureFile, '-t', trustedComment]);
      return readFile(signatureFile, 'utf8');
    },
  };
}

export const manifestPath = '/brv/downloads/latest.json';
export const releasePath = '/brv/downloads/brelvane-linux-x86_64';
// Redirects to the release over plain HTTP.
export const redirectPath = '/brv/downloads/redirect-to-http';

// Serves the manifest and the release that the test sets, and a redirect of the release to
// plain HTTP; with stall set, the manifest request is accepted and never answered.
export async function startUpdateServer({ key, cert }) {
  const state = { manifest: '{}', release: Buffer.alloc(0), stall: false, requests: [] };
  const server = https.createServer({ key, cert }, (request, response) => {
    state.requests.push(request.url);
    if (request.url === manifestPath) {
      if (state.stall) return;
      response.writeHead(200, { 'content-type': 'application/json' }).end(state.manifest);
    } else if (request.url === redirectPath) {
      response.writeHead(302, { location: `http://127.0.0.1:${server.address().port}${releasePath}` }).end();
    } else if (request.url === releasePath) {
      response.writeHead(200, { 'content-type': 'application/octet-stream' }).end(state.release);
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const origin = `https://127.0.0.1:${server.address().port}`;
  return {
    state,
    origin,
    endpoint: `${origin}${manifestPath}`,
    releaseUrl: `${origin}${releasePath}`,
    redirectUrl: `${origin}${redirectPath}`,
    close: () => {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
