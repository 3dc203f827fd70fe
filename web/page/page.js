// page.js: the page around the demo: whole-factor scaling, the layout for touch screens, the start gesture, a frame loop at 60 frames a second, keys, taps, sound, the check modes, the offline copy.
//
// Each show runs in a fresh instance of the wasm module (createZorvane, made
// by emcc from web/main.cpp), prepared before the gesture that starts it so
// that the show and its audio context start inside that gesture, as browsers
// require for sound.
//   index.html              the show, after a click or a key
//   index.html?from=SECONDS the show from a later time, exactly as the whole show has
//                           it there (the frames before it drawn unseen), music at the same place
//   index.html?at=SECONDS   the frame at that time on a virtual clock, no sound;
//                           then document.body.dataset.frame = "ready"
//   &present=KIND           how frames reach the canvas (present.js; default 2d)
// A tap (or click) starts the show; while it plays, a tap shows the controls
// panel (controls.js); zorvanePage.addControl(element) adds to that panel.
// On a touch screen (a coarse pointer) every control is finger-sized, and
// where the line under the picture would cost the picture a whole factor (a
// phone held sideways) it lies over the picture instead and shows with the
// panel; so does it in full screen, and in a window too short for it under
// the smallest picture. Once the page has loaded, sw.js keeps
// every file of it for later visits with no network.
// window.zorvane is a small read-only view for checks (the browser test).
'use strict';

var zorvanePage = (function () {
  const kFrameMs = 1000 / 60; // the desktop's pace; faster screens skip animation frames
  const kSampleRate = 22050;  // the demo opens its audio at this rate

  const params = new URLSearchParams(location.search);
  const atSeconds = params.has('at') ? Number(params.get('at')) : null;
  const fromSeconds = params.has('from') ? Math.max(0, Number(params.get('from')) || 0) : 0;

  const presenter = makePresenter(document.getElementById('screen'), params.get('present') || '2d');
  const canvas = presenter.canvas;
  const prompt = document.getElementById('prompt');
  const promptText = document.getElementById('promptText');
  const promptNote = document.getElementById('promptNote');
  const line = document.getElementById('line');
  const body = document.body;
  // The primary pointer is a finger: finger-sized controls, and no keyboard is assumed until a key is pressed.
  const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : { matches: false };
  let shown = null;      // the last frame presented: [module, pixels, pitch, w, h]
  let screenW = canvas.width, screenH = canvas.height; // the demo's screen, in its own pixels

  let next = null;      // the module instance for the next show, once loaded
  let show = null;      // the instance playing now
  let phase = 'loading'; // loading, waiting, playing, ended, failed, still
  let audio = null;     // the AudioContext, made in the first gesture
  let node = null;      // the audio node pulling the mixer's blocks
  let nextFrameAt = 0;  // animation-frame time of the next demo frame
  let frames = 0, animationFrames = 0; // demo frames run and animation frames seen, this show
  let frameMs = 0, presentMs = 0; // time spent in the demo's frames, and in presenting them, this show
  const audioLog = [];  // [show seconds, peak level 0..1, fading 0/1] for each block played
  let blockSeconds = 0; // the sound of one block
  let level = 0;        // peak of the last block, 0..1
  let errorText = '';
  let readyMs = null;   // from the navigation to a page that can play (or has drawn its still frame)

  // The largest whole factor of device pixels that fits, so every screen pixel is a sharp square.
  // The line under the picture takes its height from the window, except where it lies over the picture.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    body.classList.toggle('touch', coarse.matches);
    const width = Math.min(window.innerWidth, document.documentElement.clientWidth || window.innerWidth);
    const height = window.innerHeight;
    const factor = (h) => Math.max(1, Math.floor(Math.min(width * dpr / screenW, h * dpr / screenH)));
    const under = () => line.getBoundingClientRect().height + parseFloat(getComputedStyle(line).marginTop);
    let overlay = !!document.fullscreenElement;
    if (!overlay) {
      body.classList.remove('overlay'); // measured where it would lie: under the picture
      // A finger's screen keeps the picture as large as its whole height allows; elsewhere the line
      // goes over the picture only where it would not fit even under the smallest picture.
      const least = coarse.matches ? factor(height) : 1;
      overlay = least * screenH / dpr + under() > height + 0.01;
    }
    body.classList.toggle('overlay', overlay);
    const k = factor(overlay ? height : height - under());
    canvas.style.width = screenW * k / dpr + 'px';
    canvas.style.height = screenH * k / dpr + 'px';
    presenter.resize(screenW, screenH, k);
    if (shown) presenter.present(...shown);
  }

  // How this screen starts a show: "tap" where the pointer is a finger and no key has been pressed.
  const startWord = () => (coarse.matches && !body.classList.contains('keyboard') ? 'tap' : 'click or press a key');

  function say(text, note) {
    promptText.textContent = text;
    promptNote.textContent = note || '';
    prompt.hidden = false;
  }

  function fail(err) {
    phase = 'failed';
    const text = errorText || String(err && err.message || err);
    say('The demo stopped.', text);
    console.error(err);
  }

  // The hooks the module's SDL drivers call (web/sdl/video.c and audio.c).
  function moduleOptions() {
    const m = {
      print: (text) => console.log(text),
      printErr: (text) => { errorText += text + '\n'; console.error(text); },
      webVideoMode(w, h) {
        if (screenW !== w || screenH !== h) {
          screenW = w;
          screenH = h;
          fit();
        }
      },
      webPresent(ptr, pitch, w, h) { // the 16-bit 5-6-5 screen
        shown = [m, ptr, pitch, w, h];
        const t0 = performance.now();
        presenter.present(m, ptr, pitch, w, h);
        presentMs += performance.now() - t0;
      },
      webAudioOpen(freq, channels, samples) {
        if (!audio) return 0; // a virtual-clock run: no sound
        if (audio.sampleRate !== freq) console.warn('audio at ' + audio.sampleRate + ' Hz, asked ' + freq);
        node = audio.createScriptProcessor(samples, 0, 2);
        blockSeconds = samples / freq;
        node.onaudioprocess = (ev) => pull(m, ev.outputBuffer, channels, samples);
        node.connect(audio.destination);
        return 1;
      },
      webAudioClose() {
        if (!node) return;
        node.onaudioprocess = null;
        node.disconnect();
        node = null;
        level = 0;
      },
    };
    return m;
  }

  // One block of sound: the mixer's signed 16-bit samples to the node's float channels.
  function pull(m, out, channels, samples) {
    const left = out.getChannelData(0);
    const right = out.getChannelData(1);
    const ptr = m._webAudioPull();
    let peak = 0;
    if (!ptr) {
      left.fill(0);
      right.fill(0);
    } else {
      const pcm = new Int16Array(m.HEAPU8.buffer, ptr, samples * channels);
      for (let i = 0; i < samples; ++i) {
        const l = pcm[i * channels] / 32768;
        const r = channels > 1 ? pcm[i * channels + 1] / 32768 : l;
        left[i] = l;
        right[i] = r;
        peak = Math.max(peak, Math.abs(l), Math.abs(r));
      }
    }
    level = peak;
    audioLog.push([m._webShowSeconds(), peak, m._webMusicFading()]);
  }

  function prepare() {
    next = null;
    return createZorvane(moduleOptions()).then((m) => { next = m; return m; });
  }

  function newAudioContext() {
    try {
      return new AudioContext({ sampleRate: kSampleRate });
    } catch (err) { // a browser without that rate: the mixer's blocks play at the wrong pitch, but play
      return new AudioContext();
    }
  }

  function start() {
    if (phase !== 'waiting' || !next) return;
    if (!audio) audio = newAudioContext(); // inside the gesture
    audio.resume();
    show = next;
    next = null;
    phase = 'playing';
    audioLog.length = 0;
    const begin = () => {
      try {
        show._webStart(fromSeconds);
      } catch (err) {
        fail(err);
        return;
      }
      prompt.hidden = true;
      nextFrameAt = 0;
      frames = animationFrames = 0;
      frameMs = presentMs = 0;
      updatePlayer();
      requestAnimationFrame(frame);
    };
    if (!fromSeconds) return begin();
    // The frames before it are drawn first: say so, and let the words show before the work.
    prompt.hidden = false;
    say('going to ' + fromSeconds + ' s…');
    afterPaint(begin);
  }

  function frame(ts) {
    if (phase !== 'playing') return;
    ++animationFrames;
    if (!nextFrameAt || ts - nextFrameAt > 250) nextFrameAt = ts; // the first frame, or after a stall
    if (ts >= nextFrameAt - 1) {
      nextFrameAt += kFrameMs;
      ++frames;
      let quit;
      const t0 = performance.now();
      try {
        quit = show._webFrame();
        frameMs += performance.now() - t0;
      } catch (err) {
        fail(err);
        return;
      }
      if (quit) {
        end();
        return;
      }
      updatePlayer();
    }
    requestAnimationFrame(frame);
  }

  function end() {
    show._webStop();
    shown = null; // its screen is freed with the show
    phase = 'ended';
    controls.hide();
    say(startWord() + ' to play again');
    prepare().then(() => { if (phase === 'ended') phase = 'waiting'; }, fail);
  }

  // A key of the show pressed and let go, for the panel's buttons.
  function tapKey(sym) {
    if (phase !== 'playing') return;
    show._webKey(sym, 1);
    show._webKey(sym, 0);
  }

  // A browser without full screen for a page (Safari on an iPhone) shows no button for it.
  const canFullscreen = !!document.fullscreenEnabled;
  const controls = makeControls(document.getElementById('controls'), [
    { label: '−', title: 'volume down', action: () => tapKey(45) },
    { label: '+', title: 'volume up', action: () => tapKey(43) },
    ...(canFullscreen ? [{ label: 'full screen', title: 'full screen', action: () => toggleFullscreen() }] : []),
    { label: 'end', title: 'end', action: () => tapKey(27) },
  ], [line]);

  // A tap or click on the page: starts a waiting show, or shows the controls of a playing one.
  function onTap(ev) {
    if (ev.target.closest('button, input')) return; // a control's own
    if (ev.type === 'touchend') ev.preventDefault(); // no click after the tap
    if (phase === 'playing') controls.show();
    else start();
  }

  function toggleFullscreen() {
    if (!canFullscreen) return;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    Promise.resolve(document.documentElement.requestFullscreen({ navigationUI: 'hide' })).then(turnSideways, () => {});
  }

  // The picture is wider than tall: in full screen a phone is asked to turn sideways. Only full
  // screen may ask, and most browsers refuse anyway outside phones: then nothing changes.
  function turnSideways() {
    try {
      const asked = screen.orientation.lock('landscape');
      if (asked && asked.catch) asked.catch(() => {});
    } catch (err) { /* no orientation lock in this browser */ }
  }

  // SDL 1.2 key symbols of the keys the demo reads (and plain ASCII keys).
  function sdlKey(ev) {
    if (ev.code === 'NumpadAdd') return 270;      // SDLK_KP_PLUS
    if (ev.code === 'NumpadSubtract') return 269; // SDLK_KP_MINUS
    if (ev.key === 'Escape') return 27;
    if (ev.key === 'ArrowLeft') return 276;  // SDLK_LEFT: 5 s back
    if (ev.key === 'ArrowRight') return 275; // SDLK_RIGHT: 5 s forward
    if (ev.key === 'Home') return 278;       // SDLK_HOME: the start
    if (ev.key.length === 1 && ev.key.charCodeAt(0) < 128) return ev.key.toLowerCase().charCodeAt(0);
    return 0;
  }

  // Keys that move the focus, only modify another key, or that the browser cannot name (WebKitGTK's
  // Shift+Tab): never a key of the show, nor its start.
  const kFocusKeys = new Set(['Tab', 'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'Unidentified']);

  function onKey(ev) {
    if (ev.ctrlKey || ev.altKey || ev.metaKey) return; // the browser's own shortcuts
    if (ev.isTrusted) body.classList.add('keyboard'); // a keyboard after all: its help replaces the touch hint
    if (kFocusKeys.has(ev.key)) return;
    if (ev.key === 'f' || ev.key === 'F') {
      if (ev.type === 'keydown' && !ev.repeat) toggleFullscreen();
      return;
    }
    if (phase === 'playing') {
      const sym = sdlKey(ev);
      if (!sym) return;
      ev.preventDefault();
      if (ev.repeat && sym === 32) return; // a held Space pauses once
      show._webKey(sym, ev.type === 'keydown' ? 1 : 0);
    } else if (ev.type === 'keydown' && phase === 'waiting') {
      if ((ev.key === 'Enter' || ev.key === ' ') && ev.target.closest && ev.target.closest('button')) return; // the button's own
      ev.preventDefault(); // the key that starts the show is not also a key of the show
      start();
    }
  }

  // --- the player's line: the time, the seek bar and the pause button --------------------
  const timeText = document.getElementById('time');
  const seekBar = document.getElementById('seek');
  const pauseButton = document.getElementById('pause');
  let seeking = false; // the seek bar is being dragged, or a jump is on its way

  function afterPaint(fn) { requestAnimationFrame(() => setTimeout(fn, 0)); }

  // "52.3 s, paused": tenths cut, not rounded, as the desktop's title has them.
  function timeOf(seconds) { return (Math.floor(seconds * 10) / 10).toFixed(1) + ' s'; }

  // The seek bar's value in words for screen readers, and its filled part.
  function describeSeek(seconds) {
    seekBar.setAttribute('aria-valuetext', timeOf(seconds) + ' of ' + seekBar.max + ' s');
    seekBar.style.setProperty('--pos', (100 * seconds / Number(seekBar.max)) + '%');
  }

  function updatePlayer() {
    if (phase !== 'playing' || seeking) return;
    const t = show._webShowSeconds();
    const paused = !!show._webPaused();
    const text = timeOf(t) + (paused ? ', paused' : '');
    // Ten changes a second, not sixty: WebKit repaints far more than the thumb at every change of the
    // bar's value (10 ms of CPU a frame measured here), and a tenth of a second is under a pixel of it.
    if (timeText.textContent === text) return;
    seekBar.value = String(t);
    timeText.textContent = text;
    describeSeek(t);
    pauseButton.textContent = paused ? 'play' : 'pause';
  }

  function seekTo(seconds) {
    if (phase !== 'playing') return;
    seeking = true;
    timeText.textContent = 'going to ' + timeOf(seconds) + '…';
    afterPaint(() => {
      seeking = false;
      if (phase !== 'playing') return;
      try {
        show._webSeek(seconds);
      } catch (err) {
        fail(err);
        return;
      }
      nextFrameAt = 0; // the show's clock jumped: no catching up
      updatePlayer();
    });
  }

  function togglePause() {
    if (phase !== 'playing') return;
    show._webTogglePause();
    updatePlayer();
  }

  seekBar.addEventListener('input', () => {
    seeking = phase === 'playing';
    if (seeking) timeText.textContent = '→ ' + timeOf(Number(seekBar.value));
    describeSeek(Number(seekBar.value));
  });
  seekBar.addEventListener('change', () => seekTo(Number(seekBar.value)));
  // Before the first show the button says "play" and starts it: a start that Tab reaches.
  pauseButton.addEventListener('click', () => (phase === 'waiting' ? start() : togglePause()));
  {
    const t = Math.min(Number(seekBar.max), atSeconds !== null ? Math.max(0, atSeconds) || 0 : fromSeconds);
    seekBar.value = String(t);
    timeText.textContent = timeOf(t);
    describeSeek(t);
  }

  // Keeps every file of the page for later visits with no network (sw.js), once the page has
  // loaded them itself: the copy never competes with the first show. Secure origins only.
  function keepOffline() {
    if (!navigator.serviceWorker) return;
    navigator.serviceWorker.register('sw.js').catch((err) => console.warn('no offline copy: ' + err));
  }

  async function renderStill(seconds) {
    phase = 'still';
    const m = await createZorvane(moduleOptions());
    m._webRenderAt(seconds);
    readyMs = performance.now();
    document.body.dataset.frame = 'ready';
    keepOffline();
  }

  function ready() {
    if (typeof createZorvane !== 'function') return fail('zorvane.js did not load');
    if (atSeconds !== null) {
      renderStill(atSeconds).catch(fail); // the module clamps it to the show
      return;
    }
    say('loading…');
    prepare().then(() => {
      phase = 'waiting';
      readyMs = performance.now();
      say(startWord() + ' to start', fromSeconds ? 'from ' + fromSeconds + ' s' : '');
      keepOffline();
    }, fail);
  }

  const fullscreenButton = document.getElementById('fullscreen');
  fullscreenButton.hidden = !canFullscreen;
  window.addEventListener('resize', fit);
  // The line's height decides the factor: it changes when its words do (a key pressed on a touch screen, a label).
  // (After the observer's turn: fit() may move the line itself, which the observer must not see as a loop.)
  if (window.ResizeObserver) new ResizeObserver(() => requestAnimationFrame(fit)).observe(line);
  if (coarse.addEventListener) coarse.addEventListener('change', fit);
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.textContent = document.fullscreenElement ? 'leave full screen' : 'full screen';
    fit();
  });
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  document.addEventListener('click', onTap);
  document.addEventListener('touchend', onTap, { passive: false });
  fullscreenButton.addEventListener('click', toggleFullscreen);
  fit();

  window.zorvane = {
    phase: () => phase,
    audioState: () => (audio ? audio.state : 'none'),
    level: () => level,
    audioLog: () => audioLog.slice(),
    audioBlockSeconds: () => blockSeconds,
    showSeconds: () => (show && phase === 'playing' ? show._webShowSeconds() : null),
    musicVolume: () => (show ? show._webMusicVolume() : null),
    counts: () => ({ frames, animationFrames, frameMs, presentMs }),
    presentation: () => presenter.kind,
    controlsShown: () => controls.shown(),
    readyMs: () => readyMs,
    // The canvas as a PNG data URL, drawn again first: a WebGL canvas keeps its
    // picture only until the page is composited.
    screenPNG() {
      if (!shown) return canvas.toDataURL('image/png');
      const k = presenter.scale;
      presenter.resize(screenW, screenH, 1);
      presenter.present(...shown);
      const png = canvas.toDataURL('image/png');
      presenter.resize(screenW, screenH, k);
      presenter.present(...shown);
      return png;
    },
    musicFading: () => (show ? show._webMusicFading() : null),
    paused: () => (show && phase === 'playing' ? !!show._webPaused() : null),
    screenHash: () => (show && phase === 'playing' ? show.UTF8ToString(show._webScreenHash()) : null),
    // Where the last jump landed costs: milliseconds of the synchronous call, for measurements.
    timeSeek(seconds) {
      const t0 = performance.now();
      show._webSeek(seconds);
      updatePlayer();
      return performance.now() - t0;
    },
    // Every frame's screen hash on a virtual clock, in a separate instance.
    async frameHashes(fps) {
      const m = await createZorvane(moduleOptions());
      return m.UTF8ToString(m._webFrameHashes(fps));
    },
  };

  return { ready, addControl: (element) => controls.add(element) };
})();
