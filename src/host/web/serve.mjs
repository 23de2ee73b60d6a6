// Serves the page's directory on 127.0.0.1 only: node serve.mjs DIR [PORT] (PORT 0
// picks a free one). Files below DIR and nothing else, to GET and HEAD: each with
// its type, length and validators (browsers ask again at every visit, and a file
// unchanged since is answered with 304 and no body), and sent as the compressed
// copy the build put beside it (FILE.br, FILE.gz) when the browser takes that
// encoding and the copy is not older than the file.

import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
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

// The file to send for `path` and how: the compressed copy the browser takes (one
// older than the file is stale and left alone), or the file itself; null when
// there is no such file.
async function representation(path, acceptEncoding) {
  const original = await stat(path).catch(() => null);
  if (!original?.isFile()) return null;
  const takes = accepted(acceptEncoding);
  for (const encoding of encodings) {
    if (!takes.has(encoding.name)) continue;
    const copy = await stat(path + encoding.suffix).catch(() => null);
    if (copy?.isFile() && copy.mtimeMs >= original.mtimeMs) {
      return { file: path + encoding.suffix, encoding: encoding.name, info: copy };
    }
  }
  return { file: path, encoding: null, info: original };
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

// Resolves with the server once it listens; server.address().port is its port.
export function serve(directory, port) {
  const root = resolve(directory);
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = fileFor(root, request.url);
    const sent = file && (await representation(file, request.headers['accept-encoding']));
    const body = sent && request.method === 'GET' ? await readFile(sent.file).catch(() => null) : null;
    if (!sent || (request.method === 'GET' && !body)) {
      response.writeHead(404).end();
      return;
    }
    const tag = `"${sent.info.size.toString(16)}-${Math.floor(sent.info.mtimeMs).toString(16)}${sent.encoding ? '-' + sent.encoding : ''}"`;
    const headers = {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache', // kept, but asked again each time: the names stay when the page changes
      ETag: tag,
      'Last-Modified': sent.info.mtime.toUTCString(),
      Vary: 'Accept-Encoding',
      ...(sent.encoding && { 'Content-Encoding': sent.encoding }),
    };
    if (request.headers['if-none-match']?.split(/\s*,\s*/).includes(tag)) {
      response.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = sent.info.size;
    response.writeHead(200, headers);
    response.end(body ?? undefined);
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
