// The sound card's side: plays the chunks the page sends, in order, and silence when
// none is waiting or while paused; tells the page how many samples it has played,
// every few blocks. Besides chunks the page sends 'pause', 'resume' and 'drop'
// (forget what is queued: the page counts it as played).

const reportEvery = 1024;

class DravelSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.played = 0;
    this.reported = 0;
    this.paused = false;
    this.port.onmessage = (event) => this.take(event.data);
  }

  take(message) {
    if (message === 'pause') {
      this.paused = true;
    } else if (message === 'resume') {
      this.paused = false;
    } else if (message === 'drop') {
      for (const chunk of this.chunks) this.played += chunk.length;
      this.played -= this.offset;
      this.chunks = [];
      this.offset = 0;
      this.reported = this.played;
      this.port.postMessage(this.played); // after any report the page had yet to read
    } else {
      this.chunks.push(message);
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let filled = 0;
    while (!this.paused && filled < out.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const count = Math.min(out.length - filled, chunk.length - this.offset);
      out.set(chunk.subarray(this.offset, this.offset + count), filled);
      filled += count;
      this.offset += count;
      if (this.offset === chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    out.fill(0, filled);
    this.played += filled;
    if (this.played - this.reported >= reportEvery || (filled < out.length && this.played !== this.reported)) {
      this.reported = this.played;
      this.port.postMessage(this.played);
    }
    return true;
  }
}

registerProcessor('dravel-sound', DravelSound);
