// Watching a game in the page: a key script opened ("Open", or a file dropped on the page) or
// carried by the page's address (valounari-link.js), its hold and speed; and "Share link", which
// puts the game so far, or the one watched, into the address. The page (valounari-page.js)
// plays what it is given and says what keeps it from playing.
'use strict';

const valounariWatch = (() => {
  const game = document.getElementById('game');
  const openButton = document.getElementById('open-script');
  const fileInput = document.getElementById('open-file');
  const shareButton = document.getElementById('share');
  const shareBox = document.getElementById('share-box');
  const shareSaid = document.getElementById('share-said');
  const shareLink = document.getElementById('share-link');
  const replayControls = document.getElementById('replay-controls');
  const holdButton = document.getElementById('replay-hold');
  const speedChoice = document.getElementById('replay-speed');
  let lastLink = null;  // the latest shared address, for the tests

  const kib = (bytes) => Math.ceil(bytes / 1024);

  function speed() {
    return Number(speedChoice.value) || 1;
  }

  // A file from the chooser or a drop.
  function openFile(file) {
    shareBox.hidden = true;
    if (!file) return;
    const title = `The file \u201c${file.name}\u201d cannot be watched:`;
    if (file.size > valounariLink.MaxScriptBytes) {
      valounariPage.note(title, `it is ${kib(file.size)} KiB, and the page plays key scripts of ` +
                                `at most ${kib(valounariLink.MaxScriptBytes)} KiB`);
      return;
    }
    file.arrayBuffer().then(
        (buffer) => valounariPage.watch(new Uint8Array(buffer), file.name, false, speed()),
        () => valounariPage.note(title, 'the browser could not read it'));
  }

  // The game the address carries, if it carries one.
  function openLink() {
    const fragment = location.hash;
    if (!fragment || fragment === '#') return;
    if (!valounariLink.isLink(fragment)) {
      // The page's own anchors are no games; anything else was meant as one.
      if (document.getElementById(decodeURIComponent(fragment.slice(1)))) return;
      valounariPage.note('This address is no link to a game:',
                         `its part after the # (${fragment.slice(0, 24)}` +
                         `${fragment.length > 24 ? '\u2026' : ''}) is not one that the page makes`);
      return;
    }
    valounariLink.decode(fragment).then((found) => {
      if (found.error) {
        valounariPage.note('This link\u2019s game cannot be played:', found.error);
        return;
      }
      valounariPage.watch(found.bytes, 'a link', true, speed());
    });
  }

  // Share link: the address that plays the game so far (or the one watched), shown, put in the
  // address bar and copied where the browser lets the page.
  async function share() {
    let bytes = valounariPage.watchedScript();
    if (!bytes) {
      const text = valounariPage.savedKeys();
      if (text === null) {
        valounariPage.note('Nothing to share yet:', 'the game has not started');
        return;
      }
      bytes = new TextEncoder().encode(text);
    }
    valounariPage.hideNote();
    const fragment = await valounariLink.encode(bytes);
    const address = location.origin + location.pathname + location.search + fragment;
    history.replaceState(null, '', fragment);
    lastLink = address;
    shareLink.value = address;
    shareSaid.textContent = 'Link to this game:';
    shareBox.hidden = false;
    try {
      await navigator.clipboard.writeText(address);
      shareSaid.textContent = 'Link to this game (copied):';
    } catch (e) {
      // No clipboard for this page (not allowed, not a secure origin): the link is shown.
      shareLink.select();
    }
  }

  function showState(state) {
    replayControls.hidden = !state;
    if (!state) return;
    holdButton.textContent = state.held ? 'Resume' : 'Hold';
    holdButton.setAttribute('aria-pressed', state.held ? 'true' : 'false');
    speedChoice.value = String(state.speed);
  }
  valounariPage.onReplayState(showState);

  function barButton(button, action) {
    button.addEventListener('pointerdown', (e) => e.preventDefault());
    button.addEventListener('click', (e) => {
      action();
      if (e.detail > 0) game.focus();
    });
  }
  barButton(openButton, () => fileInput.click());
  fileInput.addEventListener('change', () => {
    const file = fileInput.files && fileInput.files[0];
    fileInput.value = '';  // the same file again is a new choice
    openFile(file);
    game.focus();
  });
  barButton(shareButton, () => {
    share().catch((e) => valounariPage.note('No link could be made:', String(e && e.message)));
  });
  barButton(holdButton, () => {
    const state = valounariPage.replayState();
    if (state) valounariPage.paceReplay(state.speed, !state.held);
  });
  speedChoice.addEventListener('change', () => {
    const state = valounariPage.replayState();
    if (state) valounariPage.paceReplay(speed(), state.held);
    game.focus();
  });
  document.getElementById('share-close').addEventListener('click', () => {
    shareBox.hidden = true;
    game.focus();
  });
  document.getElementById('watch-note-close').addEventListener('click', () => {
    valounariPage.hideNote();
    game.focus();
  });

  // A file dragged over the page: dropped anywhere, it is watched.
  const carriesFiles = (e) => !!e.dataTransfer && Array.from(e.dataTransfer.types || [])
                                                        .includes('Files');
  document.addEventListener('dragover', (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', (e) => {
    if (e.relatedTarget === null) document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', (e) => {
    document.body.classList.remove('dropping');
    if (!carriesFiles(e)) return;
    e.preventDefault();
    openFile(e.dataTransfer.files[0]);
    game.focus();
  });

  window.addEventListener('hashchange', openLink);
  openLink();

  return {
    test: {
      lastLink: () => lastLink,
    },
  };
})();
