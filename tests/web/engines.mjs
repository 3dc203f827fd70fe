// The three browser engines behind one small page interface: Chromium and Firefox through puppeteer-core, WebKit over WebDriver.
//
// launchEngine(name) starts the browser once; engine.open(url, options) gives
// a page with: evaluate(fn, arg), waitFor(fn, arg, timeoutMs), key(k) with
// k one of ' ', '+', '-', '.', ',', 'Escape', 'Home', 'ArrowLeft', 'ArrowRight', 'Tab', 'Enter', tap(x, y) (a touch),
// click(x, y) (a mouse), setViewport(w, h, { dpr, touch }), screenshot() (the viewport as a PNG buffer), errors()
// and close(). options: { width, height, dpr, touch }: the viewport in CSS pixels, device pixels per CSS pixel,
// and a touch screen (a phone or tablet: a coarse pointer, touch events, a mobile viewport) or a desktop.
// engine.emulates says which of these the engine can give: { dpr, touch }; a page
// asked for more gets what the engine has (WebKit's window here is always at 1
// device pixel, with a mouse). Checks written against this interface run
// unchanged in every engine.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';
import { Session } from './webdriver.mjs';

export const kEngines = ['chromium', 'firefox', 'webkit'];

const kChromiumFlags = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-quic'];
// Firefox without a sound device keeps every AudioContext suspended; the mock device runs it.
const kFirefoxPrefs = { 'media.cubeb.force_mock_context': true, 'media.autoplay.block-webaudio': false };
const kMiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const kWebDriverKeys = { Escape: '\uE00C', Home: '\uE011', ArrowLeft: '\uE012', ArrowRight: '\uE014', Tab: '\uE004',
  Enter: '\uE007' };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Installs the in-page recorder of errors (WebKit's driver shows no console).
const recordErrors = () => {
  if (window.__errors) return;
  window.__errors = [];
  window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));
};

// Puppeteer's viewport for a profile. A phone or tablet in Chromium: a coarse pointer, touch events and a
// mobile viewport (Firefox's BiDi gives the touch points, not the pointer). Touch changes reload the page.
const puppeteerViewport = (width, height, { dpr = 1, touch = false } = {}) =>
  ({ width, height, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch, isLandscape: width > height });

function puppeteerPage(engine, page, profile) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return {
    engine: engine.name,
    page, // puppeteer's own, for what only Chromium can do (CDP)
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitFor: (fn, arg, timeoutMs = 60000) => page.waitForFunction(fn, { timeout: timeoutMs, polling: 20 }, arg),
    key: (k) => page.keyboard.press(k),
    tap: (x, y) => page.touchscreen.tap(x, y),
    click: (x, y) => page.mouse.click(x, y),
    setViewport(width, height, options = {}) {
      profile = { ...profile, ...options };
      return page.setViewport(puppeteerViewport(width, height, profile));
    },
    screenshot: async () => Buffer.from(await page.screenshot({ type: 'png' })),
    sleep,
    errors: () => errors.slice(),
    close: () => page.close(),
  };
}

async function launchPuppeteer(name, extraArgs) {
  const options = name === 'firefox'
    ? { browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true, extraPrefsFirefox: kFirefoxPrefs,
      protocolTimeout: 300000 }
    : { executablePath: '/usr/bin/chromium', headless: true, args: [...kChromiumFlags, ...extraArgs],
      protocolTimeout: 300000 };
  const browser = await puppeteer.launch(options);
  const engine = {
    name,
    version: await browser.version(),
    pid: browser.process() ? browser.process().pid : null,
    emulates: { dpr: true, touch: name === 'chromium' },
    async open(url, { width = 1280, height = 720, dpr = 1, touch = false } = {}) {
      const page = await browser.newPage();
      await page.setViewport(puppeteerViewport(width, height, { dpr, touch }));
      await page.goto(url);
      await page.evaluate(recordErrors);
      return puppeteerPage(engine, page, { dpr, touch });
    },
    browser, // puppeteer's own
    close: () => browser.close(),
  };
  return engine;
}

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// MiniBrowser has no headless mode: the driver runs under Xvfb and starts it itself.
// Without a GPU, WebKitGTK's DMA-BUF renderer hands every frame of the whole
// window through llvmpipe (about 30 ms of CPU a frame here, whatever the page
// does); its shared-memory renderer is what a machine like this one gets.
// 'webkit-dmabuf' keeps the DMA-BUF renderer, to measure it.
// MiniBrowser's toolbar keeps its window at least 447 CSS pixels wide, wider than a phone:
// its own GTK style sheet shrinks the toolbar so that the page can be 320 wide.
const kNarrowToolbar = 'toolbar, toolbar *, entry, button { min-width: 0; min-height: 0; padding: 0; margin: 0; ' +
  'border-width: 0; font-size: 1px; -gtk-icon-transform: scale(0.01); }\n';

async function launchWebKit(dmabuf) {
  const port = await freePort();
  const env = { ...process.env };
  if (!dmabuf) env.WEBKIT_DISABLE_DMABUF_RENDERER = '1';
  const fbdir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-xvfb-'));
  env.XDG_CONFIG_HOME = path.join(fbdir, 'config');
  fs.mkdirSync(path.join(env.XDG_CONFIG_HOME, 'gtk-3.0'), { recursive: true });
  fs.writeFileSync(path.join(env.XDG_CONFIG_HOME, 'gtk-3.0', 'gtk.css'), kNarrowToolbar);
  const driver = spawn('xvfb-run', ['-a', '-s', `-screen 0 1920x1200x24 -nocursor -fbdir ${fbdir}`, 'WebKitWebDriver',
    `--port=${port}`], { stdio: 'ignore', detached: true, env });
  let session;
  for (let i = 0; !session; ++i) {
    await sleep(250);
    try {
      session = await Session.create(port, { browserName: 'MiniBrowser', 'webkitgtk:browserOptions':
        { binary: kMiniBrowser, args: ['--automation'] } }, 60000);
    } catch (err) {
      if (i > 120 || driver.exitCode !== null) {
        try { process.kill(-driver.pid); } catch (e) { /* already gone */ }
        throw err;
      }
    }
  }
  let version = 'WebKitGTK';
  try {
    version = 'WebKitGTK ' + execFileSync('dpkg-query', ['-W', '-f=${Version}', 'libwebkit2gtk-4.1-0']).toString();
  } catch (err) { /* not a Debian system: the name alone */ }
  const engine = {
    name: dmabuf ? 'webkit-dmabuf' : 'webkit',
    version,
    pid: driver.pid,
    emulates: { dpr: false, touch: false },
    // One window: a new page is the same window sent to a new address.
    async open(url, { width = 1280, height = 720 } = {}) {
      await setViewport(width, height);
      await session.goto(url);
      await session.execute(recordErrors);
      return {
        engine: engine.name,
        evaluate: (fn, arg) => session.execute(fn, arg),
        async waitFor(fn, arg, timeoutMs = 60000) {
          const until = Date.now() + timeoutMs;
          while (!(await session.execute(fn, arg))) {
            if (Date.now() > until) throw new Error(`waiting failed: ${timeoutMs} ms exceeded`);
            await sleep(20);
          }
        },
        key: (k) => session.keys([kWebDriverKeys[k] || k]),
        tap: (x, y) => session.tap(x, y),
        click: (x, y) => session.click(x, y),
        setViewport: (width, height) => setViewport(width, height),
        // The driver's screenshot never answers with the shared-memory renderer:
        // then the viewport is cut from the X server's own framebuffer.
        screenshot: async () => (dmabuf ? session.screenshot() : viewportOfXvfb(session, fbdir)),
        sleep,
        errors: async () => (await session.execute(() => window.__errors || [])),
        async close() {
          await session.goto('about:blank');
        },
      };
    },
    async close() {
      await session.close();
      try { process.kill(-driver.pid); } catch (e) { /* already gone */ }
      fs.rmSync(fbdir, { recursive: true, force: true });
    },
  };
  // The window's size sets the viewport's: correct by what the page reports.
  async function setViewport(width, height) {
    let w = width, h = height;
    for (let i = 0; i < 3; ++i) {
      await session.setWindowSize(w, h);
      await sleep(100);
      const inner = await session.execute(() => [window.innerWidth, window.innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      w += width - inner[0];
      h += height - inner[1];
    }
  }
  return engine;
}

// The page's viewport as a PNG, from Xvfb's screen file (no pointer drawn; XWD, 32 bits a
// pixel, least significant byte first: B, G, R, unused). The web view sits at
// the bottom right of the undecorated window, under MiniBrowser's bar.
async function viewportOfXvfb(session, fbdir) {
  await session.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await sleep(300); // past the compositor's own frame
  const [x0, y0, w, h] = await session.execute(() => [window.screenX + window.outerWidth - window.innerWidth,
    window.screenY + window.outerHeight - window.innerHeight, window.innerWidth, window.innerHeight]);
  const file = fs.readFileSync(path.join(fbdir, 'Xvfb_screen0'));
  const field = (i) => file.readUInt32BE(i * 4);
  const [headerSize, bitsPerPixel, bytesPerLine, colours] = [field(0), field(11), field(12), field(19)];
  if (bitsPerPixel !== 32 || field(7) !== 0) throw new Error(`Xvfb's screen is ${bitsPerPixel} bits a pixel, order ${field(7)}`);
  const pixels = headerSize + colours * 12;
  const png = new PNG({ width: w, height: h });
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const i = pixels + (y0 + y) * bytesPerLine + (x0 + x) * 4, o = (y * w + x) * 4;
      png.data[o] = file[i + 2];
      png.data[o + 1] = file[i + 1];
      png.data[o + 2] = file[i];
      png.data[o + 3] = 255;
    }
  }
  return PNG.sync.write(png);
}

// Starts the engine's browser; the answer carries its version and the time it took.
// extraArgs go to Chromium's command line.
export async function launchEngine(name, extraArgs = []) {
  const t0 = Date.now();
  const engine = name.startsWith('webkit') ? await launchWebKit(name === 'webkit-dmabuf') : await launchPuppeteer(name, extraArgs);
  engine.startMs = Date.now() - t0;
  return engine;
}

// CPU seconds used so far by a process and all its descendants (from /proc).
export function treeCpuSeconds(rootPid) {
  const parent = new Map(), cpu = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(+d, +f[1]);
      cpu.set(+d, (+f[11] + +f[12]) / 100);
    } catch (err) { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p)) {
      if (p === rootPid) {
        total += seconds;
        break;
      }
      if (!parent.has(p)) break;
    }
  }
  return total;
}
