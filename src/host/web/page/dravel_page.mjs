// The page: the virtual PC's module, the show and the module player.

import createDravel from './dravel.mjs';
import { PlayerPanel } from './player_panel.mjs';
import { ScreenView } from './screen_view.mjs';
import { ShowPage } from './show_page.mjs';
import { TextScreen } from './text_screen.mjs';

const byId = (id) => document.getElementById(id);

async function start() {
  const dravel = await createDravel();
  const view = new ScreenView(byId('screen'), byId('text-screen'), byId('picture'));
  byId('scale').addEventListener('change', (event) => view.setSize(event.target.value));
  byId('full-screen').addEventListener('click', () => view.toggleFullScreen());

  const textScreen = new TextScreen(byId('text-screen'), dravel.FS.readFile('/page/screen_font'));
  const address = new URLSearchParams(location.search);
  const hold = address.get('hold');
  const show = new ShowPage(
    dravel,
    view,
    textScreen,
    {
      screen: byId('screen'),
      textMirror: byId('text-screen-text'),
      status: byId('show-status'),
      unpaced: byId('unpaced'),
      runAgain: byId('run-again'),
      soundLink: byId('show-sound'),
    },
    { unpaced: address.has('unpaced'), holdAt: hold === null ? undefined : Number(hold) },
  );
  show.begin();
  byId('screen').focus();

  new PlayerPanel(dravel, {
    file: byId('module-file'),
    dropZone: byId('drop-zone'),
    device: byId('device'),
    rate: byId('rate'),
    play: byId('play'),
    stop: byId('stop'),
    wav: byId('song-wav'),
    status: byId('player-status'),
    info: byId('module-info'),
  });
}

start().catch((error) => {
  byId('show-status').textContent = `The page could not start: ${error.message ?? error}`;
  throw error;
});
