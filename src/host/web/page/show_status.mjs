// The status line's words for a run in progress: what the PC asks for, or which
// scene plays and how.

import { Question } from './show_run.mjs';

const sceneCount = 4;

export function runningStatus(run, fast, slowdown) {
  switch (run.question) {
    case Question.device: return 'The PC asks for the sound device: 1 to 4 (3 for the Sound Blaster).';
    case Question.rate: return 'The PC asks for the rate: 1 to 6 (6 for 25 kHz).';
  }
  const how = fast ? ', as fast as it goes (silent).' : slowdown > 1 ? `, at 1/${slowdown} speed (silent).` : ': Esc ends the show.';
  if (run.scene === 0) return `The PC sets the show up${how}`;
  return `Scene ${run.scene} of ${sceneCount}, the ${run.sceneName}${how}`;
}

// The run paused at `frame`; `heldAt`: the frame a link or the address holds at, if
// the pause is that hold.
export function pausedStatus(reason, frame, heldAt) {
  switch (reason) {
    case 'hidden': return `Paused at frame ${frame} while the tab is hidden.`;
    case 'player': return `Paused at frame ${frame} for the module player: a key or a tap on the screen goes on.`;
    case 'paused':
      if (heldAt !== undefined) return `Held at frame ${heldAt}: a key or Play goes on.`;
      return `Paused at frame ${frame}: Play or a key goes on.`;
  }
  throw new Error(`no words for the pause '${reason}'`);
}

// A link whose keys end at one of the dialogue's questions, before its frame.
export function linkLacksKeys(run, frame) {
  const question = run.question === Question.device ? 'the sound device' : 'the rate';
  return `The link's keys end at the PC's question for ${question}, before frame ${frame}: answer it to go on there.`;
}
