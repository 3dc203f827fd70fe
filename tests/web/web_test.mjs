// The demo's page in headless Chromium: its frames against the desktop's, its sound, keys and fade.
//
//   node web_test.mjs SITE_DIR RUN_DIR OUT_DIR
//
// SITE_DIR is the built page (scripts/web.sh), served here from 127.0.0.1 in
// a subfolder as a static host would; RUN_DIR is the desktop build's run
// folder, whose capture and framehash tools give the reference frames.
// Pictures of failures and the page screenshot go to OUT_DIR.
// Prints one line per check and then "N passed, N failed".
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import { playerChecks } from './player_checks.mjs';

const [siteDir, runDir, outDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!siteDir || !runDir || !outDir) {
  console.error('usage: node web_test.mjs SITE_DIR RUN_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const kFrameTimes = [2.5, 45.5, 70.5, 100.5, 130.5, 139];
const kSubfolder = '/demos/zorvane/'; // the page must not assume it sits at the root
const kBrowserFlags = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-quic'];
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const rel = url.pathname.startsWith(kSubfolder) ? url.pathname.slice(kSubfolder.length) || 'index.html' : null;
    const file = rel && path.join(dir, path.normalize(rel));
    if (!file || !file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The desktop's frames: PNGs from the capture tool and every frame's hash.
function nativeReferences() {
  const pngs = kFrameTimes.map((t) => path.join(outDir, `native_${t}.png`));
  const args = kFrameTimes.flatMap((t, i) => ['--at', String(t), '--png', pngs[i]]);
  execFileSync(path.join(runDir, 'capture'), args, { cwd: runDir, stdio: 'ignore' });
  const hashes = execFileSync(path.join(runDir, 'framehash'), ['--every'], { cwd: runDir, maxBuffer: 1 << 24 }).toString();
  return { pngs, hashes };
}

function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let n = 0;
  for (let i = 0; i < a.data.length; i += 4)
    if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) ++n;
  return n;
}

async function openPage(browser, query) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}index.html${query}`);
  page.errors = errors;
  return page;
}

async function frameAt(browser, seconds) {
  const page = await openPage(browser, `?at=${seconds}`);
  await page.waitForFunction(() => document.body.dataset.frame === 'ready', null, { timeout: 60000 });
  const dataUrl = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  await page.close();
  return PNG.sync.read(Buffer.from(dataUrl.split(',')[1], 'base64'));
}

// Waits until the show's own clock has passed `seconds` (null once it has ended).
async function untilShowTime(page, seconds) {
  await page.waitForFunction((s) => zorvane.showSeconds() === null || zorvane.showSeconds() >= s, seconds,
    { timeout: 60000, polling: 20 });
}

const checks = [];
const check = (name, fn) => checks.push({ name, fn });

check('the page\'s rand() gives glibc\'s sequence (six million values, five seeds)', async () => {
  const here = path.dirname(new URL(import.meta.url).pathname);
  const digest = (extra, name) => {
    const exe = path.join(outDir, name);
    execFileSync('cc', ['-O2', '-Wall', '-Wextra', '-Werror', path.join(here, 'rand_digest.c'), ...extra, '-o', exe]);
    return execFileSync(exe).toString().trim();
  };
  const glibc = digest([], 'rand_glibc');
  const ours = digest([path.join(here, '../../src/platform/glibc_rand.c')], 'rand_ours');
  return glibc === ours ? null : `digest ${ours}, glibc's ${glibc}`;
});

for (const [i, t] of kFrameTimes.entries()) {
  check(`frame at ${t} s equals the desktop's`, async () => {
    const web = await frameAt(browser, t);
    const native = PNG.sync.read(fs.readFileSync(refs.pngs[i]));
    const n = differingPixels(web, native);
    if (n === 0) return null;
    fs.writeFileSync(path.join(outDir, `web_${t}_actual.png`), PNG.sync.write(web));
    return `${n} pixels differ (web_${t}_actual.png beside native_${t}.png in ${outDir})`;
  });
}

check('every frame of the show at 60 fps has the desktop\'s screen hash', async () => {
  const page = await openPage(browser, '?at=0');
  await page.waitForFunction(() => document.body.dataset.frame === 'ready');
  const web = await page.evaluate(() => zorvane.frameHashes(60));
  await page.close();
  const a = refs.hashes.trim().split('\n');
  const b = web.trim().split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); ++i)
    if (a[i] !== b[i]) return `first difference at line ${i + 1}: desktop "${a[i]}", browser "${b[i]}"`;
  return a.length > 8000 ? null : `only ${a.length} frames`;
});

check('the page: title, the line naming the demo, whole-factor sharp scaling', async () => {
  const problems = [];
  const page = await openPage(browser, '?at=50.5'); // a whole second would skip the bob trails
  await page.waitForFunction(() => document.body.dataset.frame === 'ready');
  await page.screenshot({ path: path.join(outDir, 'page_50.5s.png') });
  for (const [w, h, k] of [[1280, 720, 2], [1000, 800, 3], [300, 200, 1], [1920, 1080, 4]]) {
    await page.setViewportSize({ width: w, height: h });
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

check('sound and keys: silent before a gesture; a key starts the music at 62, + gives 70, Escape ends', async () => {
  const page = await openPage(browser, '');
  await page.waitForFunction(() => zorvane.phase() === 'waiting');
  await page.waitForTimeout(500);
  const before = await page.evaluate(() => ({ audio: zorvane.audioState(), blocks: zorvane.audioLog().length,
    prompt: document.getElementById('promptText').textContent }));
  if (before.audio !== 'none' || before.blocks !== 0) return `audio before a gesture: ${JSON.stringify(before)}`;
  if (!before.prompt.includes('click or press a key to start')) return `prompt: ${before.prompt}`;
  await page.keyboard.press('Space');
  await untilShowTime(page, 2);
  const playing = await page.evaluate(() => ({ audio: zorvane.audioState(), volume: zorvane.musicVolume(),
    peak: Math.max(...zorvane.audioLog().map((b) => b[1])) }));
  if (playing.audio !== 'running' || playing.volume !== 62 || !(playing.peak > 0.01))
    return `after the key: ${JSON.stringify(playing)}`;
  await page.keyboard.press('+');
  await page.waitForTimeout(200);
  const louder = await page.evaluate(() => zorvane.musicVolume());
  if (louder !== 70) return `volume after +: ${louder}`;
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => zorvane.phase() === 'ended' || zorvane.phase() === 'waiting', null, { timeout: 5000 });
  const after = await page.evaluate(() => ({ prompt: document.getElementById('promptText').textContent,
    shown: !document.getElementById('prompt').hidden }));
  const errors = page.errors;
  await page.close();
  if (!after.shown || !after.prompt.includes('play again')) return `after Escape: ${JSON.stringify(after)}`;
  return errors.length ? `page errors: ${errors.join('; ')}` : null;
});

check('the show keeps to 60 frames a second however fast the animation frames come', async () => {
  const fast = await chromium.launch({ executablePath: '/usr/bin/chromium', args: [...kBrowserFlags,
    '--disable-gpu-vsync', '--disable-frame-rate-limit'] });
  const page = await fast.newPage();
  await page.goto(`${base}index.html`);
  await page.waitForFunction(() => zorvane.phase() === 'waiting');
  await page.keyboard.press('Space');
  await untilShowTime(page, 1);
  const a = await page.evaluate(() => ({ ...zorvane.counts(), t: zorvane.showSeconds() }));
  await untilShowTime(page, 4);
  const b = await page.evaluate(() => ({ ...zorvane.counts(), t: zorvane.showSeconds() }));
  await fast.close();
  const fps = (b.frames - a.frames) / (b.t - a.t);
  const rate = (b.animationFrames - a.animationFrames) / (b.t - a.t);
  if (process.env.WEB_TEST_VERBOSE) console.log(`     ${fps.toFixed(1)} frames, ${rate.toFixed(0)} animation frames a second`);
  return fps > 56 && fps < 61 ? null : `${fps.toFixed(1)} frames a second (animation frames ${rate.toFixed(0)} a second)`;
});

check('the fade: from 136 s the music fades from 138.5 s and is silent 2 s later', async () => {
  const page = await openPage(browser, '?from=136');
  await page.waitForFunction(() => zorvane.phase() === 'waiting');
  await page.keyboard.press('Space');
  await untilShowTime(page, 138.2);
  const early = await page.evaluate(() => zorvane.musicFading());
  await untilShowTime(page, 138.8);
  const fading = await page.evaluate(() => zorvane.musicFading());
  await page.waitForFunction(() => zorvane.phase() !== 'playing', null, { timeout: 30000 });
  const log = await page.evaluate(() => zorvane.audioLog());
  await page.close();
  const peak = (from, to) => Math.max(0, ...log.filter(([t]) => t >= from && t < to).map((b) => b[1]));
  const loud = peak(136.2, 138.4), middle = peak(139.4, 140.0), end = peak(140.7, 141.5);
  const got = `fading ${early} then ${fading}; peaks ${loud.toFixed(3)}, ${middle.toFixed(3)}, ${end.toFixed(3)}`;
  const ok = early === 0 && fading === 1 && loud > 0.02 && middle < loud * 0.7 && end === 0 &&
    log.some(([t]) => t >= 140.7);
  return ok ? null : got;
});

check('the player: pause, the seek bar, arrows, Home and steps land on the desktop\'s frames', async () => {
  const page = await openPage(browser, '?from=45');
  await page.waitForFunction(() => zorvane.phase() === 'waiting');
  const results = await playerChecks({ evaluate: (fn, arg) => page.evaluate(fn, arg), press: (k) => page.keyboard.press(k) },
    { hashes: refs.hashes });
  await page.close();
  if (process.env.WEB_TEST_VERBOSE) for (const r of results) console.log(`     ${r.pass ? 'ok' : 'FAIL'} ${r.name}: ${r.detail}`);
  return results.filter((r) => !r.pass).map((r) => `${r.name}: ${r.detail}`).join('; ') || null;
});

const refs = nativeReferences();
const server = await serve(siteDir);
const base = `http://127.0.0.1:${server.address().port}${kSubfolder}`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: kBrowserFlags });
let passed = 0, failed = 0;
for (const { name, fn } of checks) {
  let problem;
  const t0 = Date.now();
  try {
    problem = await fn();
  } catch (err) {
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
await browser.close();
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
