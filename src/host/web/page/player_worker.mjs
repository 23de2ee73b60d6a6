// The module player's worker: its own instance of the virtual PC's module, so that
// rendering a song (a second or more for a long one) never stalls the page.
//
// It takes { request, name, bytes, device, rate } and answers, each answer with the
// request's number: { error } when the loader rejects the file; else { info }, what
// the loader made of it, then { samples, wav }, the song as floats for the sound
// card and as a WAV file, or { error } when no Sound Blaster answered.

import { withString } from './c_string.mjs';
import { sampleRate } from './page_audio.mjs';
import { loadProgram } from './page_program.mjs';
import { wavFile } from './wav_file.mjs';

const starting = loadProgram().then(({ dravel }) => {
  dravel.FS.mkdir('/play');
  return dravel;
});

// A name the PC's DOS can open, from the file's own.
function dosName(name) {
  return name.replace(/[^A-Za-z0-9._-]/g, '_').slice(0, 100) || 'module';
}

function render(dravel, { request, name, bytes, device, rate }) {
  const path = `/play/${dosName(name)}`;
  dravel.FS.writeFile(path, new Uint8Array(bytes));
  try {
    const error = dravel.UTF8ToString(withString(dravel, path, (p) => dravel._dravel_play_load(p, device, rate)));
    if (error) return postMessage({ request, error });
    postMessage({ request, info: JSON.parse(dravel.UTF8ToString(dravel._dravel_play_info())) });
    const length = dravel._dravel_play_render();
    if (length < 0) return postMessage({ request, error: 'No Sound Blaster answered.' });
    const pcm = new Int16Array(dravel.HEAP16.buffer, dravel._dravel_play_song(), length);
    const samples = Float32Array.from(pcm, (sample) => sample / 32768);
    const wav = wavFile(pcm, sampleRate);
    postMessage({ request, samples, wav }, [samples.buffer, wav.buffer]);
  } finally {
    dravel.FS.unlink(path);
  }
}

onmessage = async (event) => render(await starting, event.data);
