// The show's part of the page: runs the demo on the virtual PC, paced by the sound
// card or as fast as it goes (switched at any time, from where the run is), with
// keys from the screen box or the buttons under it, the text screen and the
// picture on the monitor, a status line that follows the run, and at the end the
// run's sound to download and an offer to run it again.
//
// The run pauses while the tab is hidden, while the module player plays (the page
// is heard one at a time), when the inspector's time controls pause it and, when
// the page's address asks for it (&hold=2400), at a frame until the next key: held
// is paused; ?unpaced starts it as fast as it goes. The inspector also slows it
// down (1/2, 1/4, silent) and sends it to any frame: a new run replays the input so
// far from power-on to there, held there if it was paused. A link to a moment
// (#keys=36&frame=10000, ShowRun.open) opens the same way and holds at its frame.
// A hold shows the frame it names as its retrace composed it, however late the
// program's first stop after it comes.
//
// The page draws at the display's rate while the run goes on, and nothing while it
// waits (paused, for a key, or ended) but the text screen's cursor, for the few
// seconds it blinks.

import { sampleRate } from './page_audio.mjs';
import { keyFor, keyStroke } from './pc_keyboard.mjs';
import { ClockOutput, SoundOutput } from './sound_output.mjs';
import { linkLacksKeys, pausedStatus, runningStatus } from './show_status.mjs';
import { Question, ShowRun, Stop } from './show_run.mjs';

const framesPerSecond = 70.086;
const leadSamples = 0.08 * sampleRate; // how far the show runs ahead of the card
const fastSliceMs = 12; // work between looks at the page's events
const fastFramesPerStop = 8; // a fast run's frames between two stops, where the page takes the sound
const fastShownFrameMs = 100; // a fast run shows ten frames a second, so drawing costs it little
const soundWaitMs = 1500; // how long a sound card may take to start before the page says it has none

// What the link's words quote of it, cut short: a link can be of any length.
function cutShort(words) {
  return words.replace(/'([^']{24})[^']+'/g, "'$1…'");
}

export class ShowPage {
  // `program`: the virtual PC's (page_program.mjs).
  constructor(program, audio, view, textScreen, keyBar, elements, options) {
    this.program = program;
    this.dravel = program.dravel;
    this.audio = audio;
    this.view = view;
    this.textScreen = textScreen;
    this.keyBar = keyBar;
    this.elements = elements;
    this.options = options;
    this.fast = options.unpaced;
    this.holdAt = undefined; // the frame the run is to hold at
    this.heldAt = undefined; // the frame it holds at, for the status line
    this.holdSaid = true; // whether the hold is told as one ("Held at"), or as a pause
    this.holdFromLink = false;
    this.linkProblem = '';
    this.card = null; // the sound card, once open; it paces the run while it plays
    this.openingCard = false;
    this.soundProblem = '';
    this.soundWait = null;
    this.run = null;
    this.pauses = new Set(); // 'hidden', 'player', 'paused' (the inspector's, and holds)
    this.slowdown = 1; // 2 or 4: slow motion, silent
    this.stepping = false;
    this.pausedSince = null;
    this.pausedTotal = 0; // ms, left out of a fast run's time
    this.frameFresh = false;
    this.lastShownFrameAt = -Infinity;
    this.ticking = false;
    this.lastStep = Promise.resolve(); // the step under way, or the last
    this.fastQueued = false;
    this.drawQueued = false;
    this.onDrawn = null; // called with the time at each draw
    this.fastTimer = new MessageChannel();
    this.fastTimer.port1.onmessage = () => this.runFast();
    elements.unpaced.checked = this.fast;
    if (document.hidden) this.pause('hidden');

    const screen = elements.screen;
    screen.addEventListener('keydown', (event) => this.onKey(event, true));
    screen.addEventListener('keyup', (event) => this.onKey(event, false));
    screen.addEventListener('pointerdown', () => {
      screen.focus({ preventScroll: true });
      this.gesture();
      this.unpause('player');
    });
    document.addEventListener('visibilitychange', () => (document.hidden ? this.pause('hidden') : this.unpause('hidden')));
    elements.unpaced.addEventListener('change', () => {
      this.setFast(elements.unpaced.checked);
      screen.focus({ preventScroll: true });
    });
    elements.runAgain.addEventListener('click', () => {
      this.begin();
      screen.focus({ preventScroll: true });
    });
  }

  // A new run from DOS's start.
  begin() {
    this.linkProblem = '';
    this.holdFromLink = false;
    this.unpause('paused');
    return this.start(ShowRun.fresh(this.program), this.options.holdAt);
  }

  // A new run to the moment a link names, held there; a link that names none is
  // told on the status line, and the run there was goes on (or one begins).
  openLink(link) {
    const { run, error } = ShowRun.open(this.program, link);
    if (error) {
      const begun = this.run ? Promise.resolve() : this.begin();
      this.linkProblem = `The link names no moment of the show: ${cutShort(error)}.`;
      this.describe();
      return begun;
    }
    this.linkProblem = '';
    this.holdFromLink = true;
    this.unpause('paused');
    return this.start(run, run.liveFrom);
  }

  // The same run again at `frame`, held there if it was paused.
  seek(frame) {
    if (!this.run) return Promise.resolve();
    this.holdFromLink = false;
    return this.start(this.run.seek(frame), this.pauses.has('paused') ? frame : undefined, false);
  }

  // `holdAt`: the frame to hold at, if any, told as a hold or (`holdSaid` false) as
  // a pause. This and the three above give a promise of the run's first frame.
  async start(run, holdAt, holdSaid = true) {
    this.card?.drop();
    this.run = run;
    this.holdAt = holdAt;
    this.heldAt = undefined;
    this.holdSaid = holdSaid;
    this.clock = new ClockOutput(this.slowdown); // paces the run until the card plays
    if (this.pauses.size > 0) this.clock.pause();
    this.soundTaken = 0; // the run's sound sent to the card or passed over, in samples
    this.fastSince = null;
    this.following = null;
    this.elements.runAgain.hidden = true;
    this.setSoundLink(null);
    this.unpause('player');
    // On to the first frame of the run's own (a replay makes those before it without
    // a picture), paused or not: a link or a seek shows a whole frame at once.
    do await this.step();
    while (this.run === run && run.stop === Stop.retrace && run.frameNumber < run.liveFrom);
    this.continue();
  }

  // The inspector's time controls: pause and play, one frame further (paused
  // after), and slow motion (1, 2 or 4: the run at 1/2 or 1/4 of its speed,
  // silent).
  setPaused(paused) {
    if (paused) {
      this.pause('paused');
    } else {
      this.unpause('paused');
    }
  }

  async stepFrame() {
    const run = this.run;
    if (!run || run.ended || run.stop !== Stop.retrace) return;
    this.pause('paused');
    this.heldAt = undefined;
    this.stepping = true;
    try {
      await this.step();
    } finally {
      this.stepping = false;
    }
    this.showFrame();
    this.describe();
  }

  setSlowdown(factor) {
    if (factor === this.slowdown) return;
    this.slowdown = factor;
    this.clock.setSlowdown(factor);
    if (factor > 1) this.card?.drop();
    this.describe();
    this.continue();
  }

  get paused() { return this.pauses.has('paused'); }

  // Whether the run goes on by itself now.
  get running() {
    const run = this.run;
    return run !== null && !run.ended && this.pauses.size === 0 && run.stop !== Stop.keyWait;
  }

  // The frame on the screen now, and the link to it. A frame is the state at its
  // retrace, before the keys sent there; the end of a run comes after those of
  // its last frame, so its link names the frame after.
  get frameOnScreen() {
    const run = this.run;
    return run.ended ? run.machineFrame + 1 : this.shownFrame;
  }

  // The frame the page names the run by: the picture's while it shows, else the
  // frame the run is in. The picture's may be a frame behind, where a hold waits
  // for a program busy through the next retrace.
  get shownFrame() {
    const run = this.run;
    return this.view.pictureShown && !run.ended ? run.frameNumber : Math.max(run.machineFrame, 0);
  }

  linkToNow() {
    return `${location.origin}${location.pathname}#${this.run.moment(this.frameOnScreen)}`;
  }

  // As fast as it goes (silent), or paced by the sound, from where the run is.
  setFast(fast) {
    if (fast === this.fast) return;
    this.fast = fast;
    this.fastSince = null;
    if (fast) this.card?.drop();
    this.describe();
    this.continue();
  }

  // The module player is heard now: a paced show pauses until the user goes on.
  silence() {
    const run = this.run;
    if (!run || run.ended || this.fast || run.stop === Stop.keyWait) return;
    this.pause('player');
  }

  // A key or a tap: the first opens the sound card (browsers allow sound then), a
  // browser that wants another gesture first gets it at a later one. A card that
  // has not started a moment later (a browser with no sound device waits for ever)
  // is told, as a failure to open it is.
  gesture() {
    this.audio.open().catch(() => {}); // what fails is told below
    this.soundWait ??= setTimeout(() => {
      if (!this.audio.ready && !this.soundProblem) this.setSoundProblem('No sound device; the show goes on silently.');
    }, soundWaitMs);
    if (this.card || this.openingCard) return;
    this.openingCard = true;
    SoundOutput.open(this.audio, () => this.continue())
      .then((card) => {
        this.card = card;
        if (this.pauses.size > 0) card.pause();
        this.audio.context.addEventListener('statechange', () => {
          if (this.audio.running) this.setSoundProblem('');
          this.continue();
        });
        if (this.audio.running) this.setSoundProblem('');
        this.continue();
      })
      .catch((error) => this.setSoundProblem(`No sound (${error.message}); the show goes on silently.`))
      .finally(() => (this.openingCard = false));
  }

  setSoundProblem(text) {
    if (text === this.soundProblem) return;
    this.soundProblem = text;
    this.describe();
  }

  onKey(event, pressed) {
    if (!this.run || this.run.ended) return;
    const stroke = keyStroke(this.dravel, event);
    if (!stroke) return;
    event.preventDefault();
    if (event.repeat) return;
    if (pressed) this.gesture();
    this.sendKey(stroke, pressed);
  }

  // A key of the bar under the screen: pressed and let go.
  async pressKey(character) {
    this.elements.screen.focus({ preventScroll: true });
    if (!this.run || this.run.ended) return;
    const stroke = keyFor(this.dravel, character);
    this.gesture();
    await this.sendKey(stroke, true);
    await this.sendKey(stroke, false);
  }

  async sendKey(stroke, pressed) {
    this.run.key(stroke, pressed);
    if (pressed) {
      this.linkProblem = ''; // read by now
      this.unpause('paused');
      this.unpause('player');
    }
    if (pressed && this.run.stop === Stop.keyWait) await this.step(); // the key it waited for
    this.continue();
  }

  pause(reason) {
    if (this.pauses.has(reason)) return;
    if (this.pauses.size === 0) {
      this.pausedSince = performance.now();
      this.clock?.pause();
      this.card?.pause();
    }
    this.pauses.add(reason);
    this.describe();
  }

  unpause(reason) {
    if (!this.pauses.delete(reason)) return;
    if (reason === 'paused') this.heldAt = undefined;
    if (this.pauses.size === 0) {
      this.pausedTotal += performance.now() - this.pausedSince;
      this.clock?.resume();
      this.card?.resume();
    }
    this.describe();
    this.continue();
  }

  // Goes on running while the run has nothing to wait for, and draws what it shows.
  continue() {
    this.scheduleDraw();
    this.advance();
  }

  advance() {
    if (!this.running) return;
    if (!this.fast) {
      this.runPaced();
    } else if (!this.fastQueued) {
      this.fastQueued = true;
      this.fastTimer.port2.postMessage(null);
    }
  }

  // What paces the run: the card while it plays, else the host's clock (slow
  // motion is always the clock's).
  get pace() { return this.slowdown === 1 && this.card?.playsNow() ? this.card : this.clock; }

  async runPaced() {
    if (this.ticking) return;
    this.ticking = true;
    try {
      this.audio.hear(this);
      while (!this.fast && this.running && this.run.stop === Stop.retrace && this.pace.queued < leadSamples) {
        await this.step();
      }
    } finally {
      this.ticking = false;
    }
  }

  async runFast() {
    this.fastQueued = false;
    const until = performance.now() + fastSliceMs;
    while (this.fast && this.running && this.run.stop === Stop.retrace && performance.now() < until) await this.step();
    this.continue();
  }

  // One stop further, and what the stop shows: a promise of it. The program runs
  // within the microtasks of the call, so nothing of the page comes between, but
  // two steps asked for at once (a key's and the pace's) still go one at a time.
  step() {
    const step = this.lastStep.then(() => this.stepRun());
    this.lastStep = step.catch(() => {});
    return step;
  }

  async stepRun() {
    const run = this.run;
    if (!run || run.ended) return;
    run.holdAt(this.holdAt);
    run.stopAfterFrames(this.fast && !this.stepping ? fastFramesPerStop : 1);
    run.wantNextFrame(!this.fast || this.stepping || run.frameNumber < run.liveFrom ||
      performance.now() - this.lastShownFrameAt >= fastShownFrameMs);
    const before = run.frameNumber;
    let stop;
    try {
      stop = await run.next();
    } catch (error) {
      this.status(`The virtual PC stopped: ${error.message ?? error}`);
      this.run = null;
      throw error;
    }
    this.takeSound();
    if (run.frameNumber !== before) {
      this.frameFresh = true;
      this.lastShownFrameAt = performance.now();
    }
    if (this.fast && this.fastSince === null && run.graphics) {
      this.fastSince = { time: performance.now(), frame: run.machineFrame, pausedTotal: this.pausedTotal };
    }
    if (stop === Stop.keyWait) {
      this.showText();
      if (this.holdFromLink && this.holdAt !== undefined) this.linkProblem = linkLacksKeys(run, this.holdAt);
    }
    if (stop === Stop.retrace && this.holdAt !== undefined && run.frameNumber === this.holdAt) this.hold();
    if (stop === Stop.ended) {
      this.finish();
    } else {
      this.follow();
    }
  }

  // The run stands at the frame it was to hold at, with that frame on the screen.
  hold() {
    if (this.holdSaid) this.heldAt = this.holdAt;
    this.holdAt = undefined;
    this.run.holdAt(undefined);
    this.showFrame();
    this.pause('paused');
    this.describe();
  }

  // The sound of the step to the card, or passed over while fast or slow.
  takeSound() {
    if (this.fast || this.slowdown > 1) {
      const length = this.run.soundLength;
      if (!this.fast) this.clock.pass(length - this.soundTaken);
      this.soundTaken = length;
      return;
    }
    const pcm = this.run.soundSince(this.soundTaken);
    this.soundTaken += pcm.length;
    this.pace.play(pcm);
  }

  // The status line and the keys under the screen, when the scene or the question
  // changed.
  follow() {
    const where = `${this.run.scene} ${this.run.question}`;
    if (where === this.following) return;
    this.following = where;
    this.describe();
  }

  describe() {
    const run = this.run;
    if (!run || run.ended) return;
    const [pause] = this.pauses;
    let text = pause ? pausedStatus(pause, this.shownFrame, this.heldAt) : runningStatus(run, this.fast, this.slowdown);
    if (this.linkProblem) text = `${this.linkProblem} ${text}`;
    if (this.soundProblem) text += ` ${this.soundProblem}`;
    this.status(text);
    const question = run.stop === Stop.keyWait ? run.question : Question.none;
    this.keyBar.show(question === Question.device ? 'device' : question === Question.rate ? 'rate' : run.graphics ? 'show' : 'none');
    this.scheduleDraw(); // the frame's number, at least
  }

  // The text screen on the monitor.
  showText() {
    this.view.showPicture(false);
    this.drawText();
    this.elements.textMirror.textContent = this.run.text();
  }

  drawText() {
    if (this.run) this.textScreen.draw(this.run.textCells(), this.run.cursor);
  }

  showFrame() {
    if (!this.frameFresh) return;
    this.textScreen.stopBlinking();
    this.frameFresh = false;
    this.view.showPicture(true);
    this.view.drawFrame(this.run.frame());
  }

  finish() {
    const run = this.run;
    this.showText();
    this.keyBar.show('none');
    let summary = `The show ended with status ${run.status}`;
    if (run.endMessage) summary += ` (${run.endMessage})`;
    summary += '.';
    if (run.liveFrom > run.machineFrame + 1) summary += ` It ends at frame ${run.machineFrame}, before frame ${run.liveFrom}.`;
    if (this.fast && this.fastSince) {
      const frames = run.machineFrame - this.fastSince.frame;
      const paused = this.pausedTotal - this.fastSince.pausedTotal;
      const seconds = (performance.now() - this.fastSince.time - paused) / 1000;
      const showSeconds = frames / framesPerSecond;
      summary += ` As fast as it goes, ${frames} frames (${showSeconds.toFixed(1)} s) ran in ${seconds.toFixed(2)} s: ` +
        `${Math.round(showSeconds / seconds)} times real time.`;
    }
    this.setSoundLink(new Blob([run.soundAsWav()], { type: 'audio/wav' }));
    this.status(summary);
    this.elements.runAgain.hidden = false;
  }

  setSoundLink(blob) {
    const link = this.elements.soundLink;
    if (link.href) URL.revokeObjectURL(link.href);
    link.hidden = blob === null;
    if (blob) {
      link.href = URL.createObjectURL(blob);
    } else {
      link.removeAttribute('href');
    }
  }

  status(text) {
    if (this.elements.status.textContent !== text) this.elements.status.textContent = text;
  }

  scheduleDraw() {
    if (this.drawQueued) return;
    this.drawQueued = true;
    requestAnimationFrame(() => this.onAnimationFrame());
  }

  onAnimationFrame() {
    this.drawQueued = false;
    const run = this.run;
    if (!run) return;
    if (run.graphics && !run.ended) {
      this.showFrame();
    } else if (this.view.pictureShown) {
      this.showText();
    } else {
      this.drawText();
    }
    const frame = `Frame ${this.shownFrame} (${(this.shownFrame / framesPerSecond).toFixed(1)} s)`;
    if (this.elements.frame.textContent !== frame) this.elements.frame.textContent = frame;
    this.onDrawn?.(performance.now());
    this.advance();
    if (this.running) this.scheduleDraw();
  }
}
