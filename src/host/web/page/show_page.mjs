// The show's part of the page: runs the demo on the virtual PC, paced by the sound
// card (or as fast as it goes), with keys from the screen box, the text screen and
// the picture on the monitor, and the end with an offer to run it again.
//
// The page's address may ask for a run without pacing (?unpaced) and for it to
// hold at a frame (&hold=2400) until the next key.

import { keyStroke } from './pc_keyboard.mjs';
import { ClockOutput, SoundOutput, sampleRate } from './sound_output.mjs';
import { ShowRun, Stop } from './show_run.mjs';

const framesPerSecond = 70.086;
const leadSamples = 0.08 * sampleRate; // how far the show runs ahead of the card
const unpacedSliceMs = 12; // work between looks at the page's events
const unpacedShownFrameMs = 100; // an unpaced run shows ten frames a second, so drawing costs it little

export class ShowPage {
  constructor(dravel, view, textScreen, elements, options) {
    this.dravel = dravel;
    this.view = view;
    this.textScreen = textScreen;
    this.elements = elements;
    this.unpaced = options.unpaced;
    this.holdAt = options.holdAt;
    this.sound = null; // what paces the run: the card once it plays, else the clock
    this.card = null;
    this.openingSound = false;
    this.run = null;
    this.hidden = document.hidden;
    this.frameFresh = false;
    this.lastShownFrameAt = -Infinity;
    this.ticking = false;
    this.unpacedTimer = new MessageChannel();
    this.unpacedTimer.port1.onmessage = () => this.runUnpaced();
    elements.unpaced.checked = this.unpaced;

    const screen = elements.screen;
    screen.addEventListener('keydown', (event) => this.onKey(event, true));
    screen.addEventListener('keyup', (event) => this.onKey(event, false));
    screen.addEventListener('pointerdown', () => {
      screen.focus();
      this.startSound();
    });
    document.addEventListener('visibilitychange', () => this.onVisibility());
    elements.unpaced.addEventListener('change', () => {
      this.unpaced = elements.unpaced.checked;
      this.begin();
    });
    elements.runAgain.addEventListener('click', () => {
      this.begin();
      screen.focus();
    });
    requestAnimationFrame((time) => this.onAnimationFrame(time));
  }

  // A new run from DOS's start.
  begin() {
    this.card?.close();
    this.card = null;
    this.sound = null;
    this.run = new ShowRun(this.dravel);
    this.held = false;
    this.pausedSince = this.hidden ? performance.now() : null;
    this.pausedTime = 0; // held or hidden, left out of the unpaced run's time
    this.runStart = null;
    this.elements.runAgain.hidden = true;
    this.setSoundLink(null);
    this.view.showPicture(false);
    this.status(this.unpaced ? 'Unpaced: the show runs as fast as it can, silently.' : 'Click the screen or press a key there to begin.');
    if (!this.unpaced) this.sound = new ClockOutput(); // until the card is open
    this.step();
    this.continue();
  }

  // The first key or click opens the sound card (browsers allow sound then); the
  // host's clock paces the show until the card plays, which a browser that wants
  // another gesture first lets it do at a later key or click.
  startSound() {
    if (this.unpaced) return;
    if (this.card) {
      if (!this.hidden) this.card.resume();
      return;
    }
    if (this.openingSound) return;
    this.openingSound = true;
    const run = this.run;
    SoundOutput.open(() => this.continue())
      .then((card) => {
        if (run !== this.run || this.unpaced) return card.close();
        this.card = card;
        const playWhenRunning = () => {
          if (this.card !== card || this.sound === card || card.context.state !== 'running') return;
          this.sound = card;
          this.continue();
        };
        card.context.addEventListener('statechange', playWhenRunning);
        if (this.hidden) card.pause();
        playWhenRunning();
      })
      .catch((error) => this.status(`No sound (${error.message}); the show goes on silently.`))
      .finally(() => (this.openingSound = false));
  }

  onKey(event, pressed) {
    if (!this.run || this.run.ended) return;
    const stroke = keyStroke(this.dravel, event);
    if (!stroke) return;
    event.preventDefault();
    if (event.repeat) return;
    if (pressed) this.startSound();
    this.run.key(stroke, pressed);
    if (pressed && this.run.stop === Stop.keyWait) this.step(); // the key it waited for
    if (pressed && this.held) {
      this.held = false;
      this.endPause();
    }
    this.continue();
  }

  onVisibility() {
    this.hidden = document.hidden;
    const running = this.run && !this.run.ended;
    if (this.hidden) {
      this.sound?.pause();
      this.card?.pause();
      this.pausedSince ??= performance.now();
      if (running) {
        this.statusBeforePause = this.elements.status.textContent;
        this.status(`Paused at frame ${this.run.machineFrame} while the tab is hidden.`);
      }
    } else {
      this.sound?.resume();
      this.card?.resume();
      if (!this.held) this.endPause();
      if (running && this.statusBeforePause !== undefined) this.status(this.statusBeforePause);
      this.statusBeforePause = undefined;
      this.continue();
    }
  }

  endPause() {
    if (this.pausedSince === null) return;
    this.pausedTime += performance.now() - this.pausedSince;
    this.pausedSince = null;
  }

  // Goes on running while the run has nothing to wait for.
  continue() {
    if (!this.run || this.run.ended || this.held || this.run.stop === Stop.keyWait) return;
    if (this.unpaced) {
      this.unpacedTimer.port2.postMessage(null);
    } else {
      this.runPaced();
    }
  }

  runPaced() {
    if (this.ticking || this.hidden) return;
    this.ticking = true;
    try {
      while (!this.unpaced && this.run.stop === Stop.retrace && this.sound.queued < leadSamples) this.step();
    } finally {
      this.ticking = false;
    }
  }

  runUnpaced() {
    if (!this.unpaced || this.held || this.hidden) return;
    const until = performance.now() + unpacedSliceMs;
    while (this.run.stop === Stop.retrace && !this.held && performance.now() < until) this.step();
    this.continue();
  }

  // One stop further, and what the stop shows.
  step() {
    const run = this.run;
    const nextFrame = run.machineFrame + 1;
    run.wantNextFrame(!this.unpaced || nextFrame === this.holdAt || performance.now() - this.lastShownFrameAt >= unpacedShownFrameMs);
    const before = run.frameNumber;
    let stop;
    try {
      stop = run.next();
    } catch (error) {
      this.status(`The virtual PC stopped: ${error.message ?? error}`);
      this.run = null;
      throw error;
    }
    if (!this.unpaced) this.sound.play(run.takeSound());
    if (run.frameNumber !== before) {
      this.frameFresh = true;
      this.lastShownFrameAt = performance.now();
    }
    if (this.runStart === null && run.graphics) {
      this.runStart = { time: performance.now(), frame: run.machineFrame };
      if (!this.holdAt) this.status(this.unpaced ? 'The show runs unpaced.' : 'The show is on; Esc ends it.');
    }
    if (stop === Stop.keyWait) this.showText();
    if (stop === Stop.retrace && this.holdAt !== undefined && run.frameNumber === this.holdAt && run.machineFrame === this.holdAt) {
      this.held = true;
      this.pausedSince ??= performance.now();
      this.showFrame();
      this.status(`Held at frame ${this.holdAt}: a key goes on.`);
    }
    if (stop === Stop.ended) this.finish();
  }

  showText() {
    this.view.showPicture(false);
    this.textScreen.draw(this.run.textCells(), this.run.cursor, performance.now() / 1000);
    this.elements.textMirror.textContent = this.run.text();
  }

  showFrame() {
    if (!this.frameFresh) return;
    this.frameFresh = false;
    this.view.showPicture(true);
    this.view.drawFrame(this.run.frame());
  }

  finish() {
    const run = this.run;
    this.showText();
    let summary = `The show ended with status ${run.status}`;
    if (run.endMessage) summary += ` (${run.endMessage})`;
    summary += '.';
    if (this.unpaced && this.runStart) {
      const frames = run.machineFrame - this.runStart.frame;
      const seconds = (performance.now() - this.runStart.time - this.pausedTime) / 1000;
      const showSeconds = frames / framesPerSecond;
      summary += ` It ran ${frames} frames (${showSeconds.toFixed(1)} s) in ${seconds.toFixed(2)} s: ${Math.round(showSeconds / seconds)} times real time.`;
    }
    if (this.unpaced) this.setSoundLink(new Blob([run.soundAsWav()], { type: 'audio/wav' }));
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
    this.elements.status.textContent = text;
  }

  onAnimationFrame(time) {
    requestAnimationFrame((next) => this.onAnimationFrame(next));
    if (!this.run) return;
    if (this.run.graphics) {
      this.showFrame();
    } else {
      this.textScreen.draw(this.run.textCells(), this.run.cursor, time / 1000);
    }
    this.continue();
  }
}
