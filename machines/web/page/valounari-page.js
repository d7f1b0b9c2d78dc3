// The page around the game's module: canvas, keys, the on-screen pad, sound, the console panel,
// the end and a fresh start, a game played or a key script watched (valounari-watch.js opens
// them). The module (valounari.js, built from machines/web/) calls the
// functions of the `vl` object it is given; everything here runs on the browser's one thread.
'use strict';

const valounariPage = (() => {
  const Width = 640;
  const Height = 480;
  const SampleRate = 48000;
  // What the module renders at clock time t is heard at t + Lead on the audio clock; the module
  // renders at least every 25 ms while sound runs.
  const LeadSeconds = 0.075;
  // Silence after which the AudioContext is suspended.
  const SuspendAfterMs = 4000;

  const game = document.getElementById('game');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const noticeDetail = document.getElementById('notice-detail');
  const again = document.getElementById('again');
  const newGameButton = document.getElementById('new-game');
  const helpToggle = document.getElementById('help-toggle');
  const help = document.getElementById('help');
  const muteButton = document.getElementById('mute');
  const padToggle = document.getElementById('pad-toggle');
  const pad = document.getElementById('pad');
  const consolePanel = document.getElementById('console');
  const printerPanel = document.getElementById('printer');
  const statusLine = document.getElementById('status');
  const note = document.getElementById('watch-note');
  const noteText = document.getElementById('watch-note-text');
  const noteDetail = document.getElementById('watch-note-detail');
  const image = context.createImageData(Width, Height);

  context.fillStyle = '#000';
  context.fillRect(0, 0, Width, Height);

  // ---- the clock (valounari-clock.js): performance.now() until sound runs, then the audio clock.
  let audio = null;
  let gain = null;
  let muted = false;
  const clock = valounariClock.create(() => performance.now());

  function clockMs() {
    const t = clock.now();
    if (clock.audio() && pendingPlays.length > 0) flushPending();
    return t;
  }

  // The module renders sound whenever the page has an AudioContext, running or not.
  function soundLive() {
    return !!audio && audio.state !== 'closed';
  }

  // The browser lets sound start only from a gesture: the first key or click.
  // What the sound button says: 'waiting' for the first key (browsers allow sound no earlier),
  // 'on' once a context has run, 'blocked' when it has not a while after a key, 'none' when the
  // browser has no Web Audio.
  let soundState = 'waiting';
  const BlockedAfterMs = 1500;
  let blockedTimer = null;
  function startSound() {
    try {
      if (!audio) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) {
          soundState = 'none';
          showSound();
          return;
        }
        audio = new Context({sampleRate: SampleRate, latencyHint: 'interactive'});
        gain = audio.createGain();
        gain.gain.value = muted ? 0 : 1;
        gain.connect(audio.destination);
        clock.attach(audio);
        audio.addEventListener('statechange', () => {
          if (audio.state === 'running' && soundState !== 'on') {
            soundState = 'on';
            showSound();
          }
        });
      }
      resumeSound();
      if (soundState === 'waiting' && blockedTimer === null) {
        blockedTimer = setTimeout(() => {
          if (audio && audio.state !== 'running' && soundState === 'waiting') {
            soundState = 'blocked';
            showSound();
          }
        }, BlockedAfterMs);
      }
    } catch (e) {
      audio = null;  // no sound on this browser; the clock stays on performance.now()
      soundState = 'none';
      showSound();
    }
  }

  function resumeSound() {
    if (audio && audio.state === 'suspended') audio.resume().catch(() => {});
  }

  // Sound rendered while the context was not running yet (just after the gesture, or waking
  // after a pause): played as soon as the audio clock runs, at most a second of it.
  let pendingPlays = [];
  function flushPending() {
    const pending = pendingPlays;
    pendingPlays = [];
    for (const p of pending) schedule(p.samples, p.startMs, p.rate);
  }

  // `rate`: how fast a watched script plays, which the sound follows, higher or lower.
  function play(samples, startMs, rate = 1) {
    if (!soundLive()) return;
    clockMs();
    if (!clock.audio()) {
      pendingPlays.push({samples: samples.slice(), startMs, rate});
      while (startMs - pendingPlays[0].startMs > 1000) pendingPlays.shift();
      resumeSound();  // after the first gesture the page may resume without a new one
      return;
    }
    schedule(samples, startMs, rate);
  }

  // A piece that continues the one before keeps its shift, so the wave stays whole; a piece
  // after a pause starts on time again. A piece that would start late is delayed, not cut.
  const segment = {endMs: -1, shift: 0};
  function schedule(samples, startMs, rate) {
    const frames = samples.length;
    const seconds = frames / SampleRate / rate;
    const when = clock.contextSeconds(startMs) + LeadSeconds;
    const now = audio.currentTime;
    if (Math.abs(startMs - segment.endMs) > 0.05) segment.shift = 0;
    segment.shift = Math.max(segment.shift, now + 0.005 - when);
    segment.endMs = startMs + seconds * 1000;
    const buffer = audio.createBuffer(1, frames, SampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < frames; ++i) data[i] = samples[i] / 32768;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.playbackRate.value = rate;
    source.connect(gain);
    source.start(when + segment.shift);
    ++buffersPlayed;
    planSuspend(when + segment.shift + seconds);
  }

  // A running AudioContext keeps the browser's audio threads busy even in silence: after a few
  // seconds without sound it is suspended, and resumed by the next sound or gesture. Machine
  // time meanwhile runs on performance.now(), carried on without a jump.
  let suspendTimer = null;
  function planSuspend(endTime) {
    if (suspendTimer !== null) clearTimeout(suspendTimer);
    const ms = (endTime - audio.currentTime) * 1000 + SuspendAfterMs;
    suspendTimer = setTimeout(() => {
      suspendTimer = null;
      if (audio.state === 'running' && pendingPlays.length === 0) audio.suspend().catch(() => {});
    }, ms);
  }
  let buffersPlayed = 0;

  // The choice is kept for the next visit.
  const SoundKey = 'valounari-sound';
  function setMuted(on, remember) {
    muted = on;
    if (gain) gain.gain.value = on ? 0 : 1;
    if (remember) {
      try {
        localStorage.setItem(SoundKey, on ? 'off' : 'on');
      } catch (e) {
        // storage refused (private mode): the choice lasts this visit
      }
    }
    showSound();
  }
  function showSound() {
    let label = 'Sound off';
    if (!muted) {
      label = {
        waiting: 'Sound on (starts with a key)',
        on: 'Sound on',
        blocked: 'Sound blocked by the browser',
        none: 'No sound here',
      }[soundState];
    }
    muteButton.textContent = label;
    muteButton.setAttribute('aria-pressed', muted ? 'false' : 'true');
    muteButton.dataset.sound = muted ? 'off' : soundState;
  }

  // ---- the picture: drawn at the next frame, the latest one only. Only the rows that changed
  // are copied and drawn: a move changes a few dozen of the 480.
  let framePending = false;  // a picture waits for the frame
  let frameAsked = false;
  // With nothing animating the browser takes about a millisecond to start a frame that is
  // asked for: a key asks before the program runs, so that this overlaps the program's work.
  function askFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(drawFrame);
  }
  const changed = {first: Height, end: 0};  // the rows not yet on the canvas
  function picture(rgba, first, count, last) {
    const from = first * Width * 4;
    const to = (first + count) * Width * 4;
    image.data.set(rgba.subarray(from, to), from);
    changed.first = Math.min(changed.first, first);
    changed.end = Math.max(changed.end, first + count);
    if (last) {
      drawChanged(0, Height);
      framePending = false;
      return;
    }
    framePending = true;
    askFrame();
  }
  function drawChanged(first, end) {
    if (end > first) context.putImageData(image, 0, 0, 0, first, Width, end - first);
    changed.first = Height;
    changed.end = 0;
  }
  // A canvas the browser dropped (short of memory) comes back blank: the whole picture again.
  canvas.addEventListener('contextrestored', () => drawChanged(0, Height));
  function drawFrame() {
    frameAsked = false;
    if (!framePending) return;
    framePending = false;
    drawChanged(changed.first, changed.end);
    if (latency.keyAt !== null) {
      latency.samples.push(performance.now() - latency.keyAt);
      latency.keyAt = null;
    }
    if (!firstCircleAt && hasInk()) firstCircleAt = performance.now();
  }
  // When the first picture with anything on it (the title's first circle) was drawn.
  let firstCircleAt = 0;
  const imageWords = new Uint32Array(image.data.buffer);
  function hasInk() {
    for (let i = 0; i < imageWords.length; ++i) {
      if (imageWords[i] !== imageWords[0]) return true;
    }
    return false;
  }
  // Key-to-canvas latency: from a key's event to the frame that shows what it drew.
  const latency = {keyAt: null, samples: []};

  // The picture as large as the stage allows and never under one screen pixel per game pixel:
  // in whole steps when the largest whole step is at least WholeShare of the largest size,
  // otherwise at that largest size, scaled nearest-neighbour (above one step no line is
  // dropped). Sized and placed in whole screen pixels, so the scaling is the same everywhere.
  const WholeShare = 0.8;
  function pictureSize(width, height) {
    const largest = Math.min(width / Width, height / Height);
    if (largest <= 1) return {width: Width, height: Height};
    const whole = Math.floor(largest);
    const scale = whole / largest >= WholeShare ? whole : largest;
    return {width: Math.floor(Width * scale), height: Math.floor(Height * scale)};
  }
  function fit() {
    const stage = canvas.parentElement;
    const ratio = window.devicePixelRatio || 1;
    const w = Math.floor(stage.clientWidth * ratio);
    const h = Math.floor(stage.clientHeight * ratio);
    const size = pictureSize(w, h);
    canvas.style.width = `${size.width / ratio}px`;
    canvas.style.height = `${size.height / ratio}px`;
    canvas.style.left = `${Math.max(0, Math.floor((w - size.width) / 2)) / ratio}px`;
    canvas.style.top = `${Math.max(0, Math.floor((h - size.height) / 2)) / ratio}px`;
  }
  window.addEventListener('resize', fit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(canvas.parentElement);
  if (window.matchMedia) {
    // A move to a screen of another density changes devicePixelRatio without a resize.
    window.matchMedia('(resolution: 1dppx)').addEventListener('change', fit);
  }
  document.addEventListener('fullscreenchange', fit);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (game.requestFullscreen) {
      game.requestFullscreen().catch(() => {});
    }
    game.focus();
  }

  // ---- the running module and what it is told.
  let session = null;  // the module now running, with its own event queue

  // `replay`: the key script to watch ({bytes, name, link, pace}), or null for a game played.
  function newSession(replay) {
    const s = {
      replay,
      checking: null,  // a script the module is asked about (check())
      rejectedWith: null,
      events: [],
      wakeUp: null,
      wakePosted: false,
      keysWake: true,  // a key ends the sleep (not in a run of short delays)
      wakeUps: 0,
      timer: null,
      keyIdle: false,
      running: false,
      ended: false,
      status: null,
      keysSent: 0,
      port: null,
      module: null,
      keyScript: null,  // what the module last handed for "Save game"
    };
    const resume = () => {
      s.wakePosted = false;
      if (s.timer !== null) clearTimeout(s.timer);
      s.timer = null;
      const wakeUp = s.wakeUp;
      s.wakeUp = null;
      s.keyIdle = false;
      if (wakeUp && s === session) {
        s.wakeUps++;
        wakeUp();
      }
    };
    // Wakes from inside the module's own sleep call resolve through a message channel:
    // setTimeout(0) would be clamped.
    const channel = new MessageChannel();
    s.port = channel.port2;
    channel.port1.onmessage = resume;
    s.wake = () => {
      if (!s.wakeUp || s.wakePosted) return;
      s.wakePosted = true;
      s.port.postMessage(0);
    };
    // A key's handler resumes the program itself, so that what the key draws asks for the
    // very next frame.
    s.wakeNow = () => {
      if (s.wakeUp && s.keysWake) resume();
    };
    s.vl = {
      sleep(deadlineMs, keyIdle, keysWake, wakeUp) {
        s.running = true;
        s.wakeUp = wakeUp;
        s.keyIdle = keyIdle !== 0;
        s.keysWake = keysWake !== 0;
        const left = replay ? replay.pace.left(deadlineMs) : deadlineMs - clockMs();
        if ((s.keysWake && s.events.length > 0) || left <= 0) {
          s.wake();
        } else if (left !== Infinity) {
          // Timers count whole milliseconds: 0.3 would be 0, a wake before the deadline.
          s.timer = setTimeout(s.wake, Math.ceil(left));
        }
        if (s.keyIdle && s.keysSent === 0 && s === session) {
          statusLine.textContent = pad.hidden ? 'Press any key to start.' :
                                                'Press any key (or the pad\u2019s key) to start.';
        }
      },
      clock: replay ? replay.pace.now : clockMs,
      takeEvent() {
        return s.events.length > 0 ? s.events.shift() : null;
      },
      display(on) {
        if (on && s === session) showReplayState();
      },
      picture,
      console(text) {
        consolePanel.textContent += text.replace(/[\r\x07]/g, '');
        consolePanel.scrollTop = consolePanel.scrollHeight;
      },
      printer(text) {
        printerPanel.hidden = false;
        printerPanel.textContent += text.replace(/[\r\x07]/g, '');
        printerPanel.scrollTop = printerPanel.scrollHeight;
      },
      soundLive,
      play: replay ? (samples, ms) => play(samples, replay.pace.pageTime(ms), replay.pace.speed) :
                     play,
      keyScript(text) {
        s.keyScript = text;
      },
      script: () => s.checking || (replay ? replay.bytes : null),
      scriptRejected(message) {
        if (s.checking) {
          s.rejectedWith = message;
          return;
        }
        // The module would not play it: said, and a game to play instead.
        s.ended = true;
        if (s !== session) return;
        rejected(replay, message);
        setTimeout(() => start(), 0);
      },
      snap(name, rgba) {
        snaps.delete(name);
        snaps.set(name, rgba.slice());
        if (snaps.size > MaxSnaps) snaps.delete(snaps.keys().next().value);
      },
      ended(status, screen) {
        s.ended = true;
        s.status = status;
        if (s !== session) return;
        const end = howItEnded(status, screen, consolePanel.textContent);
        s.ending = end.kind;
        if (replay) {
          document.title = 'valounari replay (ended)';
          statusLine.textContent = 'The replay has ended.';
          showNotice('The replay has ended. ' + end.title, end.detail, 'Play a game');
          showReplayState();
        } else {
          showNotice(end.title, end.detail, 'Play again');
        }
      },
    };
    return s;
  }

  // The pictures a watched script's snaps named, the latest few (for the tests).
  const snaps = new Map();
  const MaxSnaps = 8;

  // A file or link that cannot be watched: what is wrong, beside the game.
  function rejected(replay, message) {
    showNote(replay && !replay.link ? `The file \u201c${replay.name}\u201d cannot be watched:` :
                                      'This link\u2019s game cannot be played:', message);
  }
  function showNote(title, detail) {
    noteText.textContent = title;
    noteDetail.textContent = detail ? detail.charAt(0).toUpperCase() + detail.slice(1) + '.' : '';
    note.hidden = false;
  }

  // The status line while a script is watched: its name, its speed, whether it is held.
  let replayListener = null;  // valounari-watch.js: its bar controls
  function showReplayState() {
    const s = session;
    const watching = !!s && !!s.replay && !s.ended;
    if (replayListener) {
      replayListener(watching ? {speed: s.replay.pace.speed, held: s.replay.pace.held} : null);
    }
    if (!s || !s.replay) {
      statusLine.textContent = '';
      return;
    }
    if (s.ended) return;
    const what = s.replay.link ? 'a game from a link' : `\u201c${s.replay.name}\u201d`;
    const speed = s.replay.pace.speed === 1 ? '' : ` at \u00d7${s.replay.pace.speed}`;
    statusLine.textContent = s.replay.pace.held ?
        `Replay of ${what} held: Space resumes.` :
        `Watching ${what}${speed}: Space holds.`;
  }

  // How the program ended, from what it did: a run-time error's report or the break's line on
  // its console, else its outcome line on the screen.
  function howItEnded(status, screen, consoleText) {
    const report = consoleText.split('\n').find((line) => line.includes(' l\u2019adresse ') ||
                                                         line.includes(" l'adresse "));
    if (status !== 0) {
      return {kind: 'fault', title: 'The game stopped on a fault of its own.',
              detail: `Exit status ${status}. Play again, or reload the page.`};
    }
    if (report) return {kind: 'error', title: 'The game stopped on a run-time error:', detail: report};
    if (consoleText.includes('*Rupture*')) {
      return {kind: 'break', title: 'The game was broken off (Ctrl+Break): \u201c*Rupture*\u201d.',
              detail: ''};
    }
    const lines = (screen || '').split('\n');
    const outcome = (text) => lines.find((line) => line.includes(text));
    if (outcome('Vyhral jste!')) {
      return {kind: 'won', title: 'You won: \u201cVyhral jste!\u201d', detail: ''};
    }
    if (outcome('Prohral jste.')) {
      return {kind: 'lost', title: 'You lost, boxed in: \u201cProhral jste.\u201d', detail: ''};
    }
    return {kind: 'ended', title: 'The game has ended.', detail: ''};
  }

  // The notice beside the board: how the game ended, or why it could not run; `action` is the
  // button's label ('' for none).
  function showNotice(title, detail, action) {
    noticeText.textContent = title;
    noticeDetail.textContent = detail;
    noticeDetail.hidden = !detail;
    again.textContent = action;
    again.hidden = !action;
    notice.hidden = false;
    if (action) again.focus();
  }

  // Why the game cannot run here, and what to do; nothing is started after one.
  let loadFault = null;
  function cannotRun(kind, detail) {
    if (loadFault) return;
    loadFault = kind;
    if (session) session.ended = true;
    statusLine.textContent = '';
    const faults = {
      file: ['This page was opened from a file, and browsers do not let such a page load the ' +
             'game\u2019s module.',
             'Serve its folder over HTTP and open it from there, for example: ' +
             'python3 -m http.server 8000 (in the folder), then http://localhost:8000/', ''],
      wasm: ['This browser cannot run WebAssembly, which the game needs.',
             'Switch WebAssembly on, or use a current Firefox, Chromium, Edge or Safari.', ''],
      missing: ['The game\u2019s module could not be loaded' + (detail ? ` (${detail}).` : '.'),
                'Reload the page. If it stays, the site lacks valounari.js or valounari.wasm.',
                'Reload'],
    };
    const [title, what, action] = faults[kind];
    showNotice(title, what, action);
  }

  // The compiled module, fetched once for every game of this visit.
  let compiled = null;
  function compileModule() {
    if (!compiled) {
      compiled = fetch('valounari.wasm').then((response) => {
        if (!response.ok) throw new Error(`valounari.wasm: HTTP ${response.status}`);
        return response.arrayBuffer();
      }).then((bytes) => WebAssembly.compile(bytes));
      compiled.catch(() => {
        compiled = null;
      });
    }
    return compiled;
  }

  let moduleReady = false;
  // A fresh game, or with `replay` ({bytes, name, link}) the script watched. A game the player
  // starts clears a game link from the address, unless `keepAddress` (the page's first game,
  // while the link may still be unpacked).
  let pendingReplay = null;  // one asked for before the module loaded
  function start(replay = null, keepAddress = false) {
    if (!moduleReady || loadFault) {
      if (replay) pendingReplay = replay;
      return;
    }
    if (replay) {
      replay.pace = valounariLink.pace(clockMs, replay.speed || 1);
    } else if (!keepAddress && valounariLink.isLink(location.hash)) {
      // A game played is no longer the one the address carries.
      history.replaceState(null, '', location.pathname + location.search);
    }
    if (session && session.timer !== null) clearTimeout(session.timer);
    notice.hidden = true;
    consolePanel.textContent = '';
    printerPanel.textContent = '';
    printerPanel.hidden = true;
    framePending = false;
    context.fillRect(0, 0, Width, Height);
    changed.first = Height;
    changed.end = 0;
    snaps.clear();
    const s = newSession(replay);
    session = s;
    statusLine.textContent = 'Loading\u2026';
    document.title = replay ? 'valounari replay' : 'valounari';
    game.focus();
    // A fresh module for every game: nothing of the last one is left.
    const failed = (what) => {
      if (s !== session) return;
      s.ended = true;
      s.status = -1;
      showNotice('The game stopped on a fault of its own.', `${what}`, 'Play again');
    };
    createValounari({
      vl: s.vl,
      onAbort: failed,
      instantiateWasm(imports, receive) {
        compileModule()
            .then((module) => WebAssembly.instantiate(module, imports))
            .then((instance) => receive(instance))
            .catch((e) => cannotRun('missing', e && e.message));
        return {};
      },
    }).then((module) => {
      s.module = module;
    }).catch(failed);
  }

  // ---- keys
  const Flag = {down: 1, repeat: 2, ctrl: 4, shift: 8, alt: 16, numLock: 32, capsLock: 64,
                altGraph: 128};

  // Keys pressed before the program runs (the module still loading) are dropped: they were
  // meant for a page that was not there yet, and would end the title before it is seen.
  // While a script is watched the player's keys do not reach the game.
  function send(code, key, down, flags) {
    const s = session;
    if (!s || !s.running || s.ended || s.replay) return;
    s.events.push({kind: 'key', code, key, flags: flags | (down ? Flag.down : 0)});
    if (s.keysSent++ === 0) statusLine.textContent = '';
    if (down) askFrame();
    s.wakeNow();
  }

  function onKey(e, down) {
    if (e.metaKey) return;  // the system's and the browser's own shortcuts
    // The page's own keys (valounari-controls.js): taken, or standing for another key.
    let code = e.code || '';
    let key = e.key || '';
    const control = typeof valounariControls === 'undefined' ? null : valounariControls.key(e, down);
    if (control === 'taken') {
      e.preventDefault();
      e.stopPropagation();
      return;
    }
    if (control) [code, key] = control;
    if (down && e.altKey && e.code === 'Enter') {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.code === 'F12') return;  // the developer tools
    e.preventDefault();  // no scrolling, no going back, no find-as-you-type
    e.stopPropagation();
    startSound();
    if (session && session.ended) {
      if (down && !e.repeat && (e.code === 'Enter' || e.code === 'NumpadEnter')) start();
      return;
    }
    if (session && session.replay) {
      const plain = !e.ctrlKey && !e.altKey && !e.shiftKey;
      if (down && !e.repeat && plain) watchedKey(e.code);
      return;
    }
    if (down && !e.repeat && latency.keyAt === null) latency.keyAt = e.timeStamp;
    let flags = 0;
    if (e.repeat) flags |= Flag.repeat;
    if (e.ctrlKey) flags |= Flag.ctrl;
    if (e.shiftKey) flags |= Flag.shift;
    if (e.altKey) flags |= Flag.alt;
    if (e.getModifierState) {
      if (e.getModifierState('NumLock')) flags |= Flag.numLock;
      if (e.getModifierState('CapsLock')) flags |= Flag.capsLock;
      if (e.getModifierState('AltGraph')) flags |= Flag.altGraph;
    }
    send(code, key, down, flags);
  }
  game.addEventListener('keydown', (e) => onKey(e, true));
  game.addEventListener('keyup', (e) => onKey(e, false));

  // A key pressed while a script is watched reaches no game: Space (the keyboard's, the pad's
  // key, the gamepad's) holds or resumes the replay, as in the window.
  function watchedKey(code) {
    if (code === 'Space') holdReplay(!session.replay.pace.held);
  }

  // ---- watching: hold, resume, speed. The module is woken to sleep again on the new pace.
  function paceReplay(speed, held) {
    const s = session;
    if (!s || !s.replay || s.ended) return false;
    s.replay.pace.set(speed, held);
    if (s.module) s.module._vl_web_replay_held(held ? 1 : 0);
    showReplayState();
    s.wake();
    return true;
  }
  function holdReplay(held) {
    return !!session && !!session.replay && paceReplay(session.replay.pace.speed, held);
  }

  // Whether the running module would play `bytes`: '' when it would, the reason when not, null
  // when no module can be asked (the new one says then).
  function check(bytes) {
    const s = session;
    if (!s || !s.module || s.status === -1) return null;
    s.checking = bytes;
    s.rejectedWith = null;
    try {
      return s.module._vl_web_check_script() ? '' : s.rejectedWith || 'it cannot be played';
    } catch (e) {
      return null;
    } finally {
      s.checking = null;
    }
  }

  // ---- the pad, for a device without a keyboard: the same PC keys.
  function showPad(on) {
    pad.hidden = !on;
    padToggle.setAttribute('aria-pressed', on ? 'true' : 'false');
    fit();
  }
  pad.addEventListener('pointerdown', (e) => {
    const button = e.target.closest('button');
    if (!button) return;
    e.preventDefault();  // keep the focus on the game
    startSound();
    game.focus();
    if (session && session.ended) {
      if (button.dataset.code === 'Enter') start();
      return;
    }
    if (session && session.replay) return watchedKey(button.dataset.code);
    if (latency.keyAt === null) latency.keyAt = e.timeStamp;
    send(button.dataset.code, button.dataset.key, true, 0);
    send(button.dataset.code, button.dataset.key, false, 0);
  });

  // ---- the bar: buttons clicked give the focus back to the game; reached with Tab (they are
  // outside the game) they keep it, so that Tab goes on to the next.
  function barButton(button, action) {
    button.addEventListener('pointerdown', (e) => e.preventDefault());
    button.addEventListener('click', (e) => {
      action();
      if (e.detail > 0) game.focus();
    });
  }
  barButton(muteButton, () => {
    startSound();
    setMuted(!muted, true);
  });
  barButton(document.getElementById('fullscreen'), toggleFullscreen);
  barButton(padToggle, () => showPad(pad.hidden));
  barButton(newGameButton, () => {
    startSound();
    if (loadFault === 'missing') location.reload();
    start();
  });
  barButton(helpToggle, () => {
    help.hidden = !help.hidden;
    helpToggle.setAttribute('aria-expanded', help.hidden ? 'false' : 'true');
    fit();
  });
  // The notice's button has the focus after a game: either Enter starts the next.
  notice.addEventListener('keydown', (e) => {
    if (!session || !session.ended || loadFault) return;
    if (e.code !== 'Enter' && e.code !== 'NumpadEnter') return;
    e.preventDefault();
    if (!e.repeat) start();
  });
  again.addEventListener('click', () => {
    startSound();
    if (loadFault === 'missing') {
      location.reload();
      return;
    }
    start();
  });
  canvas.addEventListener('pointerdown', () => {
    startSound();
    game.focus();
  });

  // Leaving the page is closing the window; coming back to it (the back/forward cache) is a
  // fresh game.
  window.addEventListener('pagehide', () => {
    if (session && !session.ended) {
      session.events.push({kind: 'close'});
      session.wake();
    }
  });
  window.addEventListener('pageshow', (e) => {
    if (e.persisted) start(null, true);
  });

  const query = new URLSearchParams(location.search);
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  showPad(query.has('pad') || (coarse && !query.has('nopad')));
  let stored = null;
  try {
    stored = localStorage.getItem(SoundKey);
  } catch (e) {
    stored = null;
  }
  setMuted(query.has('mute') || stored === 'off', false);
  if (!(window.AudioContext || window.webkitAudioContext)) {
    soundState = 'none';
    showSound();
  }
  fit();
  game.focus();
  if (location.protocol === 'file:') {
    cannotRun('file');
  } else if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    cannotRun('wasm');
  } else {
    compileModule().catch(() => {});  // fetched while valounari.js loads
    // Offline next time: the build's files, kept by the service worker.
    if (navigator.serviceWorker) navigator.serviceWorker.register('valounari-sw.js').catch(() => {});
  }

  return {
    // A key that a control of the page stands in for (valounari-controls.js: a gamepad), sent
    // as the pad's are. Sound waits for a key or a tap: a gamepad is no gesture to browsers.
    standIn(code, key, down) {
      if (session && session.ended) {
        if (down && code === 'Enter') start();
        return;
      }
      if (session && session.replay) {
        if (down) watchedKey(code);
        return;
      }
      if (down && latency.keyAt === null) latency.keyAt = performance.now();
      send(code, key, down, 0);
    },
    // The keys of the game so far as a key script (what `valounari --headless --keys` replays),
    // or null before the program runs.
    savedKeys() {
      const s = session;
      if (!s || !s.module || !s.running) return null;
      if (s.ended) return s.keyScript;  // handed over at the end
      s.keyScript = null;
      s.module._vl_web_save_keys();
      return s.keyScript;
    },
    moduleLoaded() {
      moduleReady = true;
      const replay = pendingReplay;
      pendingReplay = null;
      start(replay, true);
    },
    // Watches the key script `bytes` (a Uint8Array): `name` the file's, `link` when it came
    // from the address; `speed` how fast. False, with the reason shown, when it cannot be.
    watch(bytes, name, link, speed) {
      const replay = {bytes, name, link, speed};
      const reason = check(bytes);
      if (reason) {
        rejected(replay, reason);
        return false;
      }
      note.hidden = true;
      start(replay);
      return true;
    },
    note: showNote,
    onReplayState(listener) {
      replayListener = listener;
    },
    hideNote() {
      note.hidden = true;
    },
    // The script watched now (its bytes), or null while a game is played.
    watchedScript: () => (session && session.replay ? session.replay.bytes : null),
    // The watched script's speed and hold; false when nothing is watched.
    paceReplay,
    replayState: () => (session && session.replay && !session.ended ?
                            {speed: session.replay.pace.speed, held: session.replay.pace.held} :
                            null),
    moduleMissing() {
      if (location.protocol !== 'file:') cannotRun('missing', 'valounari.js');
    },
    // For the tests and the benchmarks.
    test: {
      // The program waits for a key with the queue empty, and the canvas shows its picture.
      idle: () => !!session && !!session.wakeUp && session.keyIdle && session.events.length === 0 &&
          !framePending,
      ended: () => !!session && session.ended,
      // 'won', 'lost', 'break', 'error', 'fault' or 'ended'; the kind of load fault, if any.
      ending: () => (session ? session.ending || null : null),
      loadFault: () => loadFault,
      pictureSize,
      status: () => (session ? session.status : null),
      running: () => !!session && session.running,
      consoleText: () => consolePanel.textContent,
      printerText: () => printerPanel.textContent,
      // 'perf', or the audio clock's 'context' or 'stamp'; and whether the output timestamp is
      // 'untried', 'trusted' or given up ('bad').
      clockSource: () => {
        clockMs();
        return clock.source();
      },
      stampState: () => clock.stampState(),
      audioState: () => (audio ? audio.state : 'none'),
      buffersPlayed: () => buffersPlayed,
      firstCircleAt: () => firstCircleAt,
      // How many times the program was woken from a sleep; whether it sleeps through keys now
      // (in a run of short delays).
      wakeUps: () => (session ? session.wakeUps : 0),
      keysHeld: () => !!session && !!session.wakeUp && !session.keysWake,
      // The picture a watched script's snap named, as a PNG data: URL, or null.
      snap(name) {
        const rgba = snaps.get(name);
        if (!rgba) return null;
        const c = document.createElement('canvas');
        c.width = Width;
        c.height = Height;
        const data = c.getContext('2d').createImageData(Width, Height);
        data.data.set(rgba);
        c.getContext('2d').putImageData(data, 0, 0);
        return c.toDataURL('image/png');
      },
      snapNames: () => Array.from(snaps.keys()),
      // Machine time of the script watched, in milliseconds.
      replayTime: () => (session && session.replay ? session.replay.pace.now() : null),
      latencies: () => latency.samples.slice(),
    },
  };
})();
