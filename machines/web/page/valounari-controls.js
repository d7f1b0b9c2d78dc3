// The page's controls beside the keyboard: a screenshot (the button and Ctrl+Alt+S, which the
// game never sees), "Save game" (the keys so far as a key script download), the arrows typing
// 8 4 5 6 when the player chooses it (remembered), and a gamepad through the Gamepad API. Each gives the game the keys it reads, through the page's
// own key path (valounariPage.standIn), so that the game cannot tell them from typed keys.
'use strict';

const valounariControls = (() => {
  const ArrowsKey = 'valounari-arrows';
  const Arrows = {ArrowUp: ['Digit8', '8'], ArrowLeft: ['Digit4', '4'],
                  ArrowDown: ['Digit5', '5'], ArrowRight: ['Digit6', '6']};
  // The standard gamepad layout: buttons 12-15 the d-pad, 0 (A) Enter, 1 (B) Backspace,
  // 2 (X) Space; the left stick (axes 0, 1) as the d-pad past half way, let go under a quarter.
  const PadButtons = [[12, 'Digit8', '8'], [14, 'Digit4', '4'], [13, 'Digit5', '5'],
                      [15, 'Digit6', '6'], [0, 'Enter', 'Enter'], [1, 'Backspace', 'Backspace'],
                      [2, 'Space', ' ']];
  const StickPress = 0.5;
  const StickRelease = 0.25;

  const canvas = document.getElementById('screen');
  const shotButton = document.getElementById('screenshot');
  const saveButton = document.getElementById('save-game');
  const arrowsButton = document.getElementById('arrows');
  let arrowsOn = false;
  let shots = 0;  // screenshots asked for, for the tests
  let lastShot = Promise.resolve(null);  // the latest screenshot's PNG once made, for the tests
  let lastSave = null;  // the latest saved key script, for the tests
  const heldArrows = new Map();  // code of an arrow down -> the digit it went down as
  let swallowS = false;  // Ctrl+Alt+S went down: its S going up is not the game's either

  function stamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
        two(d.getMinutes()) + two(d.getSeconds());
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // The 640 x 480 picture as it is, saved as a PNG download.
  function screenshot() {
    shots += 1;
    lastShot = new Promise((resolve) => canvas.toBlob((blob) => {
      if (blob) download(blob, 'valounari-' + stamp() + '.png');
      resolve(blob);
    }, 'image/png'));
  }

  // The keys played so far as a key script, which `valounari --headless --keys FILE` replays.
  // While a script is watched, that script as it is: the player played no key of it.
  function saveGame() {
    const watched = valounariPage.watchedScript();
    const text = watched ? new TextDecoder().decode(watched) : valounariPage.savedKeys();
    if (text === null) return;
    lastSave = text;
    download(new Blob([watched || text], {type: 'text/plain'}), 'valounari-' + stamp() + '.keys');
  }

  function setArrows(on, remember) {
    arrowsOn = on;
    arrowsButton.setAttribute('aria-pressed', on ? 'true' : 'false');
    if (!remember) return;
    try {
      localStorage.setItem(ArrowsKey, on ? 'on' : 'off');
    } catch (e) {
      // Not kept: private browsing, storage full.
    }
  }

  // A key event before the page's key path: null to let it go on as it is, 'taken' when it is
  // the page's own (the game never sees it), or the [code, key] it stands for.
  function key(e, down) {
    if (e.code === 'KeyS' && (down ? e.ctrlKey && e.altKey : swallowS)) {
      swallowS = down;
      if (down && !e.repeat) screenshot();
      return 'taken';
    }
    if (!down && heldArrows.has(e.code)) {
      const digit = heldArrows.get(e.code);
      heldArrows.delete(e.code);
      return digit;
    }
    if (down && arrowsOn && Arrows[e.code]) {
      heldArrows.set(e.code, Arrows[e.code]);
      return Arrows[e.code];
    }
    return null;
  }

  // ---- the gamepad: looked at every frame while one is connected.
  const pads = new Map();  // index -> {buttons: Set of PadButtons rows down, x, y}
  let polling = false;

  function gamepads() {
    try {
      return Array.from((navigator.getGamepads && navigator.getGamepads()) || []);
    } catch (e) {
      return [];  // refused by a permissions policy
    }
  }

  function stickSide(held, value, low, high) {
    const size = Math.abs(value);
    if (size > StickPress) return value < 0 ? low : high;
    if (size < StickRelease) return null;
    return held;
  }

  function pollPads() {
    const seen = new Set();
    for (const gamepad of gamepads()) {
      if (!gamepad || gamepad.connected === false) continue;
      seen.add(gamepad.index);
      let state = pads.get(gamepad.index);
      if (!state) pads.set(gamepad.index, state = {buttons: new Set(), x: null, y: null});
      for (const row of PadButtons) {
        const button = gamepad.buttons[row[0]];
        const pressed = !!button && (button.pressed || button.value > 0.5);
        if (pressed === state.buttons.has(row)) continue;
        if (pressed) state.buttons.add(row); else state.buttons.delete(row);
        valounariPage.standIn(row[1], row[2], pressed);
      }
      const axes = gamepad.axes || [];
      const x = stickSide(state.x, axes[0] || 0, PadButtons[1], PadButtons[3]);
      const y = stickSide(state.y, axes[1] || 0, PadButtons[0], PadButtons[2]);
      for (const [old, now] of [[state.x, x], [state.y, y]]) {
        if (old === now) continue;
        if (old) valounariPage.standIn(old[1], old[2], false);
        if (now) valounariPage.standIn(now[1], now[2], true);
      }
      state.x = x;
      state.y = y;
    }
    // A gamepad gone lets go of what it held.
    for (const [index, state] of pads) {
      if (seen.has(index)) continue;
      for (const row of state.buttons) valounariPage.standIn(row[1], row[2], false);
      for (const row of [state.x, state.y]) if (row) valounariPage.standIn(row[1], row[2], false);
      pads.delete(index);
    }
    polling = pads.size > 0;
    if (polling) requestAnimationFrame(pollPads);
  }

  function startPolling() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(pollPads);
  }
  window.addEventListener('gamepadconnected', startPolling);

  function barButton(button, action) {
    button.addEventListener('pointerdown', (e) => e.preventDefault());
    button.addEventListener('click', (e) => {
      action();
      if (e.detail > 0) document.getElementById('game').focus();
    });
  }
  barButton(shotButton, screenshot);
  barButton(saveButton, saveGame);
  barButton(arrowsButton, () => setArrows(!arrowsOn, true));
  let stored = null;
  try {
    stored = localStorage.getItem(ArrowsKey);
  } catch (e) {
    stored = null;
  }
  setArrows(stored === 'on', false);
  if (gamepads().some((g) => g)) startPolling();

  return {
    key,
    test: {
      arrowsOn: () => arrowsOn,
      shots: () => shots,
      // The latest screenshot as a data: URL once it is made, or null.
      lastShot: () => lastShot.then((blob) => new Promise((resolve) => {
        if (!blob) return resolve(null);
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result);
        reader.readAsDataURL(blob);
      })),
      gamepads: () => pads.size,
      lastSave: () => lastSave,
    },
  };
})();
