// The show's sound through an AudioWorklet at the audio path's own 48 kHz (the
// browser resamples for the device). The card plays at its own clock, the one real
// clock of the run: the show runs ahead of what it has played by a short lead,
// so the sound paces the virtual PC. Without a sound card the host's clock paces it.

export const sampleRate = 48000;
const slackSamples = 0.2 * sampleRate;

export class SoundOutput {
  // Opens the card; call from a key or click handler, where browsers allow sound.
  // `onPlayed` is called as the card takes samples.
  static async open(onPlayed) {
    const context = new AudioContext({ sampleRate, latencyHint: 'interactive' });
    await context.audioWorklet.addModule(new URL('sound_worklet.js', import.meta.url));
    const node = new AudioWorkletNode(context, 'dravel-sound', { numberOfInputs: 0, outputChannelCount: [1] });
    node.connect(context.destination);
    return new SoundOutput(context, node, onPlayed);
  }

  constructor(context, node, onPlayed) {
    this.context = context;
    this.node = node;
    this.sent = 0;
    this.played = 0;
    node.port.onmessage = (event) => {
      this.played = event.data;
      onPlayed();
    };
  }

  play(pcm) {
    const samples = new Float32Array(pcm.length);
    for (let i = 0; i < pcm.length; i++) samples[i] = pcm[i] / 32768;
    this.sent += samples.length;
    this.node.port.postMessage(samples, [samples.buffer]); // hands the buffer over: its length is 0 after
  }

  // Samples sent but not yet played.
  get queued() { return this.sent - this.played; }
  pause() { return this.context.suspend(); }
  resume() { return this.context.resume(); }
  close() { return this.context.close(); }
}

// The same pacing by the host's clock, for when no card can be opened.
export class ClockOutput {
  constructor() {
    this.sent = 0;
    this.start = performance.now();
    this.pausedAt = null;
  }

  play(pcm) { this.sent += pcm.length; }
  // Behind by more than a moment (the PC waited for a key), the clocks are aligned
  // again rather than caught up.
  get queued() {
    const now = this.pausedAt ?? performance.now();
    const queued = this.sent - ((now - this.start) / 1000) * sampleRate;
    if (queued >= -slackSamples) return queued;
    this.start = now - (this.sent / sampleRate) * 1000;
    return 0;
  }
  pause() { this.pausedAt ??= performance.now(); }
  resume() {
    if (this.pausedAt === null) return;
    this.start += performance.now() - this.pausedAt;
    this.pausedAt = null;
  }
  close() {}
}
