// The page's speed against the native program's, side by side on this machine: the
// whole show with the keys 36, unpaced, in headless Chromium (the page's "As fast
// as it goes", which keeps the run's sound) and as `dravel --headless`, without and
// with its sound rendered (--wav), by turns, a run of each a round.
//   node page_speed.mjs DRAVEL DATA_DIR PAGE_DIR [ROUNDS]
// Prints each round's times real time, the medians and the page's share of each.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { serve } from '../../src/host/web/serve.mjs';

const [dravel, dataDirectory, pageDirectory, rounds = '5'] = process.argv.slice(2);
const showSeconds = 11590 / 70.086;  // the run's length with the keys 36

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function nativeTimesRealTime(wav) {
  const start = process.hrtime.bigint();
  execFileSync(dravel, ['--headless', '--keys', '36', '--data', dataDirectory, ...(wav ? ['--wav', wav] : [])],
    { stdio: 'ignore' });
  return showSeconds / (Number(process.hrtime.bigint() - start) / 1e9);
}

// The page says how long its unpaced run took, from the first key to the end.
async function pageTimesRealTime(browser, origin) {
  const page = await browser.newPage();
  await page.goto(`${origin}/?unpaced`);
  await page.waitForFunction(() => !document.getElementById('show-status').textContent.startsWith('Loading'));
  await page.focus('#screen');
  await page.keyboard.type('36');
  await page.waitForFunction(() => document.getElementById('show-status').textContent.startsWith('The show ended'),
    { timeout: 120_000 });
  const status = await page.$eval('#show-status', (element) => element.textContent);
  await page.close();
  const times = /: (\d+) times real time/.exec(status);
  if (!times) throw new Error(`the page did not say how fast it ran: ${status}`);
  return Number(times[1]);
}

const work = mkdtempSync(join(tmpdir(), 'dravel-page-speed-'));
const server = await serve(pageDirectory, 0);
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: false, // given below as the flag itself
  userDataDir: join(work, 'profile'),
  args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
try {
  const origin = `http://127.0.0.1:${server.address().port}`;
  const native = [], nativeWithSound = [], page = [];
  for (let round = 1; round <= Number(rounds); round++) {
    native.push(nativeTimesRealTime());
    nativeWithSound.push(nativeTimesRealTime(join(work, 'show.wav')));
    page.push(await pageTimesRealTime(browser, origin));
    console.log(`round ${round}: native ${Math.round(native.at(-1))}x, with its sound ` +
      `${Math.round(nativeWithSound.at(-1))}x, page ${page.at(-1)}x`);
  }
  const share = (of) => `${(100 * median(page) / median(of)).toFixed(0)} %`;
  console.log(`median: native ${Math.round(median(native))}x real time, with its sound ` +
    `${Math.round(median(nativeWithSound))}x, page ${Math.round(median(page))}x: the page at ${share(native)} of ` +
    `the native program's speed (${share(nativeWithSound)} of the native run that renders its sound too)`);
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
