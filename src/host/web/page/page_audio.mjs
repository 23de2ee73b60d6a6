// The page's one AudioContext, opened at the first key or tap (browsers allow sound
// from there), at the audio path's own 48 kHz (the browser resamples for the
// device); and who is heard: the show or the module player, one at a time.
//
// A running context keeps the browser's audio thread and the sound server busy
// even with nothing to play, so it sleeps (suspended) a moment after the last
// sound ends, and wakes when there is sound to play again. Waking takes a browser
// from a few milliseconds to a second or two.

export const sampleRate = 48000;
const sleepAfterMs = 1000;

export class PageAudio {
  constructor() {
    this.context = null;
    this.worklet = null; // the sound card's processor, loaded into the context
    this.heard = null;
    this.sounding = new Set(); // what plays now: the show's sound card, the player's song
    this.resting = false; // suspended here for want of sound, or waking from it
    this.waking = false;
    this.sleepTimer = null;
  }

  // The context, created or resumed; call from a key or click handler. Resolves once
  // the sound card's processor is loaded; rejects when the browser gives no sound.
  open() {
    try {
      if (!this.context) {
        this.context = new AudioContext({ sampleRate, latencyHint: 'interactive' });
        this.worklet = this.context.audioWorklet.addModule(new URL('sound_worklet.js', import.meta.url));
        this.context.addEventListener('statechange', () => this.onStateChange());
      }
    } catch (error) {
      return Promise.reject(error);
    }
    this.context.resume().catch(() => {}); // refused: the context stays suspended, which its state tells
    return this.worklet.then(() => this.context);
  }

  get running() { return this.context?.state === 'running'; }
  // Whether the page has sound: the context runs, or sleeps until there is sound.
  get ready() { return this.running || this.resting; }

  // There is sound to play: a sleeping context wakes.
  wake() {
    if (!this.resting || this.waking) return;
    this.waking = true;
    this.context.resume().catch(() => {});
  }

  // `listener` is heard from now on: the one heard before falls silent (its
  // silence() is called).
  hear(listener) {
    if (this.heard === listener) return;
    const before = this.heard;
    this.heard = listener;
    before?.silence();
  }

  // `source` has sound to play now (true) or none (false).
  sounds(source, sounding) {
    if (sounding) {
      this.sounding.add(source);
      clearTimeout(this.sleepTimer);
      this.sleepTimer = null;
      this.wake();
    } else if (this.sounding.delete(source)) {
      this.sleepSoon();
    }
  }

  sleepSoon() {
    if (this.sounding.size > 0 || this.sleepTimer !== null) return;
    this.sleepTimer = setTimeout(() => {
      this.sleepTimer = null;
      if (this.sounding.size > 0 || !this.running) return;
      this.resting = true;
      this.waking = false;
      this.context.suspend().catch(() => {});
    }, sleepAfterMs);
  }

  onStateChange() {
    if (!this.running) return;
    this.resting = false;
    this.waking = false;
    this.sleepSoon();
  }
}
