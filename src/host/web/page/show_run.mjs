// One run of the show on the virtual PC, through the page's C interface.

import { withString } from './c_string.mjs';
import { sampleRate } from './page_audio.mjs';
import { wavFile } from './wav_file.mjs';

export const Stop = Object.freeze({ running: 0, retrace: 1, keyWait: 2, ended: 3 });
// What the PC waits for at a key wait: the dialogue's two questions.
export const Question = Object.freeze({ none: 0, device: 1, rate: 2 });

const frameBytes = 320 * 400 * 4;
const textBytes = 80 * 25 * 2;
const memoryImageWidth = 320;
const dacBytes = 256 * 3;
const waveColumns = 256;

export class ShowRun {
  // The run the C side has now (it keeps one, so a new one ends the last), on the
  // program of page_program.mjs.
  constructor(program) {
    this.program = program;
    this.dravel = program.dravel;
    this.started = false;
    this.liveFrom = this.dravel._dravel_show_live_from(); // its first frame the page sees, the ones before replayed
    // The run's sound so far, as the C side had it at each stop, and its length.
    this.soundParts = [];
    this.soundLength = 0;
  }

  // A new run from power-on.
  static fresh(program) {
    program.dravel._dravel_show_new();
    return new ShowRun(program);
  }

  // A run that replays to the moment a link names (keys=36&frame=10000) and holds
  // there: { run } or { error } (in words; the run there was goes on).
  static open(program, link) {
    const dravel = program.dravel;
    const error = dravel.UTF8ToString(withString(dravel, link, (text) => dravel._dravel_show_open(text)));
    if (error) return { error };
    return { run: new ShowRun(program) };
  }

  // A run that makes this one's `frame` again and goes on from there.
  seek(frame) {
    this.dravel._dravel_show_seek(frame);
    return new ShowRun(this.program);
  }

  // The link's text for `frame` of this run (run_moment.hpp), and the count of
  // keys the run has had, which the text changes with.
  moment(frame) { return this.dravel.UTF8ToString(this.dravel._dravel_show_moment(frame)); }
  get keysGiven() { return this.dravel._dravel_show_keys_given(); }

  // Runs the program to its next stop (a retrace, a key wait or the end): a promise
  // of the stop, settled before anything else of the page runs.
  async next() {
    if (this.started) {
      await this.program.resume();
    } else {
      this.started = true;
      await this.program.start();
    }
    this.keepSound();
    return this.stop;
  }

  keepSound() {
    const length = this.dravel._dravel_show_sound_length();
    if (length === 0) return;
    this.soundParts.push(new Int16Array(this.dravel.HEAP16.buffer, this.dravel._dravel_show_sound(), length).slice());
    this.soundLength += length;
  }

  get stop() { return this.dravel._dravel_show_stop(); }
  get ended() { return this.stop === Stop.ended; }
  get status() { return this.dravel._dravel_show_status(); }
  get endMessage() { return this.dravel.UTF8ToString(this.dravel._dravel_show_end_message()); }

  key(stroke, pressed) { this.dravel._dravel_show_key(stroke.scanCode, stroke.charCode, pressed ? 1 : 0); }

  // Whether the frame of the next stop is composed; and the frame to hold at
  // (undefined for none): composed whether wanted or not, and none after it.
  wantNextFrame(wanted) { this.dravel._dravel_show_want_next_frame(wanted ? 1 : 0); }
  // How many retraces the next stop comes after (or at the frame to hold at).
  stopAfterFrames(frames) { this.dravel._dravel_show_stop_after_frames(frames); }
  holdAt(frame) { this.dravel._dravel_show_hold_at(frame ?? -1); }
  get graphics() { return this.dravel._dravel_show_graphics() !== 0; }
  // The frame the run is in (the last one whose retrace came; -1 before the first),
  // and the last one composed (-1 before the first).
  get machineFrame() { return this.dravel._dravel_show_machine_frame(); }
  get frameNumber() { return this.dravel._dravel_show_frame_number(); }
  // The last composed frame, RGBA, 320 x 400; a view valid until the next call in.
  frame() { return new Uint8ClampedArray(this.dravel.HEAPU8.buffer, this.dravel._dravel_show_frame(), frameBytes); }

  // The scenes begun so far (0 to 4), the last one's name, and the question asked
  // at a key wait.
  get scene() { return this.dravel._dravel_show_scene(); }
  get sceneName() { return this.dravel.UTF8ToString(this.dravel._dravel_show_scene_name()); }
  get question() { return this.dravel._dravel_show_question(); }

  // The run's sound so far, 48 kHz mono (its length in samples is soundLength): a
  // copy of it from sample `start` on, and all of it as a WAV file's bytes.
  soundSince(start) {
    let part = this.soundParts.length;
    let at = this.soundLength;
    while (part > 0 && at > start) at -= this.soundParts[--part].length;
    const since = new Int16Array(this.soundLength - start);
    for (let out = at - start; part < this.soundParts.length; out += this.soundParts[part++].length) {
      const samples = this.soundParts[part];
      if (out >= 0) since.set(samples, out);
      else since.set(samples.subarray(-out), 0);
    }
    return since;
  }
  soundAsWav() { return wavFile(this.soundSince(0), sampleRate); }

  // The 80 x 25 cells (character, attribute) and the cursor (row * 80 + column).
  textCells() { return new Uint8Array(this.dravel.HEAPU8.buffer, this.dravel._dravel_show_text_screen(), textBytes); }
  get cursor() { return this.dravel._dravel_show_cursor(); }
  text() { return this.dravel.UTF8ToString(this.dravel._dravel_show_text_utf8()); }

  // The machine now, decoded for the inspector (snapshot_json.hpp), and the
  // snapshot's arrays: views valid until the next call in.
  inspect() { return JSON.parse(this.dravel.UTF8ToString(this.dravel._dravel_show_inspect())); }
  memoryImage(view, rows) {
    const pointer = this.dravel._dravel_show_memory_image(view);
    return new Uint8ClampedArray(this.dravel.HEAPU8.buffer, pointer, memoryImageWidth * rows * 4);
  }
  dac() { return new Uint8Array(this.dravel.HEAPU8.buffer, this.dravel._dravel_show_dac(), dacBytes); }

  // The beam (beam_frame.hpp), while the inspector's panel watches it: the frames
  // there are now ({frame, complete, finished, title, counts}), one of them as its
  // data's JSON text (the bytes --beam writes), and its picture as RGBA with the
  // legend's groups whose bits are set (a view valid until the next call in).
  watchBeam(watched) { this.dravel._dravel_show_watch_beam(watched ? 1 : 0); }
  beamFrames() { return JSON.parse(this.dravel.UTF8ToString(this.dravel._dravel_show_beam_frames())); }
  beamText(frame) { return this.dravel.UTF8ToString(this.dravel._dravel_show_beam(frame)); }
  beamPicture(frame, legend, { groups, interrupts, waits }) {
    const pointer = this.dravel._dravel_show_beam_picture(frame, groups, interrupts ? 1 : 0, waits ? 1 : 0);
    return new Uint8ClampedArray(this.dravel.HEAPU8.buffer, pointer, legend.width * legend.height * 4);
  }
  // The picture's size and the device groups (colour, the devices of the data).
  static beamLegend(dravel) { return JSON.parse(dravel.UTF8ToString(dravel._dravel_beam_legend())); }
  // Channel c's lowest bytes at c * 512, its highest at c * 512 + 256.
  waves() { return new Uint8Array(this.dravel.HEAPU8.buffer, this.dravel._dravel_show_waves(), 4 * 2 * waveColumns); }
}
