// The show's sound: the card, an AudioWorklet node in the page's context, plays at
// its own clock, the one real clock of the run: the show runs ahead of what it has
// played by a short lead, so the sound paces the virtual PC. Without a card the
// host's clock paces it, silently.

import { sampleRate } from './page_audio.mjs';

const slackSamples = 0.2 * sampleRate;

export class SoundOutput {
  // The card in the page's context (PageAudio); `onPlayed` is called as it takes
  // samples.
  static async open(audio, onPlayed) {
    const context = await audio.open();
    const node = new AudioWorkletNode(context, 'dravel-sound', { numberOfInputs: 0, outputChannelCount: [1] });
    node.connect(context.destination);
    return new SoundOutput(audio, node, onPlayed);
  }

  constructor(audio, node, onPlayed) {
    this.audio = audio;
    this.node = node;
    this.sent = 0;
    this.played = 0;
    this.paused = false;
    node.port.onmessage = (event) => {
      this.played = event.data;
      this.tellSounding();
      onPlayed();
    };
  }

  play(pcm) {
    const samples = new Float32Array(pcm.length);
    for (let i = 0; i < pcm.length; i++) samples[i] = pcm[i] / 32768;
    this.sent += samples.length;
    this.node.port.postMessage(samples, [samples.buffer]); // hands the buffer over: its length is 0 after
    this.tellSounding();
  }

  // Samples sent but not yet played.
  get queued() { return this.sent - this.played; }
  // Whether the card plays now: the page's context runs. Asked when the show is to
  // be heard, so a context asleep wakes (until it has, the host's clock paces).
  playsNow() {
    this.audio.wake();
    return this.audio.running;
  }
  // Holds what is queued, and plays it on resume.
  pause() {
    this.paused = true;
    this.node.port.postMessage('pause');
    this.tellSounding();
  }
  resume() {
    this.paused = false;
    this.node.port.postMessage('resume');
    this.tellSounding();
  }
  // Forgets what is queued, which counts as played.
  drop() {
    this.played = this.sent;
    this.node.port.postMessage('drop');
    this.tellSounding();
  }

  // The page's context sleeps while the card has nothing to play.
  tellSounding() { this.audio.sounds(this, !this.paused && this.queued > 0); }
}

// The same pacing by the host's clock, for when no card plays, and for slow motion:
// the run at 1/2 or 1/4 of its speed.
export class ClockOutput {
  constructor(slowdown = 1) {
    this.sent = 0;
    this.slowdown = slowdown;
    this.start = performance.now();
    this.pausedAt = null;
  }

  play(pcm) { this.pass(pcm.length); }
  // Samples that count without being heard.
  pass(samples) { this.sent += samples; }
  // Behind by more than a moment (the PC waited for a key, or ran as fast as it
  // goes), the clocks are aligned again rather than caught up.
  get queued() {
    const now = this.pausedAt ?? performance.now();
    const queued = this.sent - ((now - this.start) / 1000 / this.slowdown) * sampleRate;
    if (queued >= -slackSamples) return queued;
    this.align(now);
    return 0;
  }
  setSlowdown(factor) {
    this.slowdown = factor;
    this.align(this.pausedAt ?? performance.now());
  }
  align(now) { this.start = now - (this.sent / sampleRate) * 1000 * this.slowdown; }
  pause() { this.pausedAt ??= performance.now(); }
  resume() {
    if (this.pausedAt === null) return;
    this.start += performance.now() - this.pausedAt;
    this.pausedAt = null;
  }
}
