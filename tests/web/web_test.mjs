// The demo's page in Chromium, Firefox and WebKit: its frames against the desktop's, the picture as shown, sound, keys, taps, pace and fade.
//
//   node web_test.mjs SITE_DIR RUN_DIR OUT_DIR [ENGINE...]
//
// SITE_DIR is the built page (scripts/web.sh), served here from 127.0.0.1 in
// a subfolder as a static host would; RUN_DIR is the desktop build's run
// folder, whose capture and framehash tools give the reference frames.
// Pictures of failures and the page screenshots go to OUT_DIR. Each engine's
// browser starts once (engines.mjs); every check runs in each engine and is
// named with it. Prints one line per check, a line per engine with its
// figures, and then "N passed, N failed, N skipped" over all of them; a check
// an engine cannot show is skipped with the reason.
// WEB_TEST_ONLY=REGEX runs only the checks whose names match (while working on some).
// Real-time checks compare with what the same browser does in the same run
// and keep only loose absolute bounds, so a busy machine does not fail them.
// More checks join every engine from player_checks.mjs, screen_checks.mjs
// (sizes, touch, full screen, keyboard, axe-core) and install_checks.mjs
// (manifest, installability, offline) beside this file: each exports a
// function taking check(name, async (ctx) => problem or null) and helpers,
// with ctx.open(query, options) giving the page interface of engines.mjs.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { PNG } from 'pngjs';
import { kEngines, launchEngine, treeCpuSeconds } from './engines.mjs';
import { installChecks } from './install_checks.mjs';
import { playerChecks } from './player_checks.mjs';
import { screenChecks } from './screen_checks.mjs';
import { serve } from './serve.mjs';

const [siteDir, runDir, outDir] = process.argv.slice(2, 5).map((p) => p && path.resolve(p));
const engineNames = process.argv.length > 5 ? process.argv.slice(5) : kEngines;
if (!siteDir || !runDir || !outDir || engineNames.some((e) => !kEngines.includes(e))) {
  console.error(`usage: node web_test.mjs SITE_DIR RUN_DIR OUT_DIR [${kEngines.join(' | ')} ...]`);
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const kFrameTimes = [2.5, 45.5, 70.5, 100.5, 130.5, 139];
const kShownAt = 50.5; // the picture as shown; a whole second would skip the bob trails

// Thrown by a check that this engine cannot show; the message says why.
class Skip extends Error {}

// The desktop's frames: PNGs from the capture tool and every frame's hash.
function nativeReferences() {
  const times = [...kFrameTimes, kShownAt];
  const pngs = Object.fromEntries(times.map((t) => [t, path.join(outDir, `native_${t}.png`)]));
  const args = times.flatMap((t) => ['--at', String(t), '--png', pngs[t]]);
  execFileSync(path.join(runDir, 'capture'), args, { cwd: runDir, stdio: 'ignore' });
  const hashes = execFileSync(path.join(runDir, 'framehash'), ['--every'], { cwd: runDir, maxBuffer: 1 << 24 }).toString();
  return { pngs, hashes, png: (t) => PNG.sync.read(fs.readFileSync(pngs[t])) };
}

const pngOfDataUrl = (url) => PNG.sync.read(Buffer.from(url.split(',')[1], 'base64'));

// Pixels of `shot` in the rectangle at (left, top) that differ from `ref` scaled by k, nearest neighbour.
function differingScaled(shot, left, top, ref, k) {
  if (left < 0 || top < 0 || left + ref.width * k > shot.width || top + ref.height * k > shot.height) return Infinity;
  let n = 0;
  for (let y = 0; y < ref.height * k; ++y) {
    for (let x = 0; x < ref.width * k; ++x) {
      const a = ((top + y) * shot.width + left + x) * 4, b = ((y / k | 0) * ref.width + (x / k | 0)) * 4;
      if (shot.data[a] !== ref.data[b] || shot.data[a + 1] !== ref.data[b + 1] || shot.data[a + 2] !== ref.data[b + 2]) ++n;
    }
  }
  return n;
}

const differingPixels = (a, b) =>
  a.width !== b.width || a.height !== b.height ? Infinity : differingScaled(a, 0, 0, b, 1);

// The canvas of an ?at= page, as a PNG.
async function stillFrame(ctx, query) {
  const page = await ctx.open(query);
  await page.waitFor(() => document.body.dataset.frame === 'ready', null, 120000);
  const url = await page.evaluate(() => zorvane.screenPNG());
  const kind = await page.evaluate(() => zorvane.presentation());
  return { page, png: pngOfDataUrl(url), kind };
}

// Waits until the show's own clock has passed `seconds` (null once it has ended).
const untilShowTime = (page, seconds, timeoutMs = 60000) =>
  page.waitFor((s) => zorvane.showSeconds() === null || zorvane.showSeconds() >= s, seconds, timeoutMs);

async function waitingShow(ctx, query = '', options) {
  const page = await ctx.open(query, options);
  await page.waitFor(() => zorvane.phase() === 'waiting', null, 60000);
  return page;
}

const pageErrors = async (page) => {
  const errors = await page.errors();
  return errors.length ? `page errors: ${errors.join('; ')}` : null;
};

// Checks run once, and checks run in every engine: fn(ctx) returns null when
// it passed, or what was wrong. ctx: { engine, open(query, options), refs, figures }.
const onceChecks = [];
const engineChecks = [];
const check = (name, fn) => engineChecks.push({ name, fn });

onceChecks.push({ name: 'the page\'s rand() gives glibc\'s sequence (six million values, five seeds)', fn: async () => {
  const here = path.dirname(new URL(import.meta.url).pathname);
  const digest = (extra, name) => {
    const exe = path.join(outDir, name);
    execFileSync('cc', ['-O2', '-Wall', '-Wextra', '-Werror', path.join(here, 'rand_digest.c'), ...extra, '-o', exe]);
    return execFileSync(exe).toString().trim();
  };
  const glibc = digest([], 'rand_glibc');
  const ours = digest([path.join(here, '../../src/platform/glibc_rand.c')], 'rand_ours');
  return glibc === ours ? null : `digest ${ours}, glibc's ${glibc}`;
} });

for (const t of kFrameTimes) {
  check(`frame at ${t} s equals the desktop's`, async (ctx) => {
    const { page, png } = await stillFrame(ctx, `?at=${t}`);
    await page.close();
    const n = differingPixels(png, ctx.refs.png(t));
    if (n === 0) return null;
    const name = `${ctx.engine.name}_${t}_actual.png`;
    fs.writeFileSync(path.join(outDir, name), PNG.sync.write(png));
    return `${n} pixels differ (${name} beside native_${t}.png in ${outDir})`;
  });
}

check('every frame of the show at 60 fps has the desktop\'s screen hash', async (ctx) => {
  const page = await ctx.open('?at=0');
  await page.waitFor(() => document.body.dataset.frame === 'ready', null, 60000);
  const web = await page.evaluate(() => zorvane.frameHashes(60)); // all frames in one call
  await page.close();
  const a = ctx.refs.hashes.trim().split('\n');
  const b = web.trim().split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); ++i)
    if (a[i] !== b[i]) return `first difference at line ${i + 1}: desktop "${a[i]}", browser "${b[i]}"`;
  return a.length > 8000 ? null : `only ${a.length} frames`;
});

check('the page: title, the line naming the demo, whole-factor sharp scaling', async (ctx) => {
  const problems = [];
  const page = await ctx.open(`?at=${kShownAt}`);
  await page.waitFor(() => document.body.dataset.frame === 'ready', null, 120000);
  for (const [w, h, k] of [[1280, 720, 2], [1000, 800, 3], [300, 200, 1], [1920, 1080, 4]]) {
    await page.setViewport(w, h);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const got = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return { title: document.title, line: document.getElementById('line').textContent,
        width: c.getBoundingClientRect().width, height: c.getBoundingClientRect().height,
        rendering: getComputedStyle(c).imageRendering, background: getComputedStyle(document.body).backgroundColor };
    });
    if (!got.title.includes('ZORVANE') || !got.line.includes('ZORVANE')) problems.push(`title/line: ${got.title} / ${got.line}`);
    if (got.width !== 320 * k || got.height !== 240 * k) problems.push(`${w}x${h}: canvas ${got.width}x${got.height}, want x${k}`);
    if (got.rendering !== 'pixelated') problems.push(`image-rendering ${got.rendering}`);
    if (got.background !== 'rgb(0, 0, 0)') problems.push(`background ${got.background}`);
  }
  await page.close();
  return problems.join('; ') || null;
});

// The viewport as the engine shows it, at whole factors, against the desktop's frame scaled by nearest neighbour.
async function pictureAsShown(ctx, page, label) {
  const ref = ctx.refs.png(kShownAt);
  const problems = [];
  for (const [w, h, k] of [[1280, 720, 2], [1000, 800, 3]]) {
    await page.setViewport(w, h);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { left: r.left, top: r.top, dpr: window.devicePixelRatio || 1 };
    });
    const shot = PNG.sync.read(await page.screenshot());
    const name = `${ctx.engine.name}_${label}_x${k}.png`;
    fs.writeFileSync(path.join(outDir, name), PNG.sync.write(shot));
    const n = differingScaled(shot, Math.round(box.left * box.dpr), Math.round(box.top * box.dpr), ref, k * box.dpr);
    if (n) problems.push(`x${k}: ${n} pixels differ (${name} in ${outDir})`);
  }
  return problems.join('; ') || null;
}

check(`the picture as shown (viewport screenshots at x2 and x3) equals the desktop's frame at ${kShownAt} s scaled`, async (ctx) => {
  const page = await ctx.open(`?at=${kShownAt}`);
  await page.waitFor(() => document.body.dataset.frame === 'ready', null, 120000);
  const problem = await pictureAsShown(ctx, page, 'shown');
  await page.close();
  return problem;
});

check('the WebGL path (?present=webgl) shows the same picture, or is refused for the 2D one', async (ctx) => {
  const { page, png, kind } = await stillFrame(ctx, `?at=${kShownAt}&present=webgl`);
  if (kind !== 'webgl') {
    const hasWebGL = await page.evaluate(() => !!document.createElement('canvas').getContext('webgl'));
    await page.close();
    if (hasWebGL) return `the engine has WebGL but the page refused it (its widening self-test failed) for ${kind}`;
    throw new Skip(`this ${ctx.engine.name} gives no WebGL here: the page fell back to ${kind}`);
  }
  const n = differingPixels(png, ctx.refs.png(kShownAt));
  const problem = n ? `canvas: ${n} pixels differ` : await pictureAsShown(ctx, page, 'webgl');
  await page.close();
  return problem;
});

check('sound and keys: silent before a gesture; a key starts the music at 62, + gives 70, - gives 62, Escape ends', async (ctx) => {
  const page = await waitingShow(ctx);
  await page.sleep(500);
  const before = await page.evaluate(() => ({ audio: zorvane.audioState(), blocks: zorvane.audioLog().length,
    prompt: document.getElementById('promptText').textContent }));
  if (before.audio !== 'none' || before.blocks !== 0) return `audio before a gesture: ${JSON.stringify(before)}`;
  if (!before.prompt.includes('click or press a key to start')) return `prompt: ${before.prompt}`;
  await page.key(' ');
  await untilShowTime(page, 2);
  // A mock or slow sound device may pull its first blocks late: give it a moment past the show's clock.
  await page.waitFor(() => zorvane.audioLog().some((b) => b[1] > 0.01), null, 10000).catch(() => {});
  const playing = await page.evaluate(() => ({ audio: zorvane.audioState(), volume: zorvane.musicVolume(),
    peak: Math.max(0, ...zorvane.audioLog().map((b) => b[1])) }));
  if (playing.audio !== 'running' || playing.volume !== 62 || !(playing.peak > 0.01))
    return `after the key: ${JSON.stringify(playing)}`;
  await page.key('+');
  await page.waitFor(() => zorvane.musicVolume() !== 62, null, 5000).catch(() => {});
  const louder = await page.evaluate(() => zorvane.musicVolume());
  await page.key('-');
  await page.waitFor(() => zorvane.musicVolume() !== 70, null, 5000).catch(() => {});
  const back = await page.evaluate(() => zorvane.musicVolume());
  if (louder !== 70 || back !== 62) return `volume after +: ${louder}, after -: ${back}`;
  await page.key('Escape');
  await page.waitFor(() => zorvane.phase() === 'ended' || zorvane.phase() === 'waiting', null, 5000);
  const after = await page.evaluate(() => ({ prompt: document.getElementById('promptText').textContent,
    shown: !document.getElementById('prompt').hidden }));
  const errors = await pageErrors(page);
  await page.close();
  if (!after.shown || !after.prompt.includes('play again')) return `after Escape: ${JSON.stringify(after)}`;
  return errors;
});

// The centre of an element, in viewport coordinates.
const centreOf = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
}, selector);

check('taps: a tap starts the show, a tap shows the controls, their - and + and end work, they hide again', async (ctx) => {
  const page = await waitingShow(ctx, '', { touch: true });
  const [cx, cy] = await centreOf(page, '#screen');
  try {
    await page.tap(cx, cy);
  } catch (err) {
    await page.close();
    throw new Skip(`its driver sends no touch: ${String(err.message).split('\n')[0]}`);
  }
  await page.waitFor(() => zorvane.phase() === 'playing', null, 10000);
  await untilShowTime(page, 1);
  const started = await page.evaluate(() => ({ audio: zorvane.audioState(), shown: zorvane.controlsShown() }));
  if (started.audio !== 'running' || started.shown) return `after the first tap: ${JSON.stringify(started)}`;
  await page.tap(cx, cy);
  await page.waitFor(() => zorvane.controlsShown(), null, 5000);
  fs.writeFileSync(path.join(outDir, `${ctx.engine.name}_controls.png`), await page.screenshot());
  await page.tap(...await centreOf(page, '#controls button[title="volume down"]'));
  await page.waitFor(() => zorvane.musicVolume() !== 62, null, 5000).catch(() => {});
  const quieter = await page.evaluate(() => zorvane.musicVolume());
  await page.tap(...await centreOf(page, '#controls button[title="volume up"]'));
  await page.waitFor((v) => zorvane.musicVolume() !== v, quieter, 5000).catch(() => {});
  const back = await page.evaluate(() => zorvane.musicVolume());
  if (quieter !== 54 || back !== 62) return `volume after the - button: ${quieter}, after +: ${back}`;
  // Hidden a few seconds after the last use; 20 s is a loose bound for a busy machine.
  await page.waitFor(() => !zorvane.controlsShown(), null, 20000);
  await page.tap(cx, cy);
  await page.waitFor(() => zorvane.controlsShown(), null, 5000);
  await page.tap(...await centreOf(page, '#controls button[title="end"]'));
  await page.waitFor(() => zorvane.phase() === 'ended' || zorvane.phase() === 'waiting', null, 5000);
  const errors = await pageErrors(page);
  await page.close();
  return errors;
});

// The show's frames a second against the same browser's animation frames, on
// a page that draws nothing and while the show plays, from 20 s for 4 s.
async function measurePace(ctx, prepare) {
  const t0 = Date.now();
  const page = await waitingShow(ctx, '?from=20');
  const readyMs = Date.now() - t0;
  if (prepare) await page.evaluate(prepare);
  const idle = await page.evaluate(() => new Promise((resolve) => {
    let n = 0, first = 0;
    const tick = (ts) => {
      if (!first) first = ts;
      else ++n;
      if (ts - first >= 1500) resolve(n * 1000 / (ts - first));
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }));
  await page.key(' ');
  await untilShowTime(page, 21);
  const sample = async () => ({ ...(await page.evaluate(() => ({ ...zorvane.counts(), t: zorvane.showSeconds() }))),
    cpu: treeCpuSeconds(ctx.engine.pid) });
  const a = await sample();
  await untilShowTime(page, 25);
  const b = await sample();
  const kind = await page.evaluate(() => zorvane.presentation());
  await page.close();
  const frames = b.frames - a.frames;
  return { readyMs, idle, kind, fps: frames / (b.t - a.t), rate: (b.animationFrames - a.animationFrames) / (b.t - a.t),
    cpuMs: (b.cpu - a.cpu) * 1000 / frames, presentMs: (b.presentMs - a.presentMs) / frames };
}

const paceOf = {}; // frames a second per engine, this run

check('the show keeps its pace: its frames a second near the engine\'s own animation-frame rate (at most 60)', async (ctx) => {
  const p = await measurePace(ctx);
  paceOf[ctx.engine.name] = p.fps;
  Object.assign(ctx.figures, p);
  // The animation frames the engine gave while the show played are what it could have drawn.
  const want = Math.min(60, p.rate);
  const got = `${p.fps.toFixed(1)} frames a second; animation frames ${p.rate.toFixed(1)} a second while playing, ` +
    `${p.idle.toFixed(1)} idle`;
  if (p.fps > 61) return `${got}: faster than the desktop's 60`;
  if (p.fps < 20) return `${got}: under the loose bound of 20`;
  if (ctx.engine.name === 'webkit' && paceOf.chromium && p.fps < 0.75 * paceOf.chromium)
    return `${got}: under three quarters of Chromium's ${paceOf.chromium.toFixed(1)} in this run`;
  return p.fps >= 0.9 * want ? null : `${got}: under 90% of ${want.toFixed(1)}`;
});

// A 144 Hz screen, played by the page's own animation-frame hook: every engine can show it.
const k144Hz = () => {
  window.requestAnimationFrame = (cb) => setTimeout(() => cb(performance.now()), 1000 / 144);
};

check('the show keeps to 60 frames a second on a 144 Hz screen (animation frames every 6.9 ms)', async (ctx) => {
  const p = await measurePace(ctx, k144Hz);
  const got = `${p.fps.toFixed(1)} frames a second, ${p.rate.toFixed(0)} animation frames a second while playing`;
  if (p.fps > 61) return `${got}: faster than the desktop's 60`;
  if (p.rate < 70) throw new Skip(`the machine gave only ${p.rate.toFixed(0)} animation frames a second (${got})`);
  return p.fps > 30 ? null : `${got}: under the loose bound of 30`;
});

check('the fade: from 136 s the music fades from 138.5 s on the show\'s clock and lasts 2 s of sound', async (ctx) => {
  const page = await waitingShow(ctx, '?from=136');
  await page.key(' ');
  await page.waitFor(() => zorvane.phase() !== 'playing', null, 60000);
  const { log, block } = await page.evaluate(() => ({ log: zorvane.audioLog(), block: zorvane.audioBlockSeconds() }));
  await page.close();
  const first = log.findIndex((b) => b[2]);
  if (first < 0) return `no block played fading (${log.length} blocks)`;
  let after = log.findIndex((b, i) => i > first && !b[2]);
  if (after < 0) after = log.length;
  const loud = Math.max(0, ...log.slice(0, first).filter((b) => b[0] >= 136.2).map((b) => b[1]));
  const fadeSeconds = (after - first) * block; // in the mixer's own samples, whatever the device's pull rate
  const tail = log[after - 1][1];
  const firstHalf = Math.max(0, ...log.slice(first, first + Math.ceil((after - first) / 2)).map((b) => b[1]));
  const silentAfter = after < log.length && log.slice(after).every((b) => b[1] === 0);
  const got = `fading from ${log[first][0].toFixed(2)} s on the show's clock, for ${fadeSeconds.toFixed(2)} s of sound; ` +
    `peak ${loud.toFixed(3)} before, ${firstHalf.toFixed(3)} in its first half, ${tail.toFixed(3)} at its end, ` +
    `${silentAfter ? '' : 'not '}silent after it`;
  // The fade starts in the first frame at or after 138.5 s: a stalled frame may be late, never early.
  const ok = log[first][0] >= 138.45 && log[first][0] < 139.5 && fadeSeconds > 1.6 && fadeSeconds < 2.6 &&
    loud > 0.02 && firstHalf > loud * 0.1 && tail < loud * 0.1 && silentAfter;
  return ok ? null : got;
});

// The player's checks (pause, seek, steps), the page on phones and at other sizes, and the page as an
// installed, offline app live in their own modules.
playerChecks(check, { waitingShow, untilShowTime, Skip });
const helpers = { Skip, waitingShow, untilShowTime, outDir, pageErrors, siteDir, differingPixels };
screenChecks(check, helpers);
installChecks(check, helpers);

let passed = 0, failed = 0, skipped = 0;
async function run(name, fn, ctx) {
  let problem;
  const t0 = Date.now();
  try {
    problem = await fn(ctx);
  } catch (err) {
    if (err instanceof Skip) {
      ++skipped;
      console.log(`skip ${name}: ${err.message}`);
      return;
    }
    problem = String(err && err.message || err).split('\n')[0];
  }
  const took = `(${((Date.now() - t0) / 1000).toFixed(1)} s)`;
  if (problem) {
    ++failed;
    console.log(`FAIL ${name}: ${problem} ${took}`);
  } else {
    ++passed;
    console.log(`ok   ${name} ${took}`);
  }
}

const refs = nativeReferences();
const { server, base } = await serve(siteDir);
for (const { name, fn } of onceChecks) await run(name, fn, {});
const summaries = [];
for (const name of engineNames) {
  let engine;
  try {
    engine = await launchEngine(name);
  } catch (err) {
    ++failed;
    console.log(`FAIL [${name}] the browser starts: ${String(err && err.message || err).split('\n')[0]}`);
    continue;
  }
  const figures = {};
  const ctx = { engine, refs, figures, open: (query, options) => engine.open(`${base}index.html${query}`, options) };
  const only = process.env.WEB_TEST_ONLY ? new RegExp(process.env.WEB_TEST_ONLY) : null;
  for (const { name: checkName, fn } of engineChecks)
    if (!only || only.test(checkName)) await run(`[${name}] ${checkName}`, fn, ctx);
  await engine.close();
  summaries.push(`${name}: ${engine.version}, started in ${(engine.startMs / 1000).toFixed(1)} s` +
    (figures.fps ? `, the page ready to play in ${(figures.readyMs / 1000).toFixed(1)} s; ` +
      `the show at ${figures.fps.toFixed(1)} frames a second (animation frames ${figures.rate.toFixed(1)} playing, ` +
      `${figures.idle.toFixed(1)} idle), ${figures.cpuMs.toFixed(1)} ms of CPU a frame, ` +
      `${figures.presentMs.toFixed(2)} ms of it presenting (${figures.kind})` : '') +
    (figures.longestJump ? `; the jump to 140 s from the start: ${figures.longestJump}` : '') +
    (figures.keptBytes ? `; offline: ${figures.keptFiles} files, ${(figures.keptBytes / 1e6).toFixed(2)} MB kept on the ` +
      `first visit; the frame at 45.5 s drawn ${(figures.firstVisitMs / 1000).toFixed(2)} s after the first visit's ` +
      `navigation, ${(figures.offlineVisitMs / 1000).toFixed(2)} s after the second's, offline` : '') +
    (figures.axe ? `; axe-core: ${figures.axe}` : ''));
}
server.close();
for (const s of summaries) console.log(`     ${s}`);
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed ? 1 : 0);
