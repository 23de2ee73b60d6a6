// The page's server on a small folder made here: node --test serve_test.mjs

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { request } from 'node:http';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Worker } from 'node:worker_threads';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';

import { serve } from '../../src/host/web/serve.mjs';

const page = '<!doctype html><title>Dravel</title>'.repeat(20);
const wasm = Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
let folder;
let outside; // a folder beside the page's, which nothing may reach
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
  // The same within one second: the copy made, then the file changed.
  put('edited.js', 'new();', 0.3);
  put('edited.js.gz', gzipSync('old();'), 0.6);
  writeFileSync(join(folder, '..', 'dravel-serve-test-outside.txt'), 'outside');
  // Ways out of the folder, and entries in it that are no regular file.
  outside = mkdtempSync(join(tmpdir(), 'dravel-serve-test-outside-'));
  writeFileSync(join(outside, 'secret.txt'), 'secret');
  symlinkSync(join(outside, 'secret.txt'), join(folder, 'linked-out.txt'));
  symlinkSync(outside, join(folder, 'linked-out'));
  symlinkSync('..', join(folder, 'parent'));
  symlinkSync('index.html', join(folder, 'linked-in.html'));
  mkdirSync(join(folder, 'folder'));
  execFileSync('mkfifo', [join(folder, 'fifo.js')]);
  server = await serve(folder, 0);
});

after(() => {
  server.close();
  rmSync(folder, { recursive: true, force: true });
  rmSync(outside, { recursive: true, force: true });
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
  for (const path of ['/changed.js', '/edited.js']) {
    const answer = await ask(path, { headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(answer.headers['content-encoding'], undefined, path);
    assert.equal(answer.body.toString(), 'new();', path);
  }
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

test('nothing but the folder\'s regular files, and nothing but GET and HEAD', async () => {
  const refused = ['/missing.js', '/../dravel-serve-test-outside.txt', '/%2e%2e/dravel-serve-test-outside.txt', '/%E0%A4%A',
    '/linked-out.txt', '/linked-out/secret.txt', '/linked-out/', '/parent/dravel-serve-test-outside.txt', '/folder',
    '/folder/', '/fifo.js'];
  for (const path of refused) {
    for (const method of ['GET', 'HEAD']) assert.equal((await ask(path, { method })).status, 404, `${method} ${path}`);
  }
  // A link that stays inside the folder is the file it names.
  assert.equal((await ask('/linked-in.html')).body.toString(), page);
  const post = await ask('/', { method: 'POST' });
  assert.equal(post.status, 405);
  assert.equal(post.headers.allow, 'GET, HEAD');
});

test('a file rewritten while it is served is sent whole, with its own length and tag', async () => {
  // Another thread rewrites the file over and over, in place and by a rename, with
  // two contents of different lengths, while the file is asked for. Every reply is
  // one state the file was in: either content, or empty between the truncation and
  // the write of an in-place rewrite.
  const file = join(folder, 'rebuilt.js');
  const versions = ['a'.repeat(3000), 'b'.repeat(645)];
  const states = [...versions, ''];
  writeFileSync(file, versions[0]);
  const rewriter = new Worker(`
    const { workerData: { file, versions }, parentPort } = require('node:worker_threads');
    const { renameSync, writeFileSync } = require('node:fs');
    let stop = false;
    parentPort.on('message', () => (stop = true));
    (function rewrite(turn) {
      if (stop) return parentPort.postMessage('stopped');
      if (turn % 2) {
        writeFileSync(file + '.new', versions[turn % 2]);
        renameSync(file + '.new', file);
      } else {
        writeFileSync(file, versions[turn % 2]);
      }
      setImmediate(rewrite, turn + 1);
    })(1);`, { eval: true, workerData: { file, versions } });
  const bodyOfTag = new Map();
  try {
    for (let i = 0; i < 600; i++) {
      const answer = await ask('/rebuilt.js');
      if (answer.status === 503) continue; // changed at every try: said so, and nothing sent
      assert.equal(answer.status, 200);
      const body = answer.body.toString();
      assert.ok(states.includes(body), `reply ${i}: ${body.length} bytes, not a state of the file`);
      assert.equal(Number(answer.headers['content-length']), answer.body.length, `reply ${i}`);
      const tag = answer.headers.etag;
      assert.equal(bodyOfTag.get(tag) ?? body, body, `reply ${i}: the tag ${tag} names two bodies`);
      bodyOfTag.set(tag, body);
    }
  } finally {
    const stopped = new Promise((done) => rewriter.once('message', done));
    rewriter.postMessage('stop');
    await stopped;
    await rewriter.terminate();
  }
});

// The compressors' own outputs: gzip gives its copy the file's time, brotli only to
// the second, and both copies are fresh.
const brotli = spawnSync('brotli', ['--version']).status === 0;
test("Debian's brotli -k and gzip -k copies of a file are fresh", { skip: !brotli && 'brotli is not installed' }, async () => {
  const text = 'export const made = true;\n'.repeat(200);
  const file = join(folder, 'compressed.mjs');
  writeFileSync(file, text);
  const when = Math.floor(Date.now() / 1000) - 60 + 0.75; // within a second, as a build writes it
  utimesSync(file, when, when);
  execFileSync('brotli', ['-q', '11', '-k', '-f', file]);
  execFileSync('gzip', ['-9', '-n', '-k', '-f', file]);
  for (const [accept, encoding, decode] of [['br', 'br', brotliDecompressSync], ['gzip', 'gzip', gunzipSync]]) {
    const answer = await ask('/compressed.mjs', { headers: { 'Accept-Encoding': accept } });
    assert.equal(answer.headers['content-encoding'], encoding, accept);
    assert.equal(decode(answer.body).toString(), text, accept);
    assert.deepEqual(answer.body, readFileSync(file + (encoding === 'br' ? '.br' : '.gz')), accept);
  }
});
