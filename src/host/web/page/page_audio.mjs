// The page's one AudioContext, opened at the first key or tap (browsers allow sound
// from there), at the audio path's own 48 kHz (the browser resamples for the
// device); and who is heard: the show or the module player, one at a time.

export const sampleRate = 48000;

export class PageAudio {
  constructor() {
    this.context = null;
    this.worklet = null; // the sound card's processor, loaded into the context
    this.heard = null;
  }

  // The context, created or resumed; call from a key or click handler. Resolves once
  // the sound card's processor is loaded; rejects when the browser gives no sound.
  open() {
    try {
      if (!this.context) {
        this.context = new AudioContext({ sampleRate, latencyHint: 'interactive' });
        this.worklet = this.context.audioWorklet.addModule(new URL('sound_worklet.js', import.meta.url));
      }
    } catch (error) {
      return Promise.reject(error);
    }
    this.context.resume().catch(() => {}); // refused: the context stays suspended, which its state tells
    return this.worklet.then(() => this.context);
  }

  get running() { return this.context?.state === 'running'; }

  // `listener` is heard from now on: the one heard before falls silent (its
  // silence() is called).
  hear(listener) {
    if (this.heard === listener) return;
    const before = this.heard;
    this.heard = listener;
    before?.silence();
  }
}
