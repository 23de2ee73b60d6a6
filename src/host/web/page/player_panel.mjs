// The module player's part of the page: a MOD file chosen or dropped, a device and a
// rate, what the loader made of it, the song played and offered as a WAV file.

import { sampleRate } from './sound_output.mjs';
import { wavFile } from './wav_file.mjs';

const speaker = '3';
const speakerRate = '7';
const rates = ['8', '10', '14', '16', '20', '25'];

// A name the PC's DOS can open, from the file's own.
function dosName(name) {
  return name.replace(/[^A-Za-z0-9._-]/g, '_').slice(0, 100) || 'module';
}

export class PlayerPanel {
  constructor(dravel, elements) {
    this.dravel = dravel;
    this.elements = elements;
    this.file = null;
    this.context = null;
    this.source = null;
    dravel.FS.mkdir('/play');

    elements.file.addEventListener('change', () => this.choose(elements.file.files[0]));
    const zone = elements.dropZone;
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('dragging');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('dragging');
      this.choose(event.dataTransfer.files[0]);
    });
    elements.device.addEventListener('change', () => this.offerRates());
    elements.play.addEventListener('click', () => this.play());
    elements.stop.addEventListener('click', () => this.stop());
  }

  choose(file) {
    if (!file) return;
    this.file = file;
    this.elements.play.disabled = false;
    this.status(`${file.name}: choose the device and the rate, then Play.`);
  }

  // The speaker plays at 7 kHz only, and only the speaker does.
  offerRates() {
    const select = this.elements.rate;
    const wanted = this.elements.device.value === speaker ? [speakerRate] : rates;
    const current = select.value;
    select.replaceChildren(...wanted.map((rate) => new Option(rate, rate)));
    select.value = wanted.includes(current) ? current : wanted[wanted.length - 1];
  }

  async play() {
    this.stop();
    const { dravel, elements } = this;
    const file = this.file;
    // Browsers allow sound from a click, before anything is awaited.
    this.context ??= new AudioContext({ sampleRate });
    this.context.resume();
    const path = `/play/${dosName(file.name)}`;
    dravel.FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
    elements.info.hidden = true;
    this.setWav(null, null);

    const device = Number(elements.device.value);
    const rate = Number(elements.rate.value);
    const error = dravel.UTF8ToString(this.withString(path, (p) => dravel._dravel_play_load(p, device, rate)));
    if (error) {
      this.status(error, true);
      dravel.FS.unlink(path);
      return;
    }
    elements.info.textContent = dravel.UTF8ToString(dravel._dravel_play_info());
    elements.info.hidden = false;
    this.status(`Rendering ${file.name}…`);
    await new Promise((done) => setTimeout(done, 0)); // let the page say so first
    const length = dravel._dravel_play_render();
    dravel.FS.unlink(path);
    if (length < 0) {
      this.status('No Sound Blaster answered.', true);
      return;
    }
    const pcm = new Int16Array(dravel.HEAP16.buffer, dravel._dravel_play_song(), length);
    const buffer = this.context.createBuffer(1, Math.max(1, length), sampleRate);
    buffer.getChannelData(0).set(Float32Array.from(pcm, (s) => s / 32768));
    this.setWav(file.name.replace(/\.[^.]*$/, '') + '.wav', pcm);

    this.source = new AudioBufferSourceNode(this.context, { buffer });
    this.source.connect(this.context.destination);
    this.source.onended = () => this.stop();
    this.source.start();
    elements.stop.disabled = false;
    this.status(`Playing ${file.name} (${(length / sampleRate).toFixed(1)} s).`);
  }

  stop() {
    if (!this.source) return;
    this.source.onended = null;
    this.source.stop();
    this.source = null;
    this.elements.stop.disabled = true;
    this.status(`Stopped ${this.file.name}.`);
  }

  // The rendered song as a WAV file behind the download link (null: no link).
  setWav(name, pcm) {
    const link = this.elements.wav;
    if (link.href) URL.revokeObjectURL(link.href);
    link.hidden = name === null;
    if (name === null) {
      link.removeAttribute('href');
      return;
    }
    link.href = URL.createObjectURL(new Blob([wavFile(pcm, sampleRate)], { type: 'audio/wav' }));
    link.download = name;
  }

  // `use` called with `text` as a C string.
  withString(text, use) {
    const pointer = this.dravel.allocateUTF8(text);
    try {
      return use(pointer);
    } finally {
      this.dravel._free(pointer);
    }
  }

  status(text, isError = false) {
    this.elements.status.textContent = text;
    this.elements.status.classList.toggle('error', isError);
  }
}
