// The page around the game's module: canvas, keys, the on-screen pad, sound, the console panel,
// the end and a fresh start. The module (valounari.js, built from machines/web/) calls the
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
  const again = document.getElementById('again');
  const muteButton = document.getElementById('mute');
  const padToggle = document.getElementById('pad-toggle');
  const pad = document.getElementById('pad');
  const consolePanel = document.getElementById('console');
  const printerPanel = document.getElementById('printer');
  const statusLine = document.getElementById('status');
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
  function startSound() {
    try {
      if (!audio) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        audio = new Context({sampleRate: SampleRate, latencyHint: 'interactive'});
        gain = audio.createGain();
        gain.gain.value = muted ? 0 : 1;
        gain.connect(audio.destination);
        clock.attach(audio);
      }
      resumeSound();
    } catch (e) {
      audio = null;  // no sound on this browser; the clock stays on performance.now()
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
    for (const p of pending) schedule(p.samples, p.startMs);
  }

  function play(samples, startMs) {
    if (!soundLive()) return;
    clockMs();
    if (!clock.audio()) {
      pendingPlays.push({samples: samples.slice(), startMs});
      while (startMs - pendingPlays[0].startMs > 1000) pendingPlays.shift();
      resumeSound();  // after the first gesture the page may resume without a new one
      return;
    }
    schedule(samples, startMs);
  }

  // A piece that continues the one before keeps its shift, so the wave stays whole; a piece
  // after a pause starts on time again. A piece that would start late is delayed, not cut.
  const segment = {endMs: -1, shift: 0};
  function schedule(samples, startMs) {
    const frames = samples.length;
    const when = clock.contextSeconds(startMs) + LeadSeconds;
    const now = audio.currentTime;
    if (Math.abs(startMs - segment.endMs) > 0.05) segment.shift = 0;
    segment.shift = Math.max(segment.shift, now + 0.005 - when);
    segment.endMs = startMs + frames * 1000 / SampleRate;
    const buffer = audio.createBuffer(1, frames, SampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < frames; ++i) data[i] = samples[i] / 32768;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(gain);
    source.start(when + segment.shift);
    ++buffersPlayed;
    planSuspend(when + segment.shift + frames / SampleRate);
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

  function setMuted(on) {
    muted = on;
    if (gain) gain.gain.value = on ? 0 : 1;
    muteButton.textContent = on ? 'Sound off' : 'Sound on';
    muteButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  // ---- the picture: drawn at the next frame, the latest one only.
  let framePending = false;
  function picture(rgba, last) {
    image.data.set(rgba);
    if (last) {
      context.putImageData(image, 0, 0);
      framePending = false;
      return;
    }
    if (!framePending) {
      framePending = true;
      requestAnimationFrame(drawFrame);
    }
  }
  function drawFrame() {
    if (!framePending) return;
    framePending = false;
    context.putImageData(image, 0, 0);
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

  // Whole steps of 640 x 480 that fit, in the screen's own pixels so that every picture pixel
  // covers the same number of them; below one step (a phone), whatever fits.
  function fit() {
    const stage = canvas.parentElement;
    const ratio = window.devicePixelRatio || 1;
    const w = stage.clientWidth * ratio;
    const h = stage.clientHeight * ratio;
    let scale = Math.min(w / Width, h / Height);
    if (scale >= 1) scale = Math.floor(scale);
    canvas.style.width = `${Width * scale / ratio}px`;
    canvas.style.height = `${Height * scale / ratio}px`;
  }
  window.addEventListener('resize', fit);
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

  function newSession() {
    const s = {
      events: [],
      wakeUp: null,
      wakePosted: false,
      timer: null,
      keyIdle: false,
      running: false,
      ended: false,
      status: null,
      port: null,
    };
    // Wakes resolve through a message channel: setTimeout(0) would be clamped.
    const channel = new MessageChannel();
    s.port = channel.port2;
    channel.port1.onmessage = () => {
      s.wakePosted = false;
      if (s.timer !== null) clearTimeout(s.timer);
      s.timer = null;
      const wakeUp = s.wakeUp;
      s.wakeUp = null;
      s.keyIdle = false;
      if (wakeUp) wakeUp();
    };
    s.wake = () => {
      if (!s.wakeUp || s.wakePosted) return;
      s.wakePosted = true;
      s.port.postMessage(0);
    };
    s.vl = {
      sleep(deadlineMs, keyIdle, wakeUp) {
        s.running = true;
        s.wakeUp = wakeUp;
        s.keyIdle = keyIdle !== 0;
        const left = deadlineMs - clockMs();
        if (s.events.length > 0 || left <= 0) {
          s.wake();
        } else if (left !== Infinity) {
          s.timer = setTimeout(s.wake, left);
        }
      },
      clock: clockMs,
      takeEvent() {
        return s.events.length > 0 ? s.events.shift() : null;
      },
      display(on) {
        if (on) statusLine.textContent = '';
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
      play,
      ended(status) {
        s.ended = true;
        s.status = status;
        if (s !== session) return;
        noticeText.textContent = 'The game has ended.';
        notice.hidden = false;
        again.focus();
      },
    };
    return s;
  }

  let moduleReady = false;
  function start() {
    if (!moduleReady) return;
    notice.hidden = true;
    consolePanel.textContent = '';
    printerPanel.textContent = '';
    printerPanel.hidden = true;
    context.fillRect(0, 0, Width, Height);
    const s = newSession();
    session = s;
    game.focus();
    // A fresh module for every game: nothing of the last one is left.
    const failed = (what) => {
      if (s !== session) return;
      s.ended = true;
      statusLine.textContent = `The game stopped on a fault of its own: ${what}`;
      noticeText.textContent = 'The game stopped on a fault.';
      notice.hidden = false;
    };
    createValounari({vl: s.vl, onAbort: failed}).catch(failed);
  }

  // ---- keys
  const Flag = {down: 1, repeat: 2, ctrl: 4, shift: 8, alt: 16, numLock: 32, capsLock: 64,
                altGraph: 128};

  // Keys pressed before the program runs (the module still loading) are dropped: they were
  // meant for a page that was not there yet, and would end the title before it is seen.
  function send(code, key, down, flags) {
    const s = session;
    if (!s || !s.running || s.ended) return;
    s.events.push({kind: 'key', code, key, flags: flags | (down ? Flag.down : 0)});
    s.wake();
  }

  function onKey(e, down) {
    if (e.metaKey) return;  // the system's and the browser's own shortcuts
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
      if (down && !e.repeat && e.code === 'Enter') start();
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
    send(e.code || '', e.key || '', down, flags);
  }
  game.addEventListener('keydown', (e) => onKey(e, true));
  game.addEventListener('keyup', (e) => onKey(e, false));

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
    if (latency.keyAt === null) latency.keyAt = e.timeStamp;
    send(button.dataset.code, button.dataset.key, true, 0);
    send(button.dataset.code, button.dataset.key, false, 0);
  });
  for (const button of document.querySelectorAll('#bar button')) {
    button.addEventListener('pointerdown', (e) => e.preventDefault());
  }
  muteButton.addEventListener('click', () => {
    startSound();
    setMuted(!muted);
    game.focus();
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  padToggle.addEventListener('click', () => {
    showPad(pad.hidden);
    game.focus();
  });
  again.addEventListener('click', start);
  canvas.addEventListener('pointerdown', () => {
    startSound();
    game.focus();
  });

  // Leaving the page is closing the window.
  window.addEventListener('pagehide', () => {
    if (session && !session.ended) {
      session.events.push({kind: 'close'});
      session.wake();
    }
  });

  const query = new URLSearchParams(location.search);
  const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  showPad(query.has('pad') || (coarse && !query.has('nopad')));
  if (query.has('mute')) setMuted(true);
  fit();
  game.focus();

  return {
    moduleLoaded() {
      moduleReady = true;
      start();
    },
    // For the tests and the benchmarks.
    test: {
      // The program waits for a key with the queue empty, and the canvas shows its picture.
      idle: () => !!session && !!session.wakeUp && session.keyIdle && session.events.length === 0 &&
          !framePending,
      ended: () => !!session && session.ended,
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
      latencies: () => latency.samples.slice(),
    },
  };
})();
