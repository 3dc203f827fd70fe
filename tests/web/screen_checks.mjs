// The page on every screen: the layout at phone, tablet and desktop sizes, finger-sized controls, full screen, the keyboard and axe-core.
//
// The browser test calls screenChecks(check, helpers) once, and each check it
// registers runs in every engine, with what the engine can emulate
// (engine.emulates: device pixels, a touch screen); where it cannot, the
// sizes are still checked with what it has, and the table's own expectations
// that need the rest are left out. Screenshots of every size go to the output
// folder, named engine_layout_WxH@DPR[_touch].png.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { PNG } from 'pngjs';

const require = createRequire(import.meta.url);
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// The screens a page meets, in CSS pixels, with device pixels per CSS pixel
// and whether it is a touch screen; k: the picture's whole factor in device
// pixels where the engine gives the whole profile.
export const kScreens = [
  { w: 320, h: 568, dpr: 2, touch: true, k: 2 }, // the narrowest phone, upright
  { w: 568, h: 320, dpr: 2, touch: true, k: 2 }, // and sideways
  { w: 360, h: 640, dpr: 3, touch: true, k: 3 },
  { w: 390, h: 844, dpr: 3, touch: true, k: 3 },
  { w: 844, h: 390, dpr: 3, touch: true, k: 4 }, // the line under the picture would cost it a factor
  { w: 768, h: 1024, dpr: 2, touch: true, k: 4 }, // a tablet
  { w: 1024, h: 768, dpr: 2, touch: true, k: 6 },
  { w: 1366, h: 768, dpr: 1, k: 3 }, // laptops and desktops: the line under the picture
  { w: 1280, h: 800, dpr: 1.5, k: 4 },
  { w: 1920, h: 1080, dpr: 1, k: 4 },
  { w: 1000, h: 800, dpr: 1, k: 3 },
];

const kFinger = 44; // CSS pixels: the smallest control a touch screen gets
const screenName = (s) => `${s.w}x${s.h}@${s.dpr}${s.touch ? '_touch' : ''}`;
const nextFrame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));

// What the layout checks read from the page: the viewport, the picture and every part of the line
// (rectangles in CSS pixels; `seen`: rendered and not made invisible), the panel's buttons and the help.
export const measure = () => {
  const rect = (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const seen = (e) => {
    if (!e.getClientRects().length) return false;
    for (let x = e; x; x = x.parentElement) {
      const st = getComputedStyle(x);
      if (Number(st.opacity) === 0 || st.visibility === 'hidden') return false;
    }
    return true;
  };
  const parts = {};
  for (const [name, selector] of [['picture', '#screen'], ['title', 'h1'], ['help', '#help'], ['time', '#time'],
    ['seek bar', '#seek'], ['pause', '#pause'], ['full screen', '#fullscreen']]) {
    const e = document.querySelector(selector);
    parts[name] = { ...rect(e), seen: seen(e) };
  }
  const line = document.getElementById('line');
  const h1 = document.querySelector('h1');
  return {
    inner: [window.innerWidth, window.innerHeight],
    dpr: window.devicePixelRatio || 1,
    scrollWidth: document.documentElement.scrollWidth,
    touch: document.body.classList.contains('touch'),
    overlay: document.body.classList.contains('overlay'),
    lineUnder: line.getBoundingClientRect().height + parseFloat(getComputedStyle(line).marginTop),
    line: { ...rect(line), seen: seen(line) },
    parts,
    panel: [...document.querySelectorAll('#controls button')].filter((b) => b.getClientRects().length)
      .map((b) => ({ name: b.title, ...rect(b), seen: seen(b) })),
    titleLines: h1.getBoundingClientRect().height / (parseFloat(getComputedStyle(h1).fontSize) * 1.4),
    keyHelp: seen(document.querySelector('.key-help')),
    touchHelp: seen(document.querySelector('.touch-help')),
  };
};

const box = (r) => `${r.left.toFixed(1)},${r.top.toFixed(1)} to ${r.right.toFixed(1)},${r.bottom.toFixed(1)}`;

// What is wrong with the layout measured on screen s; `full`: the engine gave the whole profile.
export function layoutProblems(m, s, full) {
  const problems = [];
  const [w, h] = m.inner;
  if (m.scrollWidth > w) problems.push(`the page scrolls sideways (${m.scrollWidth} px wide)`);
  const picture = m.parts.picture;
  for (const [name, r] of Object.entries(m.parts)) {
    if (!r.seen) continue;
    if (r.left < -0.5 || r.top < -0.5 || r.right > w + 0.5 || r.bottom > h + 0.5) problems.push(`${name} cut or off-screen: ${box(r)}`);
    if (name !== 'picture' && !m.overlay && r.top < picture.bottom - 0.5) problems.push(`${name} over the picture: ${box(r)}`);
  }
  if (m.titleLines > 1.5) problems.push(`the title wraps (${m.titleLines.toFixed(1)} lines)`);
  // The largest whole factor of device pixels that fits beside what lies under the picture.
  const k = Math.round(picture.width * m.dpr / 320);
  if (Math.abs(picture.width * m.dpr - 320 * k) > 0.05 || Math.abs(picture.height * m.dpr - 240 * k) > 0.05)
    problems.push(`the picture is ${picture.width}x${picture.height} CSS px: no whole factor at ${m.dpr} device pixels`);
  const under = m.overlay ? 0 : m.lineUnder;
  if ((k + 1) * 320 / m.dpr <= w + 0.01 && (k + 1) * 240 / m.dpr + under <= h + 0.01) problems.push(`x${k} where x${k + 1} fits`);
  if (full && k !== s.k) problems.push(`the picture at x${k}, want x${s.k}`);
  if (m.touch) {
    const whole = Math.floor(Math.min(w * m.dpr / 320, h * m.dpr / 240));
    if (k !== whole) problems.push(`the controls take height from the picture: x${k}, the screen has room for x${whole}`);
  }
  if (full && s.touch) {
    if (!m.touch) problems.push('no touch layout on a touch screen');
    const controls = [['seek bar', m.parts['seek bar']], ['pause', m.parts.pause], ['full screen', m.parts['full screen']],
      ...m.panel.map((b) => [`panel's ${b.name}`, b])];
    for (const [name, r] of controls)
      if (r.width < kFinger - 0.01 || r.height < kFinger - 0.01) problems.push(`${name} is ${r.width.toFixed(1)}x${r.height.toFixed(1)}`);
    if (!m.overlay && (m.keyHelp || !m.touchHelp)) problems.push('the keys\' help instead of the touch hint');
  } else if (!m.touch && !m.overlay && (!m.keyHelp || m.touchHelp)) {
    problems.push('no keys\' help where there is a keyboard');
  }
  return problems;
}

// The seek bar's track is drawn: along its middle row (its round ends left out), the pixels of the
// screenshot are lit (the page's background is black; the track, its filled part and the thumb are not).
function trackProblem(shot, m) {
  const r = m.parts['seek bar'];
  const y = Math.round((r.top + r.height / 2) * m.dpr);
  const x0 = Math.round((r.left + 10) * m.dpr), x1 = Math.round((r.right - 10) * m.dpr);
  let lit = 0;
  for (let x = x0; x < x1; ++x) {
    const i = (y * shot.width + x) * 4;
    if (Math.max(shot.data[i], shot.data[i + 1], shot.data[i + 2]) > 60) ++lit;
  }
  return lit >= 0.95 * (x1 - x0) ? null : `the seek bar shows no track (${lit} of ${x1 - x0} pixels of its middle row drawn)`;
}

async function shotOf(page, outDir, name) {
  const buffer = await page.screenshot();
  fs.writeFileSync(path.join(outDir, name), buffer);
  return PNG.sync.read(buffer);
}

export function screenChecks(check, { Skip, waitingShow, untilShowTime, outDir, pageErrors }) {
  check(`the layout at ${kScreens.length} sizes, phones to desktops: nothing cut or off-screen, no sideways scroll, ` +
    'the largest whole factor, finger-sized controls and the touch hint on touch screens, the seek bar\'s track', async (ctx) => {
    const { emulates } = ctx.engine;
    const problems = [];
    // One page for the touch screens and one for the others, turned and resized in place as a
    // phone is (a change of touch reloads a page in Chromium).
    for (const screens of [kScreens.filter((s) => s.touch), kScreens.filter((s) => !s.touch)]) {
      const profile = (s) => ({ dpr: s.dpr, touch: !!s.touch });
      const page = await ctx.open('?at=45.5', { width: screens[0].w, height: screens[0].h, ...profile(screens[0]) });
      await page.waitFor(() => document.body.dataset.frame === 'ready', null, 120000);
      for (const s of screens) {
        await page.setViewport(s.w, s.h, profile(s));
        await page.evaluate(nextFrame);
        await page.evaluate(nextFrame); // past the frame in which the page fits itself to the line's new height
        const m = await page.evaluate(measure);
        const full = (emulates.dpr || s.dpr === 1) && (emulates.touch || !s.touch);
        const found = layoutProblems(m, s, full);
        if (m.inner[0] !== s.w || m.inner[1] !== s.h) found.push(`the viewport is ${m.inner.join('x')}`);
        const shot = await shotOf(page, outDir, `${ctx.engine.name}_layout_${screenName(s)}.png`);
        if (m.parts['seek bar'].seen) found.push(trackProblem(shot, m));
        problems.push(...found.filter(Boolean).map((p) => `${screenName(s)}: ${p}`));
      }
      await page.close();
    }
    return problems.join('; ') || null;
  });

  check('a phone held sideways: a tap shows the line over the picture, every control finger-sized and on the screen', async (ctx) => {
    if (!ctx.engine.emulates.touch) throw new Skip('no touch screen to emulate here (the sizes are checked with a mouse)');
    const s = kScreens.find((x) => x.w === 844 && x.h === 390);
    const page = await waitingShow(ctx, '?from=45', { width: s.w, height: s.h, dpr: s.dpr, touch: true });
    const centre = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 3];
    });
    await page.tap(...centre);
    await untilShowTime(page, 45.5);
    await page.tap(...centre);
    await page.waitFor(() => zorvane.controlsShown(), null, 5000);
    await page.evaluate(nextFrame);
    const m = await page.evaluate(measure);
    const shot = await shotOf(page, outDir, `${ctx.engine.name}_layout_${screenName(s)}_tapped.png`);
    const errors = await pageErrors(page);
    await page.close();
    const problems = layoutProblems(m, s, true);
    if (!m.overlay) problems.push('the line is not over the picture');
    for (const name of ['time', 'seek bar', 'pause', 'full screen']) if (!m.parts[name].seen) problems.push(`${name} not shown`);
    const panelBottom = Math.max(...m.panel.map((b) => b.bottom));
    if (panelBottom > m.line.top) problems.push(`the panel (to ${panelBottom.toFixed(1)}) runs into the line (from ${m.line.top.toFixed(1)})`);
    problems.push(trackProblem(shot, m), errors);
    return problems.filter(Boolean).join('; ') || null;
  });

  check('full screen: asks for landscape, a refusal stays quiet, the line lies over the picture and a tap shows it', async (ctx) => {
    const touch = ctx.engine.emulates.touch;
    const page = await waitingShow(ctx, '', touch ? { width: 390, height: 844, dpr: 3, touch: true } : {});
    // Every request for an orientation is recorded, then passed on to the browser's own (which may refuse).
    await page.evaluate(() => {
      if (!screen.orientation) Object.defineProperty(screen, 'orientation', { value: {}, configurable: true });
      const own = screen.orientation.lock && screen.orientation.lock.bind(screen.orientation);
      window.orientationsAsked = [];
      screen.orientation.lock = (kind) => {
        window.orientationsAsked.push(kind);
        return own ? own(kind) : Promise.reject(new DOMException('no orientation lock', 'NotSupportedError'));
      };
    });
    const press = async (selector) => {
      const [x, y] = await page.evaluate((sel) => {
        const r = document.querySelector(sel).getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      }, selector);
      await (touch ? page.tap(x, y) : page.click(x, y));
    };
    await press('#fullscreen');
    try {
      await page.waitFor(() => !!document.fullscreenElement, null, 5000);
    } catch (err) {
      await page.close();
      throw new Skip('the engine gave the page no full screen here');
    }
    await page.evaluate(() => new Promise((r) => setTimeout(r, 300))); // the window settles at its new size
    await press('#screen'); // the show starts
    await untilShowTime(page, 1);
    await press('#screen'); // and a tap shows the controls
    await page.waitFor(() => zorvane.controlsShown(), null, 5000);
    await page.evaluate(nextFrame);
    const got = await page.evaluate(() => ({ asked: window.orientationsAsked, label: document.getElementById('fullscreen').textContent }));
    const m = await page.evaluate(measure);
    await shotOf(page, outDir, `${ctx.engine.name}_fullscreen_tapped.png`);
    await page.evaluate(() => document.exitFullscreen());
    await page.waitFor(() => !document.fullscreenElement, null, 5000);
    const errors = await pageErrors(page);
    await page.close();
    const problems = [];
    if (got.asked.join() !== 'landscape') problems.push(`orientations asked: [${got.asked.join(', ')}]`);
    if (!m.overlay) problems.push('in full screen the line is not over the picture');
    if (got.label !== 'leave full screen') problems.push(`the button says "${got.label}" in full screen`);
    for (const name of ['time', 'seek bar', 'pause', 'full screen']) {
      const r = m.parts[name];
      if (!r.seen) problems.push(`${name} not shown after the tap`);
      else if (r.left < -0.5 || r.top < -0.5 || r.right > m.inner[0] + 0.5 || r.bottom > m.inner[1] + 0.5) problems.push(`${name} off-screen: ${box(r)}`);
    }
    problems.push(errors);
    return problems.filter(Boolean).join('; ') || null;
  });

  check('the keyboard reaches every control in order with a visible focus, and uses them: play, volume, seek bar, ' +
    'pause; the seek bar says its value in words', async (ctx) => {
    // Only Tab forwards: WebKit's driver sends Shift+Tab as an unnamed key that moves no focus.
    const focused = (page) => page.evaluate(() => {
      const e = document.activeElement;
      if (!e || e === document.body) return null;
      let opacity = 1;
      for (let x = e; x; x = x.parentElement) opacity *= Number(getComputedStyle(x).opacity);
      const st = getComputedStyle(e);
      const r = e.getBoundingClientRect();
      return { name: e.getAttribute('aria-label') || e.textContent.trim(), opacity, outline: `${st.outlineStyle} ${st.outlineWidth}`,
        inside: r.left >= 0 && r.top >= 0 && r.right <= window.innerWidth && r.bottom <= window.innerHeight };
    });
    const problems = [];
    const tab = async (page, want) => {
      await page.key('Tab');
      const f = await focused(page);
      if (!f || f.name !== want) problems.push(`Tab reached ${f ? f.name : 'nothing'}, want ${want}`);
      else if (f.opacity !== 1 || f.outline !== 'solid 2px' || !f.inside) problems.push(`${want}: no visible focus (${JSON.stringify(f)})`);
      return !!f && f.name === want;
    };
    const words = (page) => page.evaluate(() => ({ time: document.getElementById('time').textContent,
      said: document.getElementById('seek').getAttribute('aria-valuetext'), t: zorvane.showSeconds() }));
    const saysItsTime = (w) => w.said === `${w.time.replace(', paused', '')} of 141 s`;

    // Every control in order; "play" starts the show.
    let page = await waitingShow(ctx, '?from=45');
    const order = ['volume down', 'volume up', 'full screen', 'end', 'time in the show', 'play'];
    let reached = true;
    for (const name of order) reached = reached && await tab(page, name);
    if (reached) {
      await page.key('Enter');
      await page.waitFor(() => zorvane.phase() === 'playing', null, 10000).catch(() => {});
      if (await page.evaluate(() => zorvane.phase()) !== 'playing') problems.push('Enter on "play" did not start the show');
      await tab(page, 'full screen');
    }
    problems.push(await pageErrors(page));
    await page.close();

    // In a playing show: the panel's volume up, the seek bar's → and the pause button.
    page = await waitingShow(ctx, '?from=45');
    await page.key(' ');
    await untilShowTime(page, 45.5);
    if (await tab(page, 'volume down') && await tab(page, 'volume up')) {
      const shown = await page.evaluate(() => zorvane.controlsShown());
      await page.key('Enter');
      await page.waitFor(() => zorvane.musicVolume() === 70, null, 5000).catch(() => {});
      const volume = await page.evaluate(() => zorvane.musicVolume());
      if (!shown || volume !== 70) problems.push(`the panel's volume up: the panel ${shown ? '' : 'not '}shown, volume ${volume}`);
    }
    if (await tab(page, 'full screen') && await tab(page, 'end') && await tab(page, 'time in the show')) {
      const before = await words(page);
      await page.key('ArrowRight'); // 5 s on; the show plays meanwhile, far slower
      await page.waitFor((t) => zorvane.showSeconds() > t + 4.5, before.t, 10000).catch(() => {});
      const after = await words(page);
      if (!(after.t > before.t + 4.5)) problems.push(`→ on the seek bar: from ${before.t} s to ${after.t} s`);
    }
    if (await tab(page, 'pause')) {
      await page.key('Enter');
      await page.waitFor(() => zorvane.paused() && document.getElementById('time').textContent.endsWith('paused'), null, 5000)
        .catch(() => {});
      const paused = await words(page);
      if (!paused.time.endsWith('paused') || !saysItsTime(paused)) problems.push(`paused at "${paused.time}", the seek bar says "${paused.said}"`);
    }
    problems.push(await pageErrors(page));
    await page.close();
    return problems.filter(Boolean).join('; ') || null;
  });

  // axe-core's violations on the page as it is now: [{ id, impact, targets }].
  async function axe(page) {
    await page.evaluate((source) => {
      if (!window.axe) (0, eval)(source); // eslint-disable-line no-eval
    }, axeSource);
    return page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }).then((r) =>
      r.violations.map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.map((n) => n.target.join(' ')) }))));
  }

  check('axe-core finds nothing serious or critical: the still frame (and on a phone), the show playing with its controls', async (ctx) => {
    const found = [];
    const still = async (label, options) => {
      const page = await ctx.open('?at=45.5', options);
      await page.waitFor(() => document.body.dataset.frame === 'ready', null, 120000);
      found.push(...(await axe(page)).map((v) => ({ ...v, when: label })));
      await page.close();
    };
    await still('still');
    if (ctx.engine.emulates.touch) await still('still on a phone', { width: 390, height: 844, dpr: 3, touch: true });
    const page = await waitingShow(ctx, '?from=45');
    await page.key(' ');
    await untilShowTime(page, 45.5);
    const [x, y] = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 3];
    });
    await page.click(x, y); // the controls over the picture, shown
    await page.waitFor(() => zorvane.controlsShown(), null, 5000);
    found.push(...(await axe(page)).map((v) => ({ ...v, when: 'playing' })));
    await page.close();
    ctx.figures.axe = found.length ? found.map((v) => `${v.id} (${v.impact}, ${v.when})`).join(', ') : 'nothing';
    const bad = found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    return bad.map((v) => `${v.when}: ${v.id} (${v.impact}) at ${v.targets.join(', ')}`).join('; ') || null;
  });
}
