// The page's speed against the native program's, side by side on this machine, by
// turns (a run of each a round): the whole show with the keys 36, unpaced, as
// `dravel --headless` with its sound rendered (--wav, the same work as the page's
// "As fast as it goes", which keeps the run's sound) and without, and in headless
// Chromium and Firefox; and in each browser how long a link to frame 11000 takes
// from the page's load to the frame held, and a seek there from the inspector's
// "Go to frame" (from frame 10000, held, the inspector open) to the frame shown. With a second page
// folder (another build of the page), its figures come by turns too.
//   node page_speed.mjs DRAVEL DATA_DIR PAGE_DIR [ROUNDS [BASELINE_PAGE_DIR]]
// Prints each round's figures, then the medians and the page's shares of the
// native runs.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { serve } from '../../src/host/web/serve.mjs';

const [dravel, dataDirectory, pageDirectory, rounds = '5', baselineDirectory] = process.argv.slice(2);
const showSeconds = 11590 / 70.086; // the run's length with the keys 36
const seekFrame = 11000;
const longestWait = 120_000;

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

// The time (ms, by the page's clock) at which the status line first matches.
const statusTime = (page, pattern) => page.waitForFunction((source) => new RegExp(source).test(
  document.getElementById('show-status').textContent) && performance.now(),
{ polling: 'mutation', timeout: longestWait }, pattern.source).then((handle) => handle.jsonValue());

// The page says how long its unpaced run took, from the first key to the end.
async function pageTimesRealTime(browser, origin) {
  const page = await browser.newPage();
  await page.goto(`${origin}/?unpaced`);
  await page.waitForFunction(() => !document.getElementById('show-status').textContent.startsWith('Loading'));
  await page.focus('#screen');
  await page.keyboard.type('36');
  await statusTime(page, /^The show ended/);
  const status = await page.$eval('#show-status', (element) => element.textContent);
  await page.close();
  const times = /: (\d+) times real time/.exec(status);
  if (!times) throw new Error(`the page did not say how fast it ran: ${status}`);
  return Number(times[1]);
}

// A link to frame 11000: ms from the page's load to the frame held.
async function linkMs(browser, origin) {
  const page = await browser.newPage();
  await page.goto(`${origin}/#keys=36&frame=${seekFrame}`);
  const ms = await statusTime(page, new RegExp(`^Held at frame ${seekFrame}:`));
  await page.close();
  return ms;
}

// From frame 10000, held, a seek to frame 11000 by the inspector's "Go to frame":
// ms to the frame shown.
async function seekMs(browser, origin) {
  const page = await browser.newPage();
  await page.goto(`${origin}/#keys=36&frame=10000`);
  await statusTime(page, /^Held at frame 10000:/);
  await page.$eval('#inspector-button', (button) => button.click());
  await page.waitForFunction(() => !document.getElementById('inspector').hidden);
  await page.type('.go-to input', String(seekFrame));
  const ms = await page.evaluate((frame) => new Promise((resolve) => {
    const status = document.getElementById('show-status');
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (!status.textContent.startsWith(`Paused at frame ${frame}:`)) return;
      observer.disconnect();
      resolve(performance.now() - start);
    });
    observer.observe(status, { childList: true, characterData: true, subtree: true });
    document.querySelector('.go-to button').click();
  }), seekFrame);
  await page.close();
  return ms;
}

const work = mkdtempSync(join(tmpdir(), 'dravel-page-speed-'));
const servers = [await serve(pageDirectory, 0), ...(baselineDirectory ? [await serve(baselineDirectory, 0)] : [])];
const origins = servers.map((server) => `http://127.0.0.1:${server.address().port}`);
const pages = baselineDirectory ? ['page', 'baseline page'] : ['page'];
const browsers = {
  chromium: await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: false, // given below as the flag itself
    userDataDir: join(work, 'chromium'),
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  }),
  firefox: await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true, userDataDir: join(work, 'firefox'),
  }),
};
try {
  const figures = {}; // by name, a value a round
  const add = (name, value) => (figures[name] ??= []).push(value);
  for (let round = 1; round <= Number(rounds); round++) {
    add('native', nativeTimesRealTime());
    add('native with its sound', nativeTimesRealTime(join(work, 'show.wav')));
    for (const [browserName, browser] of Object.entries(browsers)) {
      for (const [i, origin] of origins.entries()) {
        const name = `${pages[i]} in ${browserName}`;
        add(name, await pageTimesRealTime(browser, origin));
        add(`${name}: link to frame ${seekFrame}, ms from load`, await linkMs(browser, origin));
        add(`${name}: seek to frame ${seekFrame}, ms`, await seekMs(browser, origin));
      }
    }
    console.log(`round ${round}: ${Object.entries(figures).map(([name, values]) => `${name} ${Math.round(values.at(-1))}`)
      .join(', ')}`);
  }
  const medians = Object.fromEntries(Object.entries(figures).map(([name, values]) => [name, median(values)]));
  const share = (of, to) => `${(100 * medians[of] / medians[to]).toFixed(0)} %`;
  console.log(`medians of ${rounds} rounds: native ${Math.round(medians.native)}x real time, with its sound ` +
    `${Math.round(medians['native with its sound'])}x`);
  for (const browserName of Object.keys(browsers)) {
    for (const name of pages.map((page) => `${page} in ${browserName}`)) {
      console.log(`${name}: ${Math.round(medians[name])}x, ${share(name, 'native with its sound')} of the native run ` +
        `with its sound, ${share(name, 'native')} of the one without; a link to frame ${seekFrame} ` +
        `${Math.round(medians[`${name}: link to frame ${seekFrame}, ms from load`])} ms from load, a seek there ` +
        `${Math.round(medians[`${name}: seek to frame ${seekFrame}, ms`])} ms`);
    }
  }
} finally {
  for (const browser of Object.values(browsers)) await browser.close();
  for (const server of servers) server.close();
  rmSync(work, { recursive: true, force: true });
}
