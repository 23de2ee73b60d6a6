// One run of the show on the virtual PC, through the page's C interface.

import { sampleRate } from './sound_output.mjs';
import { wavFile } from './wav_file.mjs';

export const Stop = Object.freeze({ running: 0, retrace: 1, keyWait: 2, ended: 3 });

const frameBytes = 320 * 400 * 4;
const textBytes = 80 * 25 * 2;

export class ShowRun {
  constructor(dravel) {
    this.dravel = dravel;
    this.started = false;
    dravel._dravel_show_new();
  }

  // Runs the program to its next stop (a retrace, a key wait or the end).
  next() {
    if (this.started) {
      this.dravel.resume();
    } else {
      this.started = true;
      this.dravel._dravel_show_start();
    }
    return this.stop;
  }

  get stop() { return this.dravel._dravel_show_stop(); }
  get ended() { return this.stop === Stop.ended; }
  get status() { return this.dravel._dravel_show_status(); }
  get endMessage() { return this.dravel.UTF8ToString(this.dravel._dravel_show_end_message()); }

  key(stroke, pressed) { this.dravel._dravel_show_key(stroke.scanCode, stroke.charCode, pressed ? 1 : 0); }

  // Whether the retrace after this stop composes its frame.
  wantNextFrame(wanted) { this.dravel._dravel_show_want_next_frame(wanted ? 1 : 0); }
  get graphics() { return this.dravel._dravel_show_graphics() !== 0; }
  // The frame being scanned out now, and the last one composed.
  get machineFrame() { return this.dravel._dravel_show_machine_frame(); }
  get frameNumber() { return this.dravel._dravel_show_frame_number(); }
  // The last composed frame, RGBA, 320 x 400; a view valid until the next call in.
  frame() { return new Uint8ClampedArray(this.dravel.HEAPU8.buffer, this.dravel._dravel_show_frame(), frameBytes); }

  // The sound since the last call, 48 kHz mono.
  takeSound() {
    const length = this.dravel._dravel_show_sound_length();
    const pcm = new Int16Array(this.dravel.HEAP16.buffer, this.dravel._dravel_show_sound(), length).slice();
    this.dravel._dravel_show_sound_taken();
    return pcm;
  }

  // All the sound never taken, as a WAV file's bytes.
  soundAsWav() {
    const length = this.dravel._dravel_show_sound_length();
    return wavFile(new Int16Array(this.dravel.HEAP16.buffer, this.dravel._dravel_show_sound(), length), sampleRate);
  }

  // The 80 x 25 cells (character, attribute) and the cursor (row * 80 + column).
  textCells() { return new Uint8Array(this.dravel.HEAPU8.buffer, this.dravel._dravel_show_text_screen(), textBytes); }
  get cursor() { return this.dravel._dravel_show_cursor(); }
  text() { return this.dravel.UTF8ToString(this.dravel._dravel_show_text_utf8()); }
}
