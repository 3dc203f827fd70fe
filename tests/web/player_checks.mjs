// The page's player in a browser: pause, the seek bar, the keys and the steps land on the desktop's frames.
//
// The browser test calls playerChecks(check, helpers) once, and the check it
// registers runs in every engine. The work is done by playerSteps(page, { hashes }):
// `page` is a small interface over one browser tab showing the demo's page,
// loaded and waiting for the gesture that starts the show:
//   evaluate(fn, arg)  runs fn(arg) in the page and gives its result,
//   press(key)         presses a key ('Space', 'ArrowLeft', 'ArrowRight', 'Home', 'Period', 'Comma').
// `hashes` is `framehash --every` from the desktop ("<frame> <ms> <hash>" lines);
// without it the page's own virtual-clock hashes (zorvane.frameHashes) stand in.
// Returns [{ name, pass, detail }] in the order run; the last one measures the
// longest jump (to 140 s from the start) and passes whenever it lands.
const kFps = 60;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls until fn(arg) in the page gives a truthy value; that value, or null after timeoutMs.
async function until(page, fn, arg, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await page.evaluate(fn, arg);
    if (v) return v;
    if (Date.now() > end) return null;
    await sleep(20);
  }
}

function hashTable(text) {
  const byFrame = new Map();
  for (const line of text.trim().split('\n')) {
    const [n, , h] = line.split(' ');
    byFrame.set(Number(n), h);
  }
  return byFrame;
}

const state = () => ({ t: zorvane.showSeconds(), paused: zorvane.paused(), hash: zorvane.screenHash(),
  line: document.getElementById('time').textContent });

export async function playerSteps(page, { hashes } = {}) {
  const results = [];
  const record = (name, problem) => results.push({ name, pass: !problem, detail: problem || 'ok' });
  const reference = hashTable(hashes || await page.evaluate(() => zorvane.frameHashes(60)));

  // Lands on grid frame n: the time says so once the jump is done; then its picture must be the desktop's.
  const landsOn = async (n, what) => {
    const want = Math.floor(n * 1000 / kFps) / 1000;
    const s = await until(page, (w) => { const s = { t: zorvane.showSeconds(), hash: zorvane.screenHash(),
      line: document.getElementById('time').textContent, paused: zorvane.paused() };
    return Math.abs(s.t - w) < 1e-9 && !s.line.startsWith('going') ? s : null; }, want);
    if (!s) return `${what}: the show's time never became ${want} s`;
    if (s.hash !== reference.get(n)) return `${what}: screen ${s.hash}, the desktop's frame ${n} is ${reference.get(n)}`;
    if (!s.paused) return `${what}: no longer paused`;
    return null;
  };

  await page.press('Space'); // the gesture that starts the show
  // Playing, and its time moving: a key that comes while the page is still
  // starting the show (a ?from= start draws the frames before it first) would
  // reach a show not yet begun.
  const started = await until(page, () => zorvane.phase() === 'playing' && zorvane.showSeconds() > 0 &&
    zorvane.showSeconds());
  if (!started || !await until(page, (t) => zorvane.showSeconds() > t + 0.05, started)) {
    record('the show starts', 'it never played');
    return results;
  }

  {
    await page.press('Space');
    const a = await until(page, () => zorvane.paused() && document.getElementById('time').textContent.endsWith('paused') &&
      { t: zorvane.showSeconds(), hash: zorvane.screenHash(), line: document.getElementById('time').textContent });
    await sleep(400);
    const b = await page.evaluate(state);
    record('Space pauses: the time and the picture stay, the line says "paused"',
      !a ? 'never paused' : a.t !== b.t || a.hash !== b.hash ? `moved: ${JSON.stringify(a)} then ${JSON.stringify(b)}` : null);
  }

  await page.evaluate((s) => { const bar = document.getElementById('seek'); bar.value = String(s);
    bar.dispatchEvent(new Event('change')); }, 20.5);
  record('the seek bar lands on the frame the desktop draws at 20.5 s', await landsOn(1230, 'seek bar to 20.5'));

  const keys = [['ArrowLeft', 1230 - 300], ['ArrowRight', 1230], ['Period', 1231], ['Comma', 1230], ['Comma', 1229],
    ['Period', 1230]];
  let problem = null;
  for (const [key, n] of keys) {
    await page.press(key);
    problem = problem || await landsOn(n, key);
  }
  record('←/→ jump 5 s and ./, step one frame, each on the desktop\'s frame', problem);

  await page.press('Home');
  record('Home goes to the start', await landsOn(0, 'Home'));

  await page.evaluate(() => document.getElementById('pause').click());
  const playing = await until(page, () => zorvane.paused() === false && zorvane.showSeconds() > 0.3 &&
    !document.getElementById('pause').textContent.includes('play'));
  record('the pause button plays on', playing ? null : 'the show did not go on');

  const cost = await page.evaluate(() => { zorvane.timeSeek(0); return zorvane.timeSeek(140); });
  const at = await page.evaluate(() => zorvane.showSeconds());
  results.push({ name: 'the longest jump, to 140 s from the start', pass: at >= 140 && at < 141,
    detail: `${cost.toFixed(0)} ms, landed at ${at} s` });
  return results;
}

// The key names above as each engine's page interface takes them (a character where there is one).
const kKeyOf = { Space: ' ', Period: '.', Comma: ',' };

export function playerChecks(check, { waitingShow }) {
  check('the player: pause, the seek bar, arrows, Home and steps land on the desktop\'s frames', async (ctx) => {
    const page = await waitingShow(ctx, '?from=45');
    const results = await playerSteps({ evaluate: (fn, arg) => page.evaluate(fn, arg),
      press: (k) => page.key(kKeyOf[k] || k) }, { hashes: ctx.refs.hashes });
    await page.close();
    const jump = results[results.length - 1];
    if (jump && jump.pass) ctx.figures.longestJump = jump.detail;
    if (process.env.WEB_TEST_VERBOSE) for (const r of results) console.log(`     ${r.pass ? 'ok' : 'FAIL'} ${r.name}: ${r.detail}`);
    return results.filter((r) => !r.pass).map((r) => `${r.name}: ${r.detail}`).join('; ') || null;
  });
}
