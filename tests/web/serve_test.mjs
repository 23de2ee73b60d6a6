// The page's server on a small folder made here: node --test serve_test.mjs

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';

import { serve } from '../../src/host/web/serve.mjs';

const page = '<!doctype html><title>Dravel</title>'.repeat(20);
const wasm = Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
let folder;
let server;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'dravel-serve-test-'));
  const put = (name, bytes, secondsAgo = 10) => {
    writeFileSync(join(folder, name), bytes);
    const when = Date.now() / 1000 - secondsAgo;
    utimesSync(join(folder, name), when, when);
  };
  put('index.html', page);
  put('index.html.gz', gzipSync(page));
  put('index.html.br', brotliCompressSync(page));
  put('dravel.wasm', wasm);
  put('manifest.webmanifest', '{}');
  // A copy older than its file: the file was changed after the build compressed it.
  put('changed.js', 'new();', 5);
  put('changed.js.gz', gzipSync('old();'), 10);
  writeFileSync(join(folder, '..', 'dravel-serve-test-outside.txt'), 'outside');
  server = await serve(folder, 0);
});

after(() => {
  server.close();
  rmSync(folder, { recursive: true, force: true });
  rmSync(join(folder, '..', 'dravel-serve-test-outside.txt'), { force: true });
});

// The raw answer, undecoded: { status, headers, body }.
function ask(path, { method = 'GET', headers = {} } = {}) {
  return new Promise((done, fail) => {
    const asked = request({ host: '127.0.0.1', port: server.address().port, path, method, headers }, (answer) => {
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', () => done({ status: answer.statusCode, headers: answer.headers, body: Buffer.concat(chunks) }));
    });
    asked.on('error', fail);
    asked.end();
  });
}

test('each encoding the browser takes gets its copy, best first, with its Content-Encoding', async () => {
  const cases = [
    ['gzip, deflate, br', 'br', brotliDecompressSync],
    ['gzip', 'gzip', gunzipSync],
    ['br;q=0, gzip;q=0.5', 'gzip', gunzipSync],
    ['', undefined, (body) => body],
    ['identity', undefined, (body) => body],
  ];
  for (const [accept, encoding, decode] of cases) {
    const answer = await ask('/', { headers: { 'Accept-Encoding': accept } });
    assert.equal(answer.status, 200, accept);
    assert.equal(answer.headers['content-encoding'], encoding, accept);
    assert.equal(answer.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(answer.headers.vary, 'Accept-Encoding');
    assert.equal(Number(answer.headers['content-length']), answer.body.length);
    assert.equal(decode(answer.body).toString(), page, accept);
  }
});

test('a compressed copy older than its file is left alone', async () => {
  const answer = await ask('/changed.js', { headers: { 'Accept-Encoding': 'gzip' } });
  assert.equal(answer.headers['content-encoding'], undefined);
  assert.equal(answer.body.toString(), 'new();');
});

test('HEAD gets the headers of GET and no body', async () => {
  const get = await ask('/dravel.wasm');
  const head = await ask('/dravel.wasm', { method: 'HEAD' });
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
  for (const name of ['content-type', 'content-length', 'etag', 'last-modified', 'cache-control']) {
    assert.equal(head.headers[name], get.headers[name], name);
  }
  assert.equal(get.headers['content-type'], 'application/wasm');
  assert.deepEqual(get.body, wasm);
});

test('the browser keeps files but asks again, and an unchanged one gets 304', async () => {
  const first = await ask('/manifest.webmanifest');
  assert.equal(first.headers['cache-control'], 'no-cache');
  assert.equal(first.headers['content-type'], 'application/manifest+json');
  const again = await ask('/manifest.webmanifest', { headers: { 'If-None-Match': first.headers.etag } });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  const other = await ask('/manifest.webmanifest', { headers: { 'If-None-Match': '"something else"' } });
  assert.equal(other.status, 200);
  // Each encoding is a file of its own, with a tag of its own.
  const compressed = await ask('/', { headers: { 'Accept-Encoding': 'br' } });
  const plain = await ask('/');
  assert.notEqual(compressed.headers.etag, plain.headers.etag);
});

test('nothing but the folder\'s files, and nothing but GET and HEAD', async () => {
  for (const path of ['/missing.js', '/../dravel-serve-test-outside.txt', '/%2e%2e/dravel-serve-test-outside.txt', '/%E0%A4%A']) {
    assert.equal((await ask(path)).status, 404, path);
  }
  const post = await ask('/', { method: 'POST' });
  assert.equal(post.status, 405);
  assert.equal(post.headers.allow, 'GET, HEAD');
});
