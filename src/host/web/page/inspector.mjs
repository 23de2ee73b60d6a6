// The inspector in the page, beside the PC's screen: the show's state (frame and
// virtual time, how time goes, scene, NoteCounter and what the scene waits for)
// with the time controls (pause, one frame, slow motion, and a scrubber over the
// whole run with the scene starts marked), then the display, the sound and the
// beam. F1 or its button opens and closes it. It draws snapshots of the machine,
// decoded by the C++ side (ShowRun.inspect), ten a second while the show runs and
// each new frame while it is paused or stepped, looking when the show draws (each
// frame while it runs, and at each change); closed, or with nothing changing, it
// costs nothing.

import { BeamPanel } from './beam_panel.mjs';
import { DisplayPanel } from './display_panel.mjs';
import { element, setText } from './inspector_parts.mjs';
import { SoundPanel } from './sound_panel.mjs';
import { ShowRun, Stop } from './show_run.mjs';

const refreshMs = 100;
const framesPerSecond = 70.086;
const sceneNames = ['title', 'scroller', 'phone list', 'credits'];

// How the run's time goes, in one line.
function timeState(show) {
  const run = show.run;
  if (run.ended) return 'the show is over';
  if (run.stop === Stop.keyWait) return 'the PC waits for a key';
  if (show.pauses.has('hidden')) return 'paused while the tab is hidden';
  if (show.pauses.has('player')) return 'paused while the module player plays';
  if (show.paused) return 'paused';
  if (show.fast) return 'as fast as it goes, without sound';
  return show.slowdown > 1 ? `at 1/${show.slowdown} speed, without sound` : 'at full speed';
}

export class Inspector {
  // `show` the ShowPage; `elements`: the inspector's section, its button, and the
  // places of its three panels.
  constructor(show, elements) {
    this.show = show;
    this.elements = elements;
    this.open = false;
    this.shownRun = null;
    this.shownFrame = -1;
    this.shownAt = -Infinity;
    this.survey = null;
    this.surveyed = null; // what the survey was asked for: the run and its keys
    this.surveyRequest = 0;
    this.worker = null;
    this.scrubberHeld = false;
    this.buildShowPanel(elements.show);
    this.display = new DisplayPanel(elements.display);
    this.sound = new SoundPanel(elements.sound);
    this.beam = new BeamPanel(elements.beam, ShowRun.beamLegend(show.dravel), () => this.show.stepFrame());
    this.beam.onToggle(() => this.refresh());

    show.onDrawn = (time) => this.look(time);
    elements.button.addEventListener('click', () => this.toggle());
    document.addEventListener('keydown', (event) => {
      if (event.key !== 'F1' || event.ctrlKey || event.altKey || event.metaKey) return;
      event.preventDefault();
      if (!event.repeat) this.toggle();
    });
  }

  toggle() {
    this.open = !this.open;
    this.elements.section.hidden = !this.open;
    this.elements.button.setAttribute('aria-expanded', String(this.open));
    this.elements.layout.classList.toggle('inspecting', this.open);
    window.dispatchEvent(new Event('resize')); // the screen's room changed
    this.shownFrame = -1;
    if (this.open) this.refresh();
    else this.show.run?.watchBeam(false);
  }

  buildShowPanel(place) {
    this.state = {
      frame: element('p'),
      time: element('p'),
      scene: element('p'),
      notes: element('p'),
      waits: element('p', { className: 'waits' }),
    };
    const play = element('button', { type: 'button', className: 'play' }, 'Pause');
    play.addEventListener('click', () => this.show.setPaused(!this.show.paused));
    const step = element('button', { type: 'button' }, 'One frame');
    step.addEventListener('click', () => this.show.stepFrame());
    const speeds = element('fieldset', { className: 'speeds' }, element('legend', {}, 'Speed'));
    for (const factor of [4, 2, 1]) {
      const radio = element('input', { type: 'radio', name: 'inspector-speed', value: String(factor), checked: factor === 1 });
      radio.addEventListener('change', () => this.show.setSlowdown(factor));
      speeds.append(element('label', {}, radio, factor === 1 ? '1' : `1/${factor}`));
    }
    this.playButton = play;
    this.stepButton = step;

    const scrubber = element('input', { type: 'range', min: '1', max: '2', value: '1', disabled: true,
      ariaLabel: 'The frame to go to' });
    scrubber.addEventListener('input', () => {
      this.scrubberHeld = true;
      setText(this.scrubberText, `frame ${scrubber.value}`);
    });
    scrubber.addEventListener('change', () => {
      this.scrubberHeld = false;
      this.seek(Number(scrubber.value));
    });
    this.scrubber = scrubber;
    this.scrubberText = element('span', { className: 'scrubber-text' }, 'surveying the whole run…');
    this.marks = element('div', { className: 'scene-marks' });
    const goTo = element('input', { type: 'number', min: '1', step: '1', inputMode: 'numeric', ariaLabel: 'Frame' });
    const form = element('form', { className: 'go-to' }, element('label', {}, 'Go to frame ', goTo),
      element('button', { type: 'submit' }, 'Go'));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      const frame = Number(goTo.value);
      if (Number.isInteger(frame) && frame >= 1) this.seek(frame);
    });
    place.append(
      element('div', { className: 'state' }, ...Object.values(this.state)),
      element('div', { className: 'time-buttons' }, play, step, speeds),
      element('div', { className: 'scrubber' }, scrubber, this.marks, this.scrubberText),
      form,
    );
  }

  seek(frame) {
    const last = this.survey ? this.survey.frames - 1 : Infinity;
    this.show.seek(Math.min(frame, Math.max(1, last))).then(() => this.refresh());
  }

  // At each of the show's draws while it is open.
  look(time) {
    if (!this.open || !this.show.run) return;
    const run = this.show.run;
    const frame = this.show.shownFrame;
    const due = this.show.paused || run.ended || run.stop === Stop.keyWait || time - this.shownAt >= refreshMs;
    if (run !== this.shownRun || (frame !== this.shownFrame && due)) this.refresh();
    this.updateTimeControls();
  }

  // A snapshot now, drawn in all three panels.
  refresh() {
    const run = this.show.run;
    if (!run) return;
    const snapshot = run.inspect();
    this.shownRun = run;
    this.shownFrame = this.show.shownFrame;
    this.shownAt = performance.now();
    this.askForSurvey(run);
    this.drawState(snapshot, this.shownFrame);
    this.display.draw(snapshot, run);
    this.sound.draw(snapshot, run);
    run.watchBeam(this.beam.watching);
    this.beam.draw(run, this.show.paused);
    this.updateTimeControls();
  }

  // `frame`: the frame the page names the run by (ShowPage.shownFrame).
  drawState(s, frame) {
    const of = this.survey ? ` of ${this.survey.frames}` : '';
    setText(this.state.frame, `Frame ${frame}${of}, ${s.seconds.toFixed(3)} s of virtual time`);
    setText(this.state.scene, `Scene: ${s.scene}`);
    setText(this.state.notes, `NoteCounter: ${s.note_counter}`);
    setText(this.state.waits, `Waits: ${s.waits}`);
    if (!this.scrubberHeld && this.survey) {
      this.scrubber.value = String(frame);
      setText(this.scrubberText, `frame ${frame}`);
    }
  }

  updateTimeControls() {
    const show = this.show;
    setText(this.state.time, `Time: ${timeState(show)}`);
    setText(this.playButton, show.paused ? 'Play' : 'Pause');
    const atRetrace = show.run && !show.run.ended && show.run.stop === Stop.retrace;
    this.playButton.disabled = !atRetrace;
    this.stepButton.disabled = !atRetrace;
  }

  // The run's length and scene starts, from the worker, asked for anew when the
  // run or its keys change.
  askForSurvey(run) {
    const wanted = `${run.keysGiven}`;
    if (this.surveyed?.run === run && this.surveyed.keys === wanted) return;
    this.surveyed = { run, keys: wanted };
    this.worker ??= this.startWorker();
    this.worker.postMessage({ request: ++this.surveyRequest, link: run.moment(Number.MAX_SAFE_INTEGER) });
  }

  startWorker() {
    const worker = new Worker(new URL('survey_worker.mjs', import.meta.url), { type: 'module' });
    worker.onmessage = ({ data: { request, survey } }) => {
      if (request !== this.surveyRequest || !survey) return;
      this.survey = survey;
      this.drawSurvey();
    };
    return worker;
  }

  drawSurvey() {
    const { frames, scene_starts: starts } = this.survey;
    const last = Math.max(frames, 2) - 1;
    this.scrubber.max = String(last);
    this.scrubber.disabled = false;
    const marks = starts.map((start, i) => {
      const name = sceneNames[i] ?? 'scene';
      const mark = element('button', { type: 'button', className: 'scene-mark', title: `${name} begins at frame ${start}`,
        ariaLabel: `Go to the ${name}, frame ${start}`, style: { left: `${(100 * (start - 1)) / Math.max(1, last - 1)}%` } });
      mark.addEventListener('click', () => this.seek(start));
      return mark;
    });
    this.marks.replaceChildren(...marks);
    this.scrubber.title = `${frames} frames (${(frames / framesPerSecond).toFixed(1)} s)`;
    this.shownFrame = -1; // the frame line names the run's length now
    this.look(performance.now());
  }
}
