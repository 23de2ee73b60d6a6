// The inspector's survey of a whole run, in a worker with its own instance of the
// virtual PC: the run's input replayed headless to the end (half a second or so),
// for the scrubber's length and scene marks, while the page goes on. A run whose
// input ends before the dialogue has its answers stops at the dialogue.
//
// It takes { request, link } (a link's text, run_moment.hpp, whose frame lies past
// the end) and answers { request, survey }: { frames, scene_starts }, or null for
// a text that is no link.

import { withString } from './c_string.mjs';
import { loadProgram } from './page_program.mjs';

const starting = loadProgram();

onmessage = async ({ data: { request, link } }) => {
  const program = await starting;
  const dravel = program.dravel;
  const error = dravel.UTF8ToString(withString(dravel, link, (pointer) => dravel._dravel_show_open(pointer)));
  if (error) return postMessage({ request, survey: null });
  await program.start(); // to the end, or to a key the input does not hold
  const frames = dravel._dravel_show_machine_frame() + 1; // through the last retrace
  const starts = JSON.parse(dravel.UTF8ToString(dravel._dravel_show_scene_starts()));
  postMessage({ request, survey: { frames, scene_starts: starts } });
};
