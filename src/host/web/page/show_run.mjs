// One run of the show on the virtual PC, through the page's C interface.

import { sampleRate } from './page_audio.mjs';
import { wavFile } from './wav_file.mjs';

export const Stop = Object.freeze({ running: 0, retrace: 1, keyWait: 2, ended: 3 });
// What the PC waits for at a key wait: the dialogue's two questions.
export const Question = Object.freeze({ none: 0, device: 1, rate: 2 });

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

  // The scenes begun so far (0 to 4), the last one's name, and the question asked
  // at a key wait.
  get scene() { return this.dravel._dravel_show_scene(); }
  get sceneName() { return this.dravel.UTF8ToString(this.dravel._dravel_show_scene_name()); }
  get question() { return this.dravel._dravel_show_question(); }

  // The run's sound so far, 48 kHz mono: its length in samples, a copy of it from
  // sample `start` on, and all of it as a WAV file's bytes.
  get soundLength() { return this.dravel._dravel_show_sound_length(); }
  soundSince(start) { return this.sound().slice(start); }
  soundAsWav() { return wavFile(this.sound(), sampleRate); }

  // A view valid until the next call in.
  sound() { return new Int16Array(this.dravel.HEAP16.buffer, this.dravel._dravel_show_sound(), this.soundLength); }

  // The 80 x 25 cells (character, attribute) and the cursor (row * 80 + column).
  textCells() { return new Uint8Array(this.dravel.HEAPU8.buffer, this.dravel._dravel_show_text_screen(), textBytes); }
  get cursor() { return this.dravel._dravel_show_cursor(); }
  text() { return this.dravel.UTF8ToString(this.dravel._dravel_show_text_utf8()); }
}
