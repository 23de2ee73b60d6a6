// Serves the page's directory on 127.0.0.1 only: node serve.mjs DIR [PORT]
// (PORT 0 picks a free one). Files below DIR and nothing else.

import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { resolve, sep, extname } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Resolves with the server once it listens; server.address().port is its port.
export function serve(directory, port) {
  const root = resolve(directory);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      path = null;
    }
    const file = path === null ? null : resolve(root, '.' + (path.endsWith('/') ? path + 'index.html' : path));
    if (request.method !== 'GET' || file === null || !file.startsWith(root + sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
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
