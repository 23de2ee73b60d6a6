// The module player's part of the page: a MOD file chosen or dropped, a device and a
// rate, what the loader made of it (the song and the samples that hold sound), the
// song played and offered as a WAV file. The song is rendered in a worker
// (player_worker.mjs), so the page and the show go on meanwhile; it plays in the
// page's one AudioContext, and the show pauses while it does.

import { sampleRate } from './page_audio.mjs';

const speaker = '3';
const speakerRate = '7';
const rates = ['8', '10', '14', '16', '20', '25'];

export class PlayerPanel {
  constructor(audio, elements) {
    this.audio = audio;
    this.elements = elements;
    this.file = null;
    this.worker = null;
    this.request = 0; // the number of the last request; answers to older ones are late
    this.source = null;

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
    this.worker ??= this.startWorker();
    this.elements.play.disabled = false;
    this.status(`${file.name}: choose the device and the rate, then Play.`);
  }

  startWorker() {
    const worker = new Worker(new URL('player_worker.mjs', import.meta.url), { type: 'module' });
    worker.onmessage = (event) => this.answer(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      this.worker = null; // the next Play starts another
      this.status(`The player could not start: ${event.message ?? 'its worker failed'}`, true);
    };
    return worker;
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
    this.audio.open().catch(() => {}); // from the click, where browsers allow sound; a failure shows at playing
    const { elements, file } = this;
    this.worker ??= this.startWorker();
    const request = ++this.request;
    elements.info.hidden = true;
    this.setWav(null, null);
    this.status(`Rendering ${file.name}…`);
    const bytes = await file.arrayBuffer();
    this.worker.postMessage({ request, name: file.name, bytes, device: Number(elements.device.value),
      rate: Number(elements.rate.value) }, [bytes]);
  }

  answer(answer) {
    if (answer.request !== this.request) return;
    if (answer.error) {
      this.status(answer.error, true);
    } else if (answer.info) {
      this.showInfo(answer.info);
    } else {
      this.playSong(answer).catch((error) => this.status(`No sound: ${error.message}`, true));
    }
  }

  async playSong({ samples, wav }) {
    const name = this.file.name;
    this.setWav(name.replace(/\.[^.]*$/, '') + '.wav', wav);
    const context = await this.audio.open();
    const buffer = new AudioBuffer({ length: Math.max(1, samples.length), numberOfChannels: 1, sampleRate });
    buffer.copyToChannel(samples, 0);
    this.audio.hear(this);
    this.source = new AudioBufferSourceNode(context, { buffer });
    this.source.connect(context.destination);
    this.source.onended = () => this.stop();
    this.source.start();
    this.audio.sounds(this, true);
    this.elements.stop.disabled = false;
    this.status(`Playing ${name} (${(samples.length / sampleRate).toFixed(1)} s).`);
  }

  // The show is heard now.
  silence() { this.stop(); }

  stop() {
    if (!this.source) return;
    this.source.onended = null;
    this.source.stop();
    this.source = null;
    this.audio.sounds(this, false);
    this.elements.stop.disabled = true;
    this.status(`Stopped ${this.file.name}.`);
  }

  // The song and the samples that hold sound, as tables.
  showInfo(info) {
    const cell = (tag, text) => Object.assign(document.createElement(tag), { textContent: String(text) });
    const row = (...cells) => {
      const tr = document.createElement('tr');
      tr.append(...cells);
      return tr;
    };
    const song = this.elements.info.querySelector('.song tbody');
    song.replaceChildren(
      row(cell('th', 'Name'), cell('td', info.name)),
      row(cell('th', 'Orders'), cell('td', info.orders)),
      row(cell('th', 'Patterns'), cell('td', info.patterns)),
      row(cell('th', 'Restart at order'), cell('td', info.restart)),
    );
    const samples = this.elements.info.querySelector('.samples tbody');
    samples.replaceChildren(...info.samples.map((s) => row(
      cell('td', s.number),
      cell('td', s.name),
      cell('td', s.length),
      cell('td', s.loop_start === s.loop_end ? 'none' : `${s.loop_start}–${s.loop_end}`),
      cell('td', s.volume),
    )));
    this.elements.info.hidden = false;
  }

  // The rendered song as a WAV file behind the download link (null: no link).
  setWav(name, bytes) {
    const link = this.elements.wav;
    if (link.href) URL.revokeObjectURL(link.href);
    link.hidden = name === null;
    if (name === null) {
      link.removeAttribute('href');
      return;
    }
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' }));
    link.download = name;
  }

  status(text, isError = false) {
    this.elements.status.textContent = text;
    this.elements.status.classList.toggle('error', isError);
  }
}
