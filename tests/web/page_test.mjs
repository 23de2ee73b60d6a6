// The page in the system's headless Chromium against the native build:
//   node page_test.mjs DRAVEL DATA_DIR PAGE_DIR
// One line a check ("ok - ..." or "not ok - ..."), then the speeds measured
// (reported, not judged). Exit status 1 when a check failed.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { serve } from '../../src/host/web/serve.mjs';
import { pngPixels } from './png_pixels.mjs';

const [dravel, dataDirectory, pageDirectory] = process.argv.slice(2);
const dravelPlay = join(dravel, '..', 'dravel-play');
const snapFrame = 2400;
const restoredScreen = 'C:\\DRAVEL>dravel\n' + '\n'.repeat(24);
const longestWait = 120_000;

let failures = 0;
function check(name, passed, detail = '') {
  console.log(`${passed ? 'ok' : 'not ok'} - ${name}${passed || !detail ? '' : `: ${detail}`}`);
  if (!passed) failures++;
}

// The samples of a 16-bit mono WAV file.
function wavSamples(bytes) {
  for (let at = 12; at + 8 <= bytes.length; ) {
    const size = bytes.readUInt32LE(at + 4);
    if (bytes.toString('latin1', at, at + 4) === 'data') {
      const data = bytes.subarray(at + 8, at + 8 + size);
      return new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));
    }
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk in the WAV file');
}

function firstDifference(a, b) {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; i++) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : length;
}

// The CPU time (s) of a process and all its descendants, from /proc.
function cpuSeconds(root) {
  const parents = new Map();
  const times = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      times.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString());
  let total = 0;
  for (const [pid, ticks] of times) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === root) {
        total += ticks;
        break;
      }
    }
  }
  return total / ticksPerSecond;
}

// The share of a sampling profile's time spent in the page's own code: all but the
// idle main thread, the browser's own work on it and the garbage collector.
function ownShare(profile) {
  const notOwn = new Set(['(idle)', '(program)', '(garbage collector)']);
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  let own = 0;
  let total = 0;
  profile.samples.forEach((id, i) => {
    const delta = profile.timeDeltas[i] ?? 0;
    total += delta;
    if (!notOwn.has(nodes.get(id).callFrame.functionName)) own += delta;
  });
  return total > 0 ? own / total : 0;
}

const work = mkdtempSync(join(tmpdir(), 'dravel-web-test-'));
const server = await serve(pageDirectory, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: false, // given below as the flag itself
  userDataDir: join(work, 'profile'),
  args: [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=no-user-gesture-required',
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
  ],
});

// A page with its console watched: every error is a failure.
async function openPage(query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('requestfailed', (request) => errors.push(`${request.url()}: ${request.failure()?.errorText}`));
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => !document.getElementById('show-status').textContent.startsWith('Loading'));
  return { page, errors };
}

const statusStartsWith = (page, text) =>
  page.waitForFunction((t) => document.getElementById('show-status').textContent.startsWith(t), { timeout: longestWait }, text);
const statusText = (page) => page.$eval('#show-status', (e) => e.textContent);

try {
  // The native run to compare with: the same keys, Esc at the same frame.
  const snapFile = join(work, 'native.png');
  const wavFile = join(work, 'native.wav');
  execFileSync(dravel, ['--headless', '--keys', '36', '--data', dataDirectory, '--esc-at', String(snapFrame),
    '--snap', `${snapFrame}:${snapFile}`, '--wav', wavFile], { stdio: 'pipe' });

  {
    const { page, errors } = await openPage(`?unpaced&hold=${snapFrame}`);
    await page.focus('#screen');
    await page.keyboard.type('36');
    await statusStartsWith(page, `Held at frame ${snapFrame}`);
    const canvas = await page.$eval('#picture', (c) => {
      const bytes = c.getContext('2d').getImageData(0, 0, 320, 400).data;
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return { hidden: c.hidden, pixels: btoa(text) };
    });
    const native = pngPixels(readFileSync(snapFile));
    const shown = Buffer.from(canvas.pixels, 'base64');
    check(`frame ${snapFrame} is on the page`, !canvas.hidden);
    const pixelDifference = firstDifference(shown, native.rgba);
    check(`frame ${snapFrame}'s pixels equal the native snapshot's`, native.width === 320 && native.height === 400 &&
      pixelDifference === -1, `first difference at byte ${pixelDifference}`);

    await page.keyboard.down('Escape');
    await statusStartsWith(page, 'The show ended');
    await page.keyboard.up('Escape');
    check('Esc ends the show with status 0', (await statusText(page)).startsWith('The show ended with status 0.'),
      await statusText(page));
    const screen = await page.evaluate(() => ({
      text: document.getElementById('text-screen-text').textContent,
      textShown: !document.getElementById('text-screen').hidden,
      pictureHidden: document.getElementById('picture').hidden,
    }));
    check('the text screen comes back as it was', screen.text === restoredScreen && screen.textShown &&
      screen.pictureHidden, JSON.stringify(screen.text));
    check('the page offers to run it again', await page.$eval('#run-again', (b) => !b.hidden));

    const wav = await page.$eval('#show-sound', async (link) => {
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    });
    const pageSound = wavSamples(Buffer.from(wav, 'base64'));
    const nativeSound = wavSamples(readFileSync(wavFile));
    const soundDifference = firstDifference(pageSound, nativeSound);
    check(`the sound's ${nativeSound.length} samples equal the native run's`, soundDifference === -1,
      `${pageSound.length} samples, first difference at ${soundDifference}`);
    check('the console shows no error (held run)', errors.length === 0, errors.join('; '));
    await page.close();
  }

  {
    const { page, errors } = await openPage('?unpaced');
    await page.focus('#screen');
    await page.keyboard.type('36');
    await statusStartsWith(page, 'The show ended');
    const status = await statusText(page);
    check('the whole show runs unpaced to its end', status.startsWith('The show ended with status 0.'), status);
    check('the console shows no error (unpaced run)', errors.length === 0, errors.join('; '));
    console.log(`speed unpaced: ${status.replace(/^.*?ended with status 0\. */, '')}`);
    await page.close();
  }

  {
    // The module player: the show's own module on the LPT1 DAC at 10 kHz, then a
    // file that is no module.
    const { page, errors } = await openPage('');
    const module = join(dataDirectory, 'Dravel.005');
    const nativeSong = join(work, 'song.wav');
    const info = execFileSync(dravelPlay, ['--device', 'lpt1', '--rate', '10', '--info', '-o', nativeSong, module]);
    const input = await page.$('#module-file');
    await input.uploadFile(module);
    await page.select('#device', '0');
    await page.select('#rate', '10');
    await page.click('#play');
    await page.waitForFunction(() => /^(Playing|No Sound|.*damaged)/.test(document.getElementById('player-status').textContent),
      { timeout: longestWait });
    check('the player shows what the loader made of the module',
      (await page.$eval('#module-info', (e) => e.textContent)) === info.toString());
    const song = await page.$eval('#song-wav', async (link) => {
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    });
    const songDifference = firstDifference(wavSamples(Buffer.from(song, 'base64')), wavSamples(readFileSync(nativeSong)));
    check("the player's WAV equals dravel-play's", songDifference === -1, `first difference at ${songDifference}`);

    const junk = join(work, 'junk.mod');
    writeFileSync(junk, 'not a module');
    await input.uploadFile(junk);
    await page.click('#play');
    await page.waitForFunction(() => document.getElementById('player-status').classList.contains('error'));
    const rejected = await page.$eval('#player-status', (e) => e.textContent);
    check("a file the loader rejects gets the loader's error", rejected === 'junk.mod is damaged or not a module this player can take',
      rejected);
    check('the console shows no error (player)', errors.length === 0, errors.join('; '));
    await page.close();
  }

  {
    const { page, errors } = await openPage('');
    await page.click('#screen');
    await page.keyboard.type('36');
    await page.waitForFunction(() => !document.getElementById('picture').hidden, { timeout: longestWait });
    const pageTime = () => page.evaluate(() => performance.now());
    await new Promise((done) => setTimeout(done, 2000));
    const pid = browser.process().pid;
    const profiler = await page.createCDPSession();
    await profiler.send('Profiler.enable');
    await profiler.send('Profiler.start');
    const cpuBefore = cpuSeconds(pid);
    const timeBefore = await pageTime();
    const seconds = 10;
    await new Promise((done) => setTimeout(done, seconds * 1000));
    const cpu = cpuSeconds(pid) - cpuBefore;
    const elapsed = ((await pageTime()) - timeBefore) / 1000;
    const { profile } = await profiler.send('Profiler.stop');
    const pageShare = ownShare(profile);
    const sound = await statusText(page);
    check('the paced show plays', !sound.startsWith('No sound') && !sound.startsWith('The virtual PC stopped'), sound);

    // Another tab in front hides this one: the show stops where it is and goes on
    // when it comes back.
    const pausedFrame = async () => {
      const other = await browser.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.hidden);
      const first = await statusText(page);
      await new Promise((done) => setTimeout(done, 1000));
      const later = await statusText(page);
      await other.close();
      await page.bringToFront();
      await page.waitForFunction(() => !document.hidden);
      const frame = Number(/^Paused at frame (\d+) /.exec(first)?.[1]);
      return first === later ? frame : NaN;
    };
    const firstPause = await pausedFrame();
    await new Promise((done) => setTimeout(done, 1000));
    const secondPause = await pausedFrame();
    check('a hidden tab pauses the show, which goes on when it is back',
      firstPause > 0 && secondPause > firstPause, `paused at ${firstPause}, then at ${secondPause}`);
    check('the console shows no error (paced run)', errors.length === 0, errors.join('; '));
    console.log(`cpu paced over ${elapsed.toFixed(1)} s: the page's script and WebAssembly ` +
      `${(100 * pageShare).toFixed(1)} % of one core (Chrome's sampling profiler), all of Chromium's processes ` +
      `${((100 * cpu) / elapsed).toFixed(1)} % (user and system time from /proc)`);
    await page.close();
  }
} catch (error) {
  check('the page test ran through', false, error.stack ?? String(error));
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
process.exit(failures === 0 ? 0 : 1);
