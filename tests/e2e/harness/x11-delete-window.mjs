// Asks a window to close the way a window manager does when the user clicks its close
// button (a WM_DELETE_WINDOW client message), and asks which window has the focus. Xvfb
// runs no window manager and x11-utils has no tool for either, so this speaks the few
// X11 requests it needs itself.
import { readFile } from 'node:fs/promises';
import { once } from 'node:events';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { withTimeout } from './bounded.mjs';

const answerTimeoutMs = 5_000;
const pad4 = (length) => (4 - (length % 4)) % 4;

function parseDisplay(display) {
  const match = /^:(\d+)(?:\.\d+)?$/.exec(display ?? '');
  if (!match) throw new Error(`DISPLAY ${display} is not a local display like :99`);
  return match[1];
}

// The MIT-MAGIC-COOKIE-1 entry for this display in the Xauthority file (none: no auth).
async function cookieFor(displayNumber) {
  const file = process.env.XAUTHORITY ?? path.join(os.homedir(), '.Xauthority');
  let data;
  try {
    data = await readFile(file);
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
  let offset = 0;
  const field = () => {
    const length = data.readUInt16BE(offset);
    const value = data.subarray(offset + 2, offset + 2 + length);
    offset += 2 + length;
    return value;
  };
  while (offset < data.length) {
    offset += 2; // address family
    field(); // address
    const number = field().toString();
    const name = field().toString();
    const cookie = field();
    if (number === displayNumber && name === 'MIT-MAGIC-COOKIE-1') return cookie;
  }
  return null;
}

// Reads the server's byte stream in exact amounts.
class Reader {
  #buffer = Buffer.alloc(0);
  #failure = null;
  #wake = () => {};

  constructor(socket) {
    socket.on('data', (chunk) => {
      this.#buffer = Buffer.concat([this.#buffer, chunk]);
      this.#wake();
    });
    socket.on('error', (error) => {
      this.#failure = error;
      this.#wake();
    });
  }

  async take(length) {
    while (this.#buffer.length < length) {
      if (this.#failure) throw new Error(`X connection failed: ${this.#failure.message}`, { cause: this.#failure });
      await withTimeout(new Promise((resolve) => (this.#wake = resolve)), answerTimeoutMs, 'X server answer');
    }
    const taken = this.#buffer.subarray(0, length);
    this.#buffer = this.#buffer.subarray(length);
    return taken;
  }
}

function setupRequest(cookie) {
  const name = Buffer.from(cookie ? 'MIT-MAGIC-COOKIE-1' : '');
  const data = cookie ?? Buffer.alloc(0);
  const head = Buffer.alloc(12);
  head.write('l', 0); // little-endian requests
  head.writeUInt16LE(11, 2);
  head.writeUInt16LE(0, 4);
  head.writeUInt16LE(name.length, 6);
  head.writeUInt16LE(data.length, 8);
  return Buffer.concat([head, name, Buffer.alloc(pad4(name.length)), data, Buffer.alloc(pad4(data.length))]);
}

function internAtomRequest(name) {
  const text = Buffer.from(name);
  const head = Buffer.alloc(8);
  head.writeUInt8(16, 0); // InternAtom, only-if-exists false
  head.writeUInt16LE(2 + (text.length + pad4(text.length)) / 4, 2);
  head.writeUInt16LE(text.length, 4);
  return Buffer.concat([head, text, Buffer.alloc(pad4(text.length))]);
}

function deleteWindowRequest(window, protocolsAtom, deleteAtom) {
  const request = Buffer.alloc(44);
  request.writeUInt8(25, 0); // SendEvent, propagate false
  request.writeUInt16LE(11, 2);
  request.writeUInt32LE(window, 4);
  request.writeUInt32LE(0, 8); // event mask: the window's owner gets it
  request.writeUInt8(33, 12); // ClientMessage
  request.writeUInt8(32, 13); // format: 32-bit data
  request.writeUInt32LE(window, 16);
  request.writeUInt32LE(protocolsAtom, 20);
  request.writeUInt32LE(deleteAtom, 24);
  request.writeUInt32LE(0, 28); // CurrentTime
  return request;
}

// GetInputFocus has a reply: once it arrives, the server has handled the requests before it.
const roundTripRequest = () => Buffer.from([43, 0, 1, 0]);

async function readReply(reader, what) {
  const head = await reader.take(32);
  if (head[0] === 0) throw new Error(`X server refused ${what}: error code ${head[1]}`);
  await reader.take(head.readUInt32LE(4) * 4);
  return head;
}

// Opens a connection to the display, runs use(socket, reader) and closes it again.
async function withConnection(display, use) {
  const displayNumber = parseDisplay(display);
  const cookie = await cookieFor(displayNumber);
  const socket = net.createConnection(`/tmp/.X11-unix/X${displayNumber}`);
  try {
    await withTimeout(once(socket, 'connect'), answerTimeoutMs, 'X connection');
    const reader = new Reader(socket);
    socket.write(setupRequest(cookie));
    const setup = await reader.take(8);
    const rest = await reader.take(setup.readUInt16LE(6) * 4);
    if (setup[0] !== 1) throw new Error(`X server refused the connection: ${rest.subarray(0, setup[1]).toString()}`);
    return await use(socket, reader);
  } finally {
    socket.destroy();
  }
}

export function sendDeleteWindow(windowId, display = process.env.DISPLAY) {
  return withConnection(display, async (socket, reader) => {
    socket.write(internAtomRequest('WM_PROTOCOLS'));
    const protocolsAtom = (await readReply(reader, 'InternAtom WM_PROTOCOLS')).readUInt32LE(8);
    socket.write(internAtomRequest('WM_DELETE_WINDOW'));
    const deleteAtom = (await readReply(reader, 'InternAtom WM_DELETE_WINDOW')).readUInt32LE(8);
    socket.write(deleteWindowRequest(Number(windowId), protocolsAtom, deleteAtom));
    socket.write(roundTripRequest());
    await readReply(reader, 'SendEvent WM_DELETE_WINDOW');
  });
}

// The window that has the keyboard focus (GetInputFocus), as a number; 0 for none, 1 for
// the window under the pointer.
export function inputFocus(display = process.env.DISPLAY) {
  return withConnection(display, async (socket, reader) => {
    socket.write(roundTripRequest());
    return (await readReply(reader, 'GetInputFocus')).readUInt32LE(8);
  });
}
