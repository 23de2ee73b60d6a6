// Serves the page's directory on 127.0.0.1 only: node serve.mjs DIR [PORT] (PORT 0
// picks a free one). Regular files whose real path lies below DIR and nothing else
// (a symbolic link out of it is not followed), to GET and HEAD: each with its type,
// length and validators (browsers ask again at every visit, and a file unchanged
// since is answered with 304 and no body), and sent as the compressed copy the
// build put beside it (FILE.br, FILE.gz) when the browser takes that encoding and
// the copy is fresh. A reply is all one opened file: its length, its tag and its
// bytes measured and read through the same descriptor.

import { createServer } from 'node:http';
import { constants } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { resolve, sep, extname } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The compressed copies, best first, by their encoding's name and suffix.
const encodings = [
  { name: 'br', suffix: '.br' },
  { name: 'gzip', suffix: '.gz' },
];

// How often a file that changes while it is read is read again before the reply
// gives up (503).
const readTries = 5;

// The encodings an Accept-Encoding header takes (those it names without q=0).
function accepted(header = '') {
  const names = new Set();
  for (const part of header.split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const refused = parameters.some((p) => /^\s*q\s*=\s*0(\.0*)?\s*$/.test(p));
    if (name && !refused) names.add(name);
  }
  return names;
}

// Whether a compressed copy is of its file as it is now. The compressors give the
// copy its file's time (gzip as it is, Debian's brotli cut to the whole second) and
// a copy made otherwise is later than its file, so a copy is fresh when it is not
// older than its file, or has its file's time cut to the second; a file changed
// after it was compressed is newer than its copy.
function fresh(copy, original) {
  const fileSecond = Math.floor(original.mtimeMs / 1000) * 1000;
  return copy.mtimeMs >= original.mtimeMs || copy.mtimeMs === fileSecond;
}

// The regular file at `path`, opened, with what it measures, { handle, info }; null
// when there is none or its real path lies outside `root`. It is opened without
// waiting (a FIFO would stall the open) and measured through its descriptor.
async function openInside(root, path) {
  const real = await realpath(path).catch(() => null);
  if (!real?.startsWith(root + sep)) return null;
  const handle = await open(real, constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK).catch(() => null);
  if (!handle) return null;
  const info = await handle.stat().catch(() => null);
  if (info?.isFile()) return { handle, info };
  await handle.close();
  return null;
}

// What to send for `path`: the compressed copy the browser takes (a stale one is
// left alone), or the file itself, opened: { handle, info, encoding }; null when
// there is no such file.
async function representation(root, path, acceptEncoding) {
  const original = await openInside(root, path);
  if (!original) return null;
  const takes = accepted(acceptEncoding);
  for (const encoding of encodings) {
    if (!takes.has(encoding.name)) continue;
    const copy = await openInside(root, path + encoding.suffix);
    if (copy && fresh(copy.info, original.info)) {
      await original.handle.close();
      return { ...copy, encoding: encoding.name };
    }
    await copy?.handle.close();
  }
  return { ...original, encoding: null };
}

// The bytes of an opened file as it measured; null when it changed while read.
async function readMeasured({ handle, info }) {
  const body = Buffer.alloc(info.size);
  for (let at = 0; at < body.length; ) {
    const { bytesRead } = await handle.read(body, at, body.length - at, at);
    if (bytesRead === 0) return null;
    at += bytesRead;
  }
  const after = await handle.stat();
  return after.size === info.size && after.mtimeMs === info.mtimeMs ? body : null;
}

// What to send for `path`, with its bytes for a GET: { info, encoding, body };
// null for no file, 'changing' for one that changed at every try.
async function reply(root, path, acceptEncoding, withBody) {
  for (let tries = 0; tries < readTries; tries++) {
    const sent = await representation(root, path, acceptEncoding);
    if (!sent) return null;
    try {
      const body = withBody ? await readMeasured(sent) : null;
      if (!withBody || body) return { info: sent.info, encoding: sent.encoding, body };
    } finally {
      await sent.handle.close();
    }
  }
  return 'changing';
}

// The file under `root` that `url` names, or null.
function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch {
    return null;
  }
  const file = resolve(root, '.' + (path.endsWith('/') ? path + 'index.html' : path));
  return file.startsWith(root + sep) ? file : null;
}

// The reply to one request.
async function answer(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const file = fileFor(root, request.url);
  const sent = file && (await reply(root, file, request.headers['accept-encoding'], request.method === 'GET'));
  if (!sent || sent === 'changing') {
    response.writeHead(sent ? 503 : 404, sent ? { 'Retry-After': '1' } : {}).end();
    return;
  }
  const { info, encoding } = sent;
  const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
  const headers = {
    'Content-Type': types[extname(file)] ?? 'application/octet-stream',
    'Cache-Control': 'no-cache', // kept, but asked again each time: the names stay when the page changes
    ETag: tag,
    'Last-Modified': info.mtime.toUTCString(),
    Vary: 'Accept-Encoding',
    ...(encoding && { 'Content-Encoding': encoding }),
  };
  for (const [name, value] of Object.entries(headers)) response.setHeader(name, value);
  if (request.headers['if-none-match']?.split(/\s*,\s*/).includes(tag)) {
    response.writeHead(304).end();
    return;
  }
  response.setHeader('Content-Length', info.size);
  response.writeHead(200);
  response.end(sent.body ?? undefined);
}

// Resolves with the server once it listens; server.address().port is its port.
export async function serve(directory, port) {
  const root = await realpath(resolve(directory));
  const server = createServer((request, response) => {
    answer(root, request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    });
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [directory, port = '8080'] = process.argv.slice(2);
  const server = await serve(directory, Number(port));
  console.log(`Serving ${directory} on http://127.0.0.1:${server.address().port}/ (Ctrl-C ends it)`);
}
