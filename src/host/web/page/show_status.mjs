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

export function pausedStatus(reason, run, holdAt) {
  switch (reason) {
    case 'hidden': return `Paused at frame ${run.machineFrame} while the tab is hidden.`;
    case 'held': return `Held at frame ${holdAt}: a key goes on.`;
    case 'player': return `Paused at frame ${run.machineFrame} for the module player: a key or a tap on the screen goes on.`;
    case 'paused': return `Paused at frame ${run.machineFrame}: Play or a key goes on.`;
  }
  throw new Error(`no words for the pause '${reason}'`);
}
