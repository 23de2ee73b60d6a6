// The player in the page's inspector, as the window's shows it: the device, the
// rate, the timer and the interrupt controller; the order, pattern and row with
// the rows around it in tracker notation; each channel's sample, note, period,
// step and volume (drawn as the level bars show it) over a strip of its waveform
// with the loop and the playing position.

import { element, hex, setText } from './inspector_parts.mjs';

const rowsAround = 5;
const levelCells = 63;
const levelCell = 4;
const levelHeight = 10;
const stripWidth = 512;
const stripHeight = 36;
const waveColumns = 256;

function drawLevel(canvas, volume) {
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  for (let i = 1; i <= levelCells; i++) {
    // The bar palette: green at the foot to red at the top.
    context.fillStyle = i <= volume ? `rgb(${Math.floor((i * 255) / 63)}, ${Math.floor(((63 - i) * 255) / 63)}, 0)` : 'rgb(40, 40, 40)';
    context.fillRect((i - 1) * levelCell, 0, levelCell - 1, levelHeight);
  }
}

function drawWave(canvas, channel, low, high) {
  const context = canvas.getContext('2d');
  context.fillStyle = 'rgb(20, 24, 32)';
  context.fillRect(0, 0, stripWidth, stripHeight);
  if (channel.length === 0) return;
  const xOf = (offset) => (stripWidth * offset) / channel.length;
  const yOf = (byte) => stripHeight * (1 - byte / 255);
  if (channel.loops) {
    context.fillStyle = 'rgb(60, 60, 110)';
    context.fillRect(xOf(channel.loop_start), 0, xOf(channel.loop_end) - xOf(channel.loop_start), stripHeight);
  }
  context.strokeStyle = 'rgb(120, 220, 140)';
  context.lineWidth = 2;
  context.beginPath();
  for (let c = 0; c < waveColumns; c++) {
    const x = (stripWidth * c) / waveColumns + 1;
    context.moveTo(x, yOf(high[c]));
    context.lineTo(x, yOf(low[c]) + 1);
  }
  context.stroke();
  context.strokeStyle = 'rgb(255, 80, 80)';
  const x = xOf(Math.min(channel.position, channel.length));
  context.beginPath();
  context.moveTo(x, 0);
  context.lineTo(x, stripHeight);
  context.stroke();
}

export class SoundPanel {
  constructor(place) {
    this.setup = { device: element('p'), rate: element('p'), pic: element('p') };
    this.where = element('p');
    this.rows = element('tbody');
    this.channels = [0, 1, 2, 3].map(() => {
      const channel = {
        title: element('p', { className: 'channel-title' }),
        note: element('p'),
        level: element('canvas', { className: 'level', width: levelCells * levelCell, height: levelHeight }),
        volume: element('span'),
        wave: element('canvas', { className: 'wave', width: stripWidth, height: stripHeight }),
      };
      channel.box = element('div', { className: 'channel' }, channel.title, channel.note,
        element('p', { className: 'level-line' }, channel.level, channel.volume), channel.wave);
      return channel;
    });
    place.append(
      element('h3', {}, 'Sound'),
      ...Object.values(this.setup),
      this.where,
      // Wider than a phone: it scrolls, and so takes the keyboard's focus.
      element('table', { className: 'pattern', tabIndex: 0, ariaLabel: 'The pattern around the row playing' }, element('thead', {}, element('tr', {},
        element('th', { scope: 'col' }, 'Row'), ...[0, 1, 2, 3].map((c) => element('th', { scope: 'col' }, `Channel ${c}`)))),
      this.rows),
      ...this.channels.map((channel) => channel.box),
    );
  }

  draw(snapshot, run) {
    const s = snapshot.sound;
    setText(this.setup.device, `Device: ${s.device}`);
    setText(this.setup.rate, `PlaybackRate ${s.rate_khz} kHz; timer divisor ${s.timer_divisor}: ` +
      `${s.interrupts_per_second.toFixed(1)} interrupts a second`);
    setText(this.setup.pic, `PIC mask ${hex(s.pic_mask)} (masked: ${s.masked}), in service ${hex(s.in_service)}, ` +
      `requests ${hex(s.requests)}`);
    this.drawPattern(s.pattern);
    const waves = run.waves();
    s.channels.forEach((c, i) => {
      const shown = this.channels[i];
      setText(shown.title, `Channel ${i}: sample ${c.sample} "${c.name}"`);
      const step = `${c.step >> 8}.${String(Math.floor(((c.step & 0xff) * 1000) / 256)).padStart(3, '0')}`;
      setText(shown.note, `note ${c.note}, period ${c.period}, step ${step} (${hex(c.step, 4)}), ` +
        `effect ${c.effect.toString(16).toUpperCase()}${c.param.toString(16).toUpperCase().padStart(2, '0')}`);
      drawLevel(shown.level, c.volume);
      setText(shown.volume, ` volume ${c.volume}`);
      drawWave(shown.wave, c, waves.subarray(i * 512, i * 512 + 256), waves.subarray(i * 512 + 256, i * 512 + 512));
      shown.wave.title = c.length === 0 ? 'no sample'
        : `${c.length} bytes; ${c.loops ? `loop ${c.loop_start} to ${c.loop_end}` : 'no loop'}; playing at byte ${c.position}`;
    });
  }

  drawPattern(p) {
    setText(this.where, `Order ${p.order} of ${p.song_length}: pattern ${p.pattern}, row ${p.row}`);
    const rows = [];
    for (let r = p.row - rowsAround; r <= p.row + rowsAround; r++) {
      const cells = r < 0 || r > 63 ? Array(5).fill('\u00a0') : [String(r).padStart(2, '0'), ...p.rows[r]];
      rows.push(element('tr', { className: r === p.row ? 'playing' : '' }, ...cells.map((cell) => element('td', {}, cell))));
    }
    this.rows.replaceChildren(...rows);
  }
}
