// The page in one of the system's headless browsers against the native build, as
// cases of node's test runner:
//   node page_test.mjs chromium|firefox DRAVEL DATA_DIR PAGE_DIR SCREENSHOT_DIR
// A case stops at its first failed check, which names it; the other cases still
// run. The speeds measured are printed as the cases' diagnostics (reported, not
// judged). The browser gets a sound device of the test's own: a PulseAudio server
// with a null sink. Screenshots of the page at the common screens' sizes go to
// SCREENSHOT_DIR.

import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test as nodeTest } from 'node:test';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';

import { serve } from '../../src/host/web/serve.mjs';
import { pngPixels } from './png_pixels.mjs';

const [browserName, dravel, dataDirectory, pageDirectory, screenshots] = process.argv.slice(2);
const chromium = browserName === 'chromium';
const dravelPlay = join(dravel, '..', 'dravel-play');
const module = join(dataDirectory, 'Dravel.005');
const snapFrame = 2400;
const linkFrame = 10000;
const beamFrame = 3000; // the scroller's
// A frame of each scene for the inspector's screenshots.
const sceneFrames = [['title', 1200], ['scroller', 3000], ['phone-list', linkFrame], ['credits', 11000]];
const restoredScreen = 'C:\\DRAVEL>dravel\n' + '\n'.repeat(24);
const longestWait = 120_000;
// A case that hangs fails by its name after this long (the slowest takes well under
// a minute, also on 2 cores), and the cases after it still run.
const caseTimeout = 5 * 60_000;
const test = (name, body) => nodeTest(name, { timeout: caseTimeout }, body);
const desktop = { width: 1280, height: 900 };
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// A task of the page's over 50 ms is what the page must not have while a module
// renders; the check fails only well above that, where no noise of a loaded
// machine reaches (a render on the page's thread took over a second).
const longTaskLimitMs = 50;
const longTaskFailureMs = 250;
// Lighthouse's layout shift at a page's load is bad from 0.1; the page's is 0, and
// one tenth of that bar is the most the check lets pass.
const shiftLimit = 0.01;
// A page whose sound has not started says so "within a second or two" of the first
// key.
const noSoundSaidMs = 2500;
// How long the text cursor blinks after the text screen last changed.
const blinkForMs = 5000;
// How long a browser goes on working after a page has loaded.
const loadAftermathMs = 10_000;

// A check of a case: its name, and on failure what was found instead.
function check(name, passed, detail = '') {
  assert.ok(passed, detail ? `${name}: ${detail}` : name);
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

// The CPU time (s) of a process and each of its descendants, from /proc, by process.
function cpuTimes(root) {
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
  const tree = new Map();
  for (const [pid, ticks] of times) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === root) {
        tree.set(pid, ticks / ticksPerSecond);
        break;
      }
    }
  }
  return tree;
}

// The CPU time (s) the process `root` and its descendants took since `before` (its
// cpuTimes then), counting the processes there now: the time of one that ended
// meanwhile is not told, and it must not count against the others.
function cpuSecondsSince(root, before) {
  let total = 0;
  for (const [pid, seconds] of cpuTimes(root)) total += seconds - (before.get(pid) ?? 0);
  return total;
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

// What the loader made of a module, from `dravel-play --info --json`, as the page's
// two tables should show it.
function moduleFacts(info) {
  const song = [['Name', info.name], ['Orders', String(info.song_length)], ['Patterns', String(info.pattern_count)],
    ['Restart at order', String(info.restart_position)]];
  const samples = info.samples.filter((sample) => sample.length > 0).map((sample) => [String(sample.number), sample.name,
    String(sample.length), sample.loop_start === sample.loop_end ? 'none' : `${sample.loop_start}–${sample.loop_end}`,
    String(sample.volume)]);
  return { song, samples };
}

let work;
let server;
let origin;
let browser;
let soundServer;
// The native runs to compare with, made once: the snapshot of frame 2400 and the
// sound of a run with Esc in the frame after it (a key typed while the page shows
// frame N reaches the PC at the next retrace, as the window's keys do, so in the
// scroller, which reads the port after each retrace, it ends the show where
// --esc-at N+1 does), and the sound of the whole show.
const native = {};

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'dravel-web-test-'));
  mkdirSync(screenshots, { recursive: true });
  server = await serve(pageDirectory, 0);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launchBrowser(await startSoundServer(join(work, 'pulse')), join(work, 'profile'));
  native.snapFile = join(work, 'native.png');
  native.wavFile = join(work, 'native.wav');
  const wholeWavFile = join(work, 'whole.wav');
  execFileSync(dravel, ['--headless', '--keys', '36', '--data', dataDirectory, '--esc-at', String(snapFrame + 1),
    '--snap', `${snapFrame}:${native.snapFile}`, '--wav', native.wavFile], { stdio: 'pipe' });
  execFileSync(dravel, ['--headless', '--keys', '36', '--data', dataDirectory, '--wav', wholeWavFile], { stdio: 'pipe' });
  native.wholeSound = wavSamples(readFileSync(wholeWavFile));
});

after(async () => {
  await browser?.close();
  server?.close();
  soundServer?.kill();
  rmSync(work, { recursive: true, force: true });
});

// The browser under test, with the PulseAudio server at `soundAddress` for its sound
// and its profile in the folder `profile`.
function launchBrowser(soundAddress, profile) {
  const env = { ...process.env, PULSE_SERVER: soundAddress };
  return puppeteer.launch(chromium ? {
    executablePath: '/usr/bin/chromium',
    headless: false, // given below as the flag itself
    userDataDir: profile,
    env,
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
  } : {
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    env,
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 },
  });
}

// A PulseAudio server of the test's own with a null sink, for the browser's sound;
// resolves with its address once it answers.
async function startSoundServer(folder) {
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const socket = join(folder, 'native');
  soundServer = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--disallow-exit', `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    '--load=module-null-sink sink_name=test'], { env: { ...process.env, HOME: folder, XDG_RUNTIME_DIR: folder },
    stdio: 'ignore' });
  const address = `unix:${socket}`;
  for (let tries = 0; tries < 100; tries++) {
    if (spawnSync('pactl', ['info'], { env: { ...process.env, PULSE_SERVER: address } }).status === 0) return address;
    await pause(100);
  }
  throw new Error('the sound server did not start');
}

// A page with its console watched (every error is a failure: `noErrors`), the
// page's long tasks (`watchTasks`: where the browser does not tell them, by a
// heartbeat timer, which costs the idle page its own), its draws and its
// AudioContexts counted from the start; closed when the case `t` ends. `on`: the
// browser, if not the one of every case.
async function openPage(t, query, { viewport = desktop, at = origin, watchTasks = false, on = browser } = {}) {
  const page = await on.newPage();
  t.after(() => page.close().catch(() => {}));
  const errors = [];
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('requestfailed', (request) => errors.push(`${request.url()}: ${request.failure()?.errorText}`));
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument((watchTasks) => {
    // The page's tasks over 50 ms; where the browser does not tell them, the gaps of
    // a heartbeat timer stand for them.
    window.longTasks = [];
    if (PerformanceObserver.supportedEntryTypes.includes('longtask')) {
      new PerformanceObserver((list) => {
        for (const task of list.getEntries()) window.longTasks.push({ start: task.startTime, duration: task.duration });
      }).observe({ type: 'longtask', buffered: true });
    } else if (watchTasks) {
      let last = performance.now();
      setInterval(() => {
        const now = performance.now();
        if (now - last > 50) window.longTasks.push({ start: last, duration: now - last });
        last = now;
      }, 10);
    }
    // What moved on the page, where the browser tells it (Chromium's layout shifts).
    window.layoutShifts = [];
    if (PerformanceObserver.supportedEntryTypes.includes('layout-shift')) {
      new PerformanceObserver((list) => {
        for (const shift of list.getEntries()) {
          window.layoutShifts.push({ value: shift.value, moved: shift.sources.map((source) => source.node?.id ||
            source.node?.className || source.node?.nodeName) });
        }
      }).observe({ type: 'layout-shift', buffered: true });
    }
    // The page's draws into its canvases, and its animation frames.
    window.draws = 0;
    for (const name of ['putImageData', 'drawImage']) {
      const draw = CanvasRenderingContext2D.prototype[name];
      CanvasRenderingContext2D.prototype[name] = function (...parts) {
        window.draws++;
        return draw.apply(this, parts);
      };
    }
    window.animationFrames = 0;
    const requestFrame = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => requestFrame((time) => {
      window.animationFrames++;
      callback(time);
    });
    window.audioContexts = [];
    const PageContext = window.AudioContext;
    window.AudioContext = class extends PageContext {
      constructor(...options) {
        super(...options);
        window.audioContexts.push(this);
      }
    };
  }, watchTasks);
  await page.goto(`${at}/${query}`);
  await page.waitForFunction(() => !document.getElementById('show-status').textContent.startsWith('Loading'));
  const noErrors = () => check('the console shows no error', errors.length === 0, errors.join('; '));
  return { page, noErrors };
}

const waitForStatus = (page, pattern) => page.waitForFunction((source) => new RegExp(source).test(
  document.getElementById('show-status').textContent), { timeout: longestWait }, pattern.source);
const statusText = (page) => page.$eval('#show-status', (e) => e.textContent);
const shownFrame = async (page) => Number(/\d+/.exec(await page.$eval('#show-frame', (e) => e.textContent))?.[0]);
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// The bytes behind a download link.
async function linkBytes(page, selector) {
  const bytes = await page.$eval(selector, async (link) => {
    const data = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(bytes, 'base64');
}

// The picture's canvas: whether it is shown, and its RGBA bytes.
const pictureOnPage = (page) => page.$eval('#picture', (c) => {
  const bytes = c.getContext('2d').getImageData(0, 0, 320, 400).data;
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return { hidden: c.hidden, pixels: btoa(text) };
});

// Whether the picture on the page is the native snapshot's; '' when it is, else
// where it differs.
async function pictureDifference(page, snapshotFile) {
  const canvas = await pictureOnPage(page);
  const snapshot = pngPixels(readFileSync(snapshotFile));
  if (canvas.hidden) return 'the picture is hidden';
  if (snapshot.width !== 320 || snapshot.height !== 400) return `the snapshot is ${snapshot.width} x ${snapshot.height}`;
  const difference = firstDifference(Buffer.from(canvas.pixels, 'base64'), snapshot.rgba);
  return difference === -1 ? '' : `first difference at byte ${difference}`;
}

// The dialogue answered from the keyboard (Sound Blaster, 25 kHz), until the title
// scene begins.
async function answerDialogue(page) {
  await page.focus('#screen');
  await page.keyboard.type('36');
  await waitForStatus(page, /^Scene 1 of 4/);
}

// Every text the show's status line showed, from now on.
const recordStatuses = (page) => page.evaluate(() => {
  const status = document.getElementById('show-status');
  window.statuses = [status.textContent];
  new MutationObserver(() => window.statuses.push(status.textContent)).observe(status, { childList: true, characterData: true, subtree: true });
});

test(`a run held at frame ${snapFrame} has the native pixels; Esc ends it with the native sound and a link to the end`,
  async (t) => {
    const { page, noErrors } = await openPage(t, `?unpaced&hold=${snapFrame}`);
    await page.focus('#screen');
    await page.keyboard.type('36');
    await waitForStatus(page, new RegExp(`^Held at frame ${snapFrame}`));
    check(`frame ${snapFrame} is on the page`, !(await pictureOnPage(page)).hidden);
    const difference = await pictureDifference(page, native.snapFile);
    check(`frame ${snapFrame}'s pixels equal the native snapshot's`, difference === '', difference);

    await page.keyboard.down('Escape');
    await waitForStatus(page, /^The show ended/);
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

    const pageSound = wavSamples(await linkBytes(page, '#show-sound'));
    const nativeSound = wavSamples(readFileSync(native.wavFile));
    const soundDifference = firstDifference(pageSound, nativeSound);
    check(`the sound's ${nativeSound.length} samples equal the native run's`, soundDifference === -1,
      `${pageSound.length} samples, first difference at ${soundDifference}`);
    // The link of the frame on screen after the end carries the Esc, and opening
    // it shows the end again.
    await page.click('#copy-link');
    const endLink = await page.$eval('#moment-link', (a) => a.href);
    check('the link after an Esc carries it', new RegExp(`#keys=36&sent=${snapFrame + 1}:01:1b&frame=\\d+$`).test(endLink),
      endLink);
    noErrors();

    const ended = await openPage(t, endLink.slice(origin.length + 1));
    await waitForStatus(ended.page, /^The show ended with status 0\./);
    check('a link to after an Esc shows the end of the show', await ended.page.$eval('#text-screen-text',
      (e) => e.textContent) === restoredScreen);
    ended.noErrors();
  });

test(`the link #keys=36&frame=${linkFrame} holds the native pixels; the inspector's panels, time controls and seek`,
  async (t) => {
    // The link to a moment replays to its frame and holds there: the native
    // snapshot's pixels; F1 opens the inspector on it, whose scene is the native
    // run's, and whose time controls and seeks work.
    const linkSnap = join(work, 'link.png');
    const headless = spawnSync(dravel, ['--headless', '--keys', '36', '--data', dataDirectory,
      '--snap', `${linkFrame}:${linkSnap}`], { encoding: 'utf8' });
    const phoneListStart = /(\d+) \(phone list/.exec(headless.stderr)?.[1];
    const { page, noErrors } = await openPage(t, `#keys=36&frame=${linkFrame}`);
    await waitForStatus(page, new RegExp(`^Held at frame ${linkFrame}:`));
    const difference = await pictureDifference(page, linkSnap);
    check(`the link shows the native snapshot's pixels`, difference === '', difference);

    await page.focus('#screen');
    await page.keyboard.press('F1');
    await page.waitForFunction(() => !document.getElementById('inspector').hidden &&
      /^Frame \d+ of \d+/.test(document.querySelector('#inspector-show .state p').textContent));
    const inspector = await page.$eval('#inspector', (e) => ({
      headings: [...e.querySelectorAll('h3')].map((h) => h.textContent),
      state: [...e.querySelectorAll('.state p')].map((p) => p.textContent),
      channels: e.querySelectorAll('.channel').length,
      patternRows: e.querySelectorAll('.pattern tbody tr').length,
      playingRow: e.querySelector('.pattern tr.playing')?.textContent ?? '',
      fields: e.querySelectorAll('.fields dt').length,
      device: e.querySelector('#inspector-sound p').textContent,
      marks: e.querySelectorAll('.scene-mark').length,
      focus: document.activeElement.id,
    }));
    check('F1 opens the inspector with its panels', inspector.headings.join() === 'Display,Sound,Beam' &&
      inspector.channels === 4 && inspector.patternRows === 11 && inspector.playingRow !== '' && inspector.fields > 5 &&
      inspector.marks === 4 && inspector.device === 'Device: the Sound Blaster at 220h (DSP write port 22Ch)' &&
      inspector.focus === 'screen', JSON.stringify(inspector));
    check("the inspector's state is the held frame's, its scene the native run's",
      inspector.state[0].startsWith(`Frame ${linkFrame} of `) && inspector.state[1] === 'Time: paused' &&
      inspector.state[2] === `Scene: phone list (scene 3 of 4, from frame ${phoneListStart})`, JSON.stringify(inspector.state));
    await page.screenshot({ path: join(screenshots, 'laptop-1280x900-inspector-link.png') });

    const inspectedFrame = () => page.$eval('#inspector .state p', (p) => Number(/^Frame (\d+)/.exec(p.textContent)[1]));
    await page.click('#inspector-show .time-buttons button:nth-of-type(2)'); // one frame
    await page.waitForFunction((frame) => document.querySelector('#inspector .state p').textContent.startsWith(`Frame ${frame} `),
      {}, linkFrame + 1);
    check('one frame goes one frame on, paused', (await shownFrame(page)) === linkFrame + 1 &&
      (await statusText(page)).startsWith(`Paused at frame ${linkFrame + 1}`), await statusText(page));
    await page.click('#inspector-show .play'); // play
    await pause(500);
    await page.click('#inspector-show .play'); // pause
    await pause(300); // the inspector's next look
    const playedTo = await inspectedFrame();
    check('play goes on and pause stops', playedTo > linkFrame + 10 && (await shownFrame(page)) === playedTo,
      `${playedTo}, ${await shownFrame(page)}`);

    // A seek by replay from the inspector, paused there: the native snapshot again.
    await page.type('.go-to input', String(snapFrame));
    await page.click('.go-to button');
    await page.waitForFunction((frame) => document.querySelector('#inspector .state p').textContent.startsWith(`Frame ${frame} `),
      {}, snapFrame);
    const sought = await pictureDifference(page, native.snapFile);
    check(`the inspector's seek to frame ${snapFrame} shows the native snapshot's pixels, paused`, sought === '' &&
      (await statusText(page)).startsWith(`Paused at frame ${snapFrame}`), sought || await statusText(page));
    await page.click('#copy-link');
    check('the link copied is of the frame on screen', (await page.$eval('#moment-link', (a) => a.href)).endsWith(
      `#keys=36&frame=${snapFrame}`), await page.$eval('#moment-link', (a) => a.href));
    await page.keyboard.press('F1');
    check('F1 closes the inspector', await page.$eval('#inspector', (e) => e.hidden));
    noErrors();
  });

test(`the Beam panel shows frame ${beamFrame} as --beam does: its data the same bytes, its marks named`,
  async (t) => {
    // Held at the frame before, the panel opened, the run stepped on until the wait
    // at the frame's end has ended; then the frame before the newest.
    const headlessBeam = join(work, 'beam.json');
    execFileSync(dravel, ['--headless', '--keys', '36', '--data', dataDirectory, '--esc-at', String(beamFrame + 3),
      '--beam', `${beamFrame}:${headlessBeam}`], { stdio: 'pipe' });
    const data = JSON.parse(readFileSync(headlessBeam, 'utf8'));
    for (const [size, viewport] of [['laptop-1280x900', desktop], ['phone-390x844', phone]]) {
      await t.test(size, async (t) => {
        const { page, noErrors } = await openPage(t, `#keys=36&frame=${beamFrame - 1}`, { viewport });
        await waitForStatus(page, new RegExp(`^Held at frame ${beamFrame - 1}:`));
        await page.$eval('#inspector-button', (button) => button.click());
        await page.waitForFunction(() => !document.getElementById('inspector').hidden);
        await page.$eval('#inspector-beam summary', (summary) => summary.click());
        for (const frame of [beamFrame, beamFrame + 1, beamFrame + 2]) {
          await page.$eval('#inspector-show .time-buttons button:nth-of-type(2)', (button) => button.click());
          await page.waitForFunction((f) => document.querySelector('#inspector .state p').textContent.startsWith(
            `Frame ${f} `), {}, frame);
        }
        await page.waitForFunction(() => /^Frame \d+/.test(document.querySelector('.beam-title').textContent));
        await page.$eval('#inspector-beam .beam-head button', (earlier) => earlier.click());
        await page.waitForFunction((f) => document.querySelector('.beam-title').textContent === `Frame ${f}`, {},
          beamFrame);
        const bytes = await linkBytes(page, '#inspector-beam a.beam-data');
        check("the panel's data is the bytes of --beam's", bytes.equals(readFileSync(headlessBeam)),
          `${bytes.length} bytes, --beam's ${readFileSync(headlessBeam).length}`);
        const lit = await page.$eval('canvas.beam', (c) => {
          const pixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          let bright = 0;
          for (let i = 0; i < pixels.length; i += 4) bright += pixels[i] > 200 || pixels[i + 1] > 200 ? 1 : 0;
          return { width: c.width, height: c.height, bright };
        });
        check('the picture is the grid with its marks', lit.width === 400 && lit.height === 449 && lit.bright > 300,
          JSON.stringify(lit));

        // The start address's first write, pointed at, is named.
        const crtc = data.accesses.find((a) => a.port === 0x3d4 && a.value === 0x0c && !a.in_interrupt);
        const box = await page.$eval('canvas.beam', (c) => {
          c.scrollIntoView({ block: 'center' });
          const r = c.getBoundingClientRect();
          return { left: r.left, top: r.top, width: r.width, height: r.height };
        });
        const x = box.left + ((Math.floor(crtc.dot / 2) + 0.5) * box.width) / 400;
        const y = box.top + ((crtc.line + 0.5) * box.height) / 449;
        await page.mouse.move(x, y);
        await page.mouse.click(x, y);
        const named = await page.$eval('#inspector-beam .readout', (p) => p.textContent);
        const expected = `wrote 0Ch to 3D4h (VGA CRTC), the foreground, at ${crtc.us.toFixed(3)} us (line ${crtc.line}, ` +
          `dot ${crtc.dot})`;
        if (viewport === desktop) check('the mark under the mouse is named', named === expected, named);
        const listed = await page.$$eval('.beam-around tr', (rows) => rows.map((r) => r.textContent));
        check('a click lists the accesses around it', listed.length === 16 && listed.some((r) => r.includes(expected)),
          listed.join(' | '));
        await page.$eval('#inspector-beam', (e) => e.scrollIntoView());
        await page.screenshot({ path: join(screenshots, `${size}-inspector-beam-${beamFrame}.png`) });
        check('the page does not scroll sideways',
          await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
        noErrors();
      });
    }
  });

test('a link that names no moment is told, and the show runs from the dialogue', async (t) => {
  const { page, noErrors } = await openPage(t, '#keys=36&frame=ten');
  check('a malformed link is told', (await statusText(page)).startsWith(
    "The link names no moment of the show: frame: 'ten' is not a frame number."), await statusText(page));
  await answerDialogue(page);
  noErrors();
});

test("the inspector in each scene, at both sizes, does not scroll the page sideways; the frames are the native ones",
  async (t) => {
    const snaps = Object.fromEntries(sceneFrames.map(([, frame]) => [frame, join(work, `scene-${frame}.png`)]));
    execFileSync(dravel, ['--headless', '--keys', '36', '--data', dataDirectory,
      ...sceneFrames.flatMap(([, frame]) => ['--snap', `${frame}:${snaps[frame]}`])], { stdio: 'pipe' });
    for (const [scene, frame] of sceneFrames) {
      // For a person to look at, too.
      for (const [size, viewport] of [['laptop-1280x900', desktop], ['phone-390x844', phone]]) {
        await t.test(`${scene}, ${size}`, async (t) => {
          const { page, noErrors } = await openPage(t, `#keys=36&frame=${frame}`, { viewport });
          await waitForStatus(page, new RegExp(`^Held at frame ${frame}:`));
          const difference = await pictureDifference(page, snaps[frame]);
          check(`frame ${frame} is the native snapshot`, difference === '', difference);
          await page.$eval('#inspector-button', (button) => button.click());
          await page.waitForFunction(() => document.querySelectorAll('.scene-mark').length === 4);
          // As seen: on the desktop the inspector beside the screen, on the phone
          // scrolled to, under the screen.
          if (size.startsWith('phone')) await page.$eval('#inspector', (e) => e.scrollIntoView());
          await page.screenshot({ path: join(screenshots, `${size}-inspector-${scene}.png`) });
          check('the page does not scroll sideways',
            await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
          noErrors();
        });
      }
    }
  });

test('the whole show runs unpaced to its end', async (t) => {
  const { page, noErrors } = await openPage(t, '?unpaced');
  await page.focus('#screen');
  await page.keyboard.type('36');
  await waitForStatus(page, /^The show ended/);
  const status = await statusText(page);
  check('it ends with status 0', status.startsWith('The show ended with status 0.'), status);
  noErrors();
  t.diagnostic(`speed unpaced: ${status.replace(/^.*?ended with status 0\. */, '')}`);
});

test('in full screen the keys reach the PC, and the Esc under the screen ends the show', async (t) => {
  // The screen keeps the keys, and the key under it ends the show where the
  // browser keeps Esc.
  const { page, noErrors } = await openPage(t, '');
  await page.click('#full-screen');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'monitor');
  await page.keyboard.type('36');
  await page.waitForFunction(() => !document.getElementById('picture').hidden, { timeout: longestWait });
  check('keys reach the PC right after entering full screen',
    await page.evaluate(() => document.activeElement.id === 'screen'));
  await page.click('#pc-key-choices :not([inert]) > button[data-character="\x1b"]');
  await waitForStatus(page, /^The show ended/);
  check('the Esc under the screen ends the show', (await statusText(page)).startsWith(
    'The show ended with status 0.'), await statusText(page));
  noErrors();
});

test('on a touch screen taps answer the dialogue and end the show, and the page fits', async (t) => {
  const { page, noErrors } = await openPage(t, '', { viewport: phone });
  await page.tap('#screen');
  await page.screenshot({ path: join(screenshots, 'phone-390x844-dialogue.png') });
  await page.tap('#pc-key-choices :not([inert]) > button[data-character="3"]');
  await waitForStatus(page, /^The PC asks for the rate/);
  await page.tap('#pc-key-choices :not([inert]) > button[data-character="6"]');
  await waitForStatus(page, /^Scene 1 of 4, the title/);
  await page.waitForFunction(() => !document.getElementById('picture').hidden);
  await pause(3000); // the title line's first words
  await page.screenshot({ path: join(screenshots, 'phone-390x844-title.png') });
  const fits = async (viewport) => {
    await page.setViewport({ ...phone, ...viewport });
    await pause(200);
    return page.evaluate(() => {
      const screen = document.getElementById('screen').getBoundingClientRect();
      const picture = document.getElementById('picture').getBoundingClientRect();
      return {
        sideScroll: document.documentElement.scrollWidth > window.innerWidth,
        // The focus ring lies in the screen box's outer 3 pixels.
        ringClear: picture.left >= screen.left + 3 && picture.right <= screen.right - 3 &&
          picture.top >= screen.top + 3 && picture.bottom <= screen.bottom - 3,
        pictureWidth: Math.round(picture.width),
        pictureInView: picture.height <= window.innerHeight,
      };
    });
  };
  const upright = await fits({ width: 360, height: 740 });
  check('at 360 px the page does not scroll sideways and the picture takes the width',
    !upright.sideScroll && upright.pictureWidth >= 340, JSON.stringify(upright));
  check('the focus ring stays off the picture', upright.ringClear, JSON.stringify(upright));
  const sideways = await fits({ width: 844, height: 390 });
  check('held sideways, the page fits across and the picture fits in view', !sideways.sideScroll &&
    sideways.pictureInView, JSON.stringify(sideways));
  await page.setViewport(phone);
  await page.tap('#pc-key-choices :not([inert]) > button[data-character="\x1b"]');
  await waitForStatus(page, /^The show ended/);
  noErrors();
});

test("the module player renders off the page's thread, pauses the show, and has dravel-play's tables and sound",
  async (t) => {
    // The show's own module on the LPT1 DAC at 10 kHz, rendered while the show
    // plays; then files the loader rejects.
    const { page, noErrors } = await openPage(t, '', { watchTasks: true });
    await answerDialogue(page);
    await page.screenshot({ path: join(screenshots, 'laptop-1280x900-title.png') });

    const nativeSong = join(work, 'song.wav');
    const info = execFileSync(dravelPlay, ['--device', 'lpt1', '--rate', '10', '--info', '--json', '-o', nativeSong, module]);
    const input = await page.$('#module-file');
    await input.uploadFile(module);
    await page.select('#device', '0');
    await page.select('#rate', '10');
    const before = { frame: await shownFrame(page), time: await page.evaluate(() => performance.now()) };
    await page.click('#play');
    await page.waitForFunction(() => /^(Playing|No Sound|.*damaged)/.test(document.getElementById('player-status').textContent),
      { timeout: longestWait });
    const during = await page.evaluate((since) => {
      const tasks = window.longTasks.filter((task) => task.start + task.duration >= since);
      return {
        longest: Math.max(0, ...tasks.map((task) => task.duration)),
        when: tasks.map((task) => `${Math.round(task.duration)} ms at ${Math.round(task.start - since)} ms`).join(', '),
        until: performance.now(),
      };
    }, before.time);
    const frameWhenPlaying = await shownFrame(page);
    t.diagnostic(`longest task of the page while the module rendered (${((during.until - before.time) / 1000).toFixed(2)} s): ` +
      `${during.longest.toFixed(0)} ms (over ${longTaskLimitMs} ms: ${during.when || 'none'}; the check fails over ${longTaskFailureMs} ms)`);
    check(`a module rendered during the show leaves no task near a freeze (longest ${during.longest.toFixed(0)} ms)`,
      during.longest < longTaskFailureMs);
    check('the show went on while the module rendered', frameWhenPlaying > before.frame,
      `frame ${before.frame}, then ${frameWhenPlaying}`);

    await waitForStatus(page, /for the module player/);
    const pausedAt = await shownFrame(page);
    await pause(500);
    check('the show pauses while the module plays', (await shownFrame(page)) === pausedAt);
    await page.click('#screen');
    await page.waitForFunction(() => document.getElementById('player-status').textContent.startsWith('Stopped'));
    await waitForStatus(page, /^Scene/);
    await pause(500);
    check('a tap on the screen goes on with the show and stops the module', (await shownFrame(page)) > pausedAt);
    const contexts = await page.evaluate(() => window.audioContexts.length);
    check('the page has one AudioContext', contexts === 1, `${contexts}`);

    const table = await page.$eval('#module-info', (e) => ({
      song: [...e.querySelectorAll('.song tbody tr')].map((tr) => [...tr.children].map((c) => c.textContent)),
      samples: [...e.querySelectorAll('.samples tbody tr')].map((tr) => [...tr.children].map((c) => c.textContent)),
    }));
    const facts = moduleFacts(JSON.parse(info.toString()));
    check("the player's tables hold the song and the samples with sound, as --info has them",
      JSON.stringify(table) === JSON.stringify(facts), `${JSON.stringify(table)} against ${JSON.stringify(facts)}`);
    const songDifference = firstDifference(wavSamples(await linkBytes(page, '#song-wav')), wavSamples(readFileSync(nativeSong)));
    check("the player's WAV equals dravel-play's", songDifference === -1, `first difference at ${songDifference}`);

    const rejected = [['junk.mod', Buffer.from('not a module')], ['truncated.mod', readFileSync(module).subarray(0, 3000)]];
    for (const [name, bytes] of rejected) {
      const file = join(work, name);
      writeFileSync(file, bytes);
      await input.uploadFile(file);
      await page.click('#play');
      await page.waitForFunction(() => document.getElementById('player-status').classList.contains('error'));
      const said = await page.$eval('#player-status', (e) => e.textContent);
      check(`a file the loader rejects gets the loader's error (${name})`,
        said === `${name} is damaged or not a module this player can take`, said);
    }
    noErrors();
  });

test("fast-forward mid-show, paced again and fast to the end: the credits, and the native run's sound", async (t) => {
  const { page, noErrors } = await openPage(t, '');
  await answerDialogue(page);
  await recordStatuses(page);
  await page.click('#unpaced');
  await page.click('#unpaced');
  await waitForStatus(page, /Esc ends the show\.$/);
  const pacedFrom = await shownFrame(page);
  await pause(1000);
  const pacedFrames = (await shownFrame(page)) - pacedFrom;
  check('back from fast-forward the show is paced again', pacedFrames > 35 && pacedFrames < 140,
    `${pacedFrames} frames in a second`);
  await page.click('#unpaced');
  await waitForStatus(page, /^The show ended/);
  const statuses = await page.evaluate(() => window.statuses);
  check('fast-forward mid-show reaches the credits without going back to the dialogue',
    statuses.some((s) => s.startsWith('Scene 4 of 4, the credits, as fast as it goes')) &&
    !statuses.some((s) => s.includes('asks for')) && statuses.at(-1).startsWith('The show ended with status 0.'),
    JSON.stringify(statuses));
  check('the keys stay with the screen after fast-forward', await page.evaluate(() => document.activeElement.id === 'screen'));
  const sound = wavSamples(await linkBytes(page, '#show-sound'));
  const difference = firstDifference(sound, native.wholeSound);
  check("the sound of the run, paced and fast by turns, equals the native run's", difference === -1,
    `${sound.length} samples against ${native.wholeSound.length}, first difference at ${difference}`);
  await page.screenshot({ path: join(screenshots, 'laptop-1280x900-ended.png') });
  noErrors();
});

test('the paced show plays, and a hidden tab pauses it until it is back', async (t) => {
  const { page, noErrors } = await openPage(t, '');
  await page.screenshot({ path: join(screenshots, 'laptop-1280x900-dialogue.png') });
  await page.click('#screen');
  await page.keyboard.type('36');
  await page.waitForFunction(() => !document.getElementById('picture').hidden, { timeout: longestWait });
  // The browser has a sound device: the page's sound card plays.
  const running = await page.waitForFunction(() => window.audioContexts.some((c) => c.state === 'running'),
    { timeout: 5000 }).then(() => true, () => false);
  check('the AudioContext runs once the show starts', running,
    JSON.stringify(await page.evaluate(() => window.audioContexts.map((c) => c.state))));
  const pageTime = () => page.evaluate(() => performance.now());
  await pause(2000);
  const pid = browser.process().pid;
  // Chromium's sampling profiler tells the page's own share.
  const profiler = chromium ? await page.createCDPSession() : null;
  await profiler?.send('Profiler.enable');
  await profiler?.send('Profiler.start');
  const cpuBefore = cpuTimes(pid);
  const timeBefore = await pageTime();
  const seconds = 10;
  await pause(seconds * 1000);
  const cpu = cpuSecondsSince(pid, cpuBefore);
  const elapsed = ((await pageTime()) - timeBefore) / 1000;
  const own = profiler ? `the page's script and WebAssembly ${(100 * ownShare((await profiler.send('Profiler.stop')).profile))
    .toFixed(1)} % of one core (Chromium's sampling profiler), ` : '';
  const sound = await statusText(page);
  check('the paced show plays', sound.startsWith('Scene') && !sound.includes('No sound'), sound);
  t.diagnostic(`cpu paced over ${elapsed.toFixed(1)} s: ${own}all of the browser's processes ` +
    `${((100 * cpu) / elapsed).toFixed(1)} % (user and system time from /proc)`);

  // Another tab in front hides this one: the show stops where it is and goes on
  // when it comes back.
  const pausedFrame = async () => {
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden);
    const first = await statusText(page);
    await pause(1000);
    const later = await statusText(page);
    await other.close();
    await page.bringToFront();
    await page.waitForFunction(() => !document.hidden);
    const frame = Number(/^Paused at frame (\d+) /.exec(first)?.[1]);
    return first === later ? frame : NaN;
  };
  const firstPause = await pausedFrame();
  await pause(1000);
  const secondPause = await pausedFrame();
  check('a hidden tab pauses the show, which goes on when it is back',
    firstPause > 0 && secondPause > firstPause, `paused at ${firstPause}, then at ${secondPause}`);
  noErrors();
});

test('without a sound device the show goes on silently, and says so where the browser tells it', async (t) => {
  // A browser of its own with no sound server to reach. Firefox's AudioContext then
  // never starts, and the page must say so; Chromium's runs on an output of its own
  // that plays to nowhere, and there is nothing to say.
  const silent = await launchBrowser(`unix:${join(work, 'no-sound-server')}`, join(work, 'profile-silent'));
  t.after(() => silent.close());
  const { page, noErrors } = await openPage(t, '', { on: silent });
  await page.focus('#screen');
  const keyAt = performance.now();
  await page.keyboard.type('36');
  await waitForStatus(page, /^Scene 1 of 4/);
  const told = await page.waitForFunction(() => document.getElementById('show-status').textContent.endsWith(
    ' No sound device; the show goes on silently.'), { timeout: noSoundSaidMs }).then(() => true, () => false);
  const tookMs = performance.now() - keyAt;
  await page.screenshot({ path: join(screenshots, 'laptop-1280x900-no-sound-device.png') });
  const states = await page.evaluate(() => window.audioContexts.map((context) => context.state));
  check(`a page whose sound does not start says so within ${noSoundSaidMs / 1000} s, and only then`,
    states.length === 1 && told === (states[0] !== 'running'), `${JSON.stringify(states)}, told: ${told}`);
  const frame = await shownFrame(page);
  await pause(1000);
  check('the show goes on', (await shownFrame(page)) > frame + 35, `frame ${frame}, then ${await shownFrame(page)}`);
  t.diagnostic(`without a sound device the AudioContext is ${states[0]}: ` +
    (told ? `told ${(tookMs / 1000).toFixed(1)} s after the first key` : 'nothing to tell'));
  noErrors();
});

test('installable and offline: the second visit plays without the network, an update shows at the next visit',
  async (t) => {
    // On an origin of its own: the first visit keeps the files; with the server gone
    // the second still shows the dialogue and plays; an updated page shows at the
    // next visit, and is what the network-less visit after that gets.
    const own = await serve(pageDirectory, 0);
    const port = own.address().port;
    const at = `http://127.0.0.1:${port}`;
    const stop = (running) => {
      running.closeAllConnections();
      return new Promise((done) => running.close(done));
    };
    // Closed however the case ends: a server left listening would keep the test
    // program from ending.
    const stopAtEnd = (running) => t.after(() => stop(running));
    stopAtEnd(own);
    const kept = async (page) => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      return page.evaluate(async () => {
        const [name] = await caches.keys();
        return name ? (await (await caches.open(name)).keys()).length : 0;
      });
    };
    // Each request of the first visit: its path, status, length and encoding.
    const served = [];
    own.on('request', (request, response) => response.on('finish', () => served.push({ path: request.url,
      status: response.statusCode, bytes: Number(response.getHeader('content-length') ?? 0),
      encoding: response.getHeader('content-encoding') ?? 'identity' })));
    const first = await openPage(t, '', { at });
    if (chromium) {
      const { installabilityErrors } = await (await first.page.createCDPSession()).send('Page.getInstallabilityErrors');
      check('the page can be installed', installabilityErrors.length === 0, JSON.stringify(installabilityErrors));
    }
    // All but the program's build for the other kind of browser (its module and its WebAssembly).
    const files = Object.keys(JSON.parse(/const allFiles = (\{.*\});/.exec(readFileSync(join(pageDirectory,
      'service_worker.js'), 'utf8'))[1].replaceAll("'", '"')));
    const keeps = await kept(first.page);
    check("the service worker keeps the page's files", keeps === files.length - 2 + 1, `${keeps} of ${files.length}`);
    const downloads = new Map();
    for (const { path, status } of served) if (status === 200) downloads.set(path, (downloads.get(path) ?? 0) + 1);
    const again = [...downloads].filter(([, count]) => count > 1);
    check('a first visit downloads each file once', again.length === 0, JSON.stringify(again));
    const wasm = served.filter(({ path }) => path === '/dravel.wasm');
    check('a first visit fetches the WebAssembly once', wasm.length === 1, JSON.stringify(wasm));
    const bytes = served.reduce((sum, answer) => sum + answer.bytes, 0);
    t.diagnostic(`first visit: ${served.length} requests, ${downloads.size} files, ${(bytes / 1024).toFixed(0)} KiB; ` +
      `the WebAssembly ${wasm[0]?.bytes} bytes as ${wasm[0]?.encoding}`);
    await first.page.close();
    await stop(own);

    const offline = await openPage(t, '', { at });
    await answerDialogue(offline.page);
    check('offline, a second visit shows the dialogue and plays the show',
      !(await statusText(offline.page)).includes('No sound'), await statusText(offline.page));
    offline.noErrors();
    await offline.page.close();

    // The update: another title, and the service worker's version and the page's
    // hash as a new build writes them (their compressed copies, older now, are left
    // alone by the server). With the old hash the worker would rightly keep an old
    // page the browser's cache still held, as it did now and then.
    const updated = join(work, 'updated');
    cpSync(pageDirectory, updated, { recursive: true });
    const edit = (file, from, to) => writeFileSync(join(updated, file), readFileSync(join(updated, file), 'utf8').replace(from, to));
    edit('index.html', '<title>Dravel</title>', '<title>Dravel, updated</title>');
    const pageHash = createHash('sha256').update(readFileSync(join(updated, 'index.html'))).digest('hex');
    edit('service_worker.js', /const version = '[^']*'/, "const version = 'updated'");
    edit('service_worker.js', /'index\.html': '[0-9a-f]+'/, `'index.html': '${pageHash}'`);
    const updating = await serve(updated, port);
    stopAtEnd(updating);
    const next = await openPage(t, '', { at });
    check('an updated page shows at the next visit', (await next.page.title()) === 'Dravel, updated');
    await next.page.waitForFunction(async () => (await caches.keys()).join() === 'dravel-updated'); // the old one gone
    await next.page.close();
    await stop(updating);
    const afterUpdate = await openPage(t, '', { at });
    check('offline, the visit after the update gets the updated page', (await afterUpdate.page.title()) === 'Dravel, updated',
      `${await afterUpdate.page.title()} ${await afterUpdate.page.evaluate(async () => (await caches.keys()).join())}`);
  });

// The screens people have: laptops, and phones held sideways and upright.
const screens = [
  ['laptop-1280x800', { width: 1280, height: 800 }],
  ['laptop-1366x768', { width: 1366, height: 768 }],
  ['laptop-1440x900', { width: 1440, height: 900 }],
  ['laptop-1920x1080', { width: 1920, height: 1080 }],
  ['phone-740x360', { ...phone, width: 740, height: 360 }],
  ['phone-844x390', { ...phone, width: 844, height: 390 }],
  ['phone-360x740', { ...phone, width: 360, height: 740 }],
  ['phone-390x844', phone],
];

// Where the shown canvas and the key bar lie, against the viewport; and the
// heights of the keys shown, with the full-screen button's beside them.
const inFirstView = (page) => page.evaluate(() => {
  const shown = document.querySelector('#screen canvas:not([hidden])').getBoundingClientRect();
  const keys = document.getElementById('pc-keys').getBoundingClientRect();
  const inside = (box) => box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
  return { inside: inside(shown) && inside(keys) && document.documentElement.scrollWidth <= innerWidth,
    shown: [shown.left, shown.top, shown.right, shown.bottom].map(Math.round),
    keys: [keys.left, keys.top, keys.right, keys.bottom].map(Math.round), viewport: [innerWidth, innerHeight],
    keyHeights: [...document.querySelectorAll('#pc-key-choices :not([inert]) > button')].map((key) => key.offsetHeight),
    buttonHeight: document.getElementById('full-screen').offsetHeight };
});

test('the whole picture and the keys lie in the first view on laptops and phones, at the dialogue and in a scene',
  async (t) => {
    for (const [size, viewport] of screens) {
      for (const [state, query] of [['dialogue', ''], ['scroller', '#keys=36&frame=3000']]) {
        await t.test(`${size}, ${state}`, async (t) => {
          const { page, noErrors } = await openPage(t, query, { viewport });
          if (query) await waitForStatus(page, /^Held at frame 3000:/);
          await pause(300); // laid out by then
          await page.screenshot({ path: join(screenshots, `${size}-${state}.png`) });
          const view = await inFirstView(page);
          check('the canvas and the keys are in view, and nothing scrolls sideways', view.inside, JSON.stringify(view));
          check('each key is as tall as the buttons beside it', view.keyHeights.every((height) => height ===
            view.buttonHeight), JSON.stringify(view));
          const shifts = await page.evaluate(() => window.layoutShifts);
          const shifted = shifts.reduce((sum, shift) => sum + shift.value, 0);
          check('nothing moved as the page came', shifted < shiftLimit, JSON.stringify(shifts));
          noErrors();
        });
      }
    }
  });

test("links to each scene's first frame (and the title's 300th) hold it, equal to --snap, and stay; a mark clicked " +
  'while paused lands there', async (t) => {
    const starts = [0, 300, 2026, 9808, 10785, 10786];
    const snaps = Object.fromEntries(starts.map((frame) => [frame, join(work, `start-${frame}.png`)]));
    execFileSync(dravel, ['--headless', '--keys', '36', '--data', dataDirectory,
      ...starts.flatMap((frame) => ['--snap', `${frame}:${snaps[frame]}`])], { stdio: 'pipe' });
    for (const frame of starts) {
      await t.test(`frame ${frame}`, async (t) => {
        const { page, noErrors } = await openPage(t, `#keys=36&frame=${frame}`);
        await waitForStatus(page, new RegExp(`^Held at frame ${frame}:`));
        const difference = await pictureDifference(page, snaps[frame]);
        check('the picture is the native snapshot', difference === '', difference);
        await pause(1000);
        check('it stays held', (await statusText(page)).startsWith(`Held at frame ${frame}:`) &&
          (await shownFrame(page)) === frame, `${await statusText(page)} ${await shownFrame(page)}`);
        noErrors();
      });
    }
    const { page, noErrors } = await openPage(t, `#keys=36&frame=${linkFrame}`);
    await waitForStatus(page, new RegExp(`^Held at frame ${linkFrame}:`));
    await page.$eval('#inspector-button', (button) => button.click());
    await page.waitForFunction(() => document.querySelectorAll('.scene-mark').length === 4);
    await page.click('.scene-mark:nth-child(3)'); // the phone list's
    await page.waitForFunction(() => /^Frame 9808 /.test(document.querySelector('#inspector .state p').textContent));
    const difference = await pictureDifference(page, snaps[9808]);
    check("the mark's frame is the native snapshot, paused", difference === '' &&
      (await statusText(page)).startsWith('Paused at frame 9808:'), difference || await statusText(page));
    noErrors();
  });

test("a link whose keys end at a question says so, and a bad link's text is cut short", async (t) => {
  const lacking = await openPage(t, '#keys=3&frame=500');
  await waitForStatus(lacking.page, /^The link's keys end at the PC's question for the rate, before frame 500/);
  lacking.noErrors();
  const long = await openPage(t, `#keys=36&frame=${'9'.repeat(5000)}`, { viewport: screens[6][1] });
  const said = await statusText(long.page);
  check('the bad text is cut short', said.length < 300 && said.startsWith('The link names no moment'), said.slice(0, 300));
  check('and nothing scrolls sideways', await long.page.evaluate(() => document.documentElement.scrollWidth <= innerWidth));
  long.noErrors();
});

// axe-core's rules on the page as it stands: the violations, by rule and where.
const axeSource = readFileSync(new URL('./node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
async function accessibilityViolations(page) {
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  return violations;
}

test('axe-core finds nothing wrong in each state: the dialogue, a scene, the inspector, a phone, the end', async (t) => {
  const states = [
    ['the dialogue', '', desktop, async () => {}],
    ['a scene', '#keys=36&frame=3000', desktop, async () => {}],
    ['the inspector', '#keys=36&frame=3000', desktop, async (page) => {
      await page.$eval('#inspector-button', (button) => button.click());
      await page.waitForFunction(() => document.querySelectorAll('.scene-mark').length === 4);
    }],
    ["the phone's inspector", '#keys=36&frame=10000', phone, async (page) => {
      await page.$eval('#inspector-button', (button) => button.click());
      await page.waitForFunction(() => document.querySelectorAll('.scene-mark').length === 4);
    }],
    ['the end', '?unpaced', desktop, async (page) => {
      await page.focus('#screen');
      await page.keyboard.type('36');
      await waitForStatus(page, /^The show ended/);
    }],
  ];
  for (const [state, query, viewport, reach] of states) {
    await t.test(state, async (t) => {
      const { page, noErrors } = await openPage(t, query, { viewport });
      if (query.startsWith('#')) await waitForStatus(page, /^Held at frame/);
      await reach(page);
      const violations = await accessibilityViolations(page);
      check('no violation', violations.length === 0, violations.join('; '));
      noErrors();
    });
  }
});

test('idle at the dialogue and at the end, once the cursor has blinked, the page draws nothing and its sound sleeps',
  async (t) => {
    // Judged: no draw and no animation frame while nothing changes, and no running
    // AudioContext. Reported: the share of a core the browser takes, all of its
    // processes, while the cursor blinks (its first seconds after a change) and after.
    // At the dialogue's second question, a key after the page came: a browser works
    // on for some seconds after a page has loaded (Firefox up to nine).
    const pid = browser.process().pid;
    const share = async (seconds) => {
      const before = cpuTimes(pid);
      await pause(seconds * 1000);
      return `${((100 * cpuSecondsSince(pid, before)) / seconds).toFixed(1)} %`;
    };
    const idle = async (page) => {
      const blinking = await share(4);
      await pause(blinkForMs + 500 - 4000);
      const [draws, frames] = await page.evaluate(() => [window.draws, window.animationFrames]);
      const still = await share(5);
      const [drawsAfter, framesAfter] = await page.evaluate(() => [window.draws, window.animationFrames]);
      check('nothing is drawn while nothing changes', drawsAfter === draws && framesAfter === frames,
        `${drawsAfter - draws} draws and ${framesAfter - frames} animation frames in 5 s`);
      const states = await page.evaluate(() => window.audioContexts.map((context) => context.state));
      check('the sound card sleeps', states.length === 1 && states[0] !== 'running', JSON.stringify(states));
      return `${blinking} while the cursor blinks, ${still} after`;
    };
    const { page, noErrors } = await openPage(t, '?unpaced');
    await pause(loadAftermathMs);
    await page.focus('#screen');
    await page.keyboard.type('3');
    await waitForStatus(page, /^The PC asks for the rate/);
    const atDialogue = await idle(page);
    await page.keyboard.type('6');
    await waitForStatus(page, /^The show ended/);
    const atEnd = await idle(page);
    t.diagnostic(`idle, all of the browser's processes: at the dialogue ${atDialogue}; at the end ${atEnd} (of one core)`);
    noErrors();
  });
