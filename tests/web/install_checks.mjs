// The page as an app: its manifest and icons, Chromium's installability report, a later visit with no network, and a new release replacing the old one whole.
//
// The browser test calls installChecks(check, helpers) once; each check runs
// in every engine. The offline checks serve the page on an origin of their
// own, so that the first visit is a first visit, and then stop that server
// (dropping its connections) as a network that is gone would.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PNG } from 'pngjs';
import { fillServiceWorker } from '../../web/offline.mjs';
import { serve } from './serve.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');

// The project's version, set once in the top-level CMakeLists.txt.
const projectVersion = () => /^project\([^)]*VERSION ([0-9.]+)/m.exec(fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8'))[1];

// The cache's name and files as the build filled them into the service worker.
function builtWorker(siteDir) {
  const text = fs.readFileSync(path.join(siteDir, 'sw.js'), 'utf8');
  const cache = /const kCache = "([^"]+)"/.exec(text);
  const files = /const kFiles = (\[[^;]*\]);/.exec(text);
  if (!cache || !files) throw new Error(`${siteDir}/sw.js is not filled in`);
  return { cache: cache[1], files: JSON.parse(files[1]).map(([f]) => f) };
}

const ready = (page) => page.waitFor(() => document.body && document.body.dataset.frame === 'ready', null, 120000);

// Waits until the page's service worker is active, then reads what it keeps: the caches' names, the
// files of `cache` (relative to the page) and their bytes.
const kept = (page, cache) => page.waitFor((name) => navigator.serviceWorker.ready.then(() => caches.has(name)), cache, 60000)
  .then(() => page.evaluate(async (name) => {
    const c = await caches.open(name);
    const files = [];
    let bytes = 0;
    for (const request of await c.keys()) {
      files.push(new URL(request.url).pathname.split('/').pop());
      bytes += (await (await c.match(request)).arrayBuffer()).byteLength;
    }
    return { names: await caches.keys(), files: files.sort(), bytes };
  }, cache));

export function installChecks(check, { Skip, waitingShow, untilShowTime, pageErrors, siteDir, differingPixels }) {
  check('the manifest: its names, full screen sideways on black, the icons at 192 and 512 px', async (ctx) => {
    const page = await ctx.open('?at=45.5');
    await ready(page);
    const got = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const res = await fetch(link.href);
      const manifest = await res.json();
      const size = (src) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve(`${img.naturalWidth}x${img.naturalHeight}`);
        img.onerror = () => resolve('not loaded');
        img.src = new URL(src, link.href).href;
      });
      const icons = [];
      for (const icon of manifest.icons || []) icons.push({ ...icon, natural: await size(icon.src) });
      return { type: res.headers.get('Content-Type'), manifest, icons, scope: new URL(manifest.scope, link.href).href,
        start: new URL(manifest.start_url, link.href).href, page: location.href.split('?')[0],
        theme: (document.querySelector('meta[name="theme-color"]') || {}).content };
    });
    await page.close();
    const m = got.manifest;
    const problems = [];
    if (got.type !== 'application/manifest+json') problems.push(`served as ${got.type}`);
    if (!/ZORVANE/.test(m.name) || m.short_name !== 'ZORVANE') problems.push(`names "${m.name}" / "${m.short_name}"`);
    if (m.display !== 'fullscreen' || m.orientation !== 'landscape') problems.push(`display ${m.display}, orientation ${m.orientation}`);
    if (m.background_color !== '#000000' || m.theme_color !== '#000000' || got.theme !== '#000000')
      problems.push(`colours ${m.background_color}, ${m.theme_color}, the page's theme ${got.theme}`);
    if (got.start !== got.page || !got.start.startsWith(got.scope)) problems.push(`start ${got.start} (scope ${got.scope}), the page is ${got.page}`);
    const sizes = got.icons.map((i) => `${i.sizes} ${i.type} ${i.natural}`).sort();
    if (sizes.join() !== ['192x192 image/png 192x192', '512x512 image/png 512x512'].join()) problems.push(`icons: ${sizes.join(', ')}`);
    return problems.join('; ') || null;
  });

  check('Chromium reports no installability errors and reads the manifest without errors', async (ctx) => {
    if (ctx.engine.name !== 'chromium') {
      throw new Skip('only Chromium reports installability (CDP Page.getInstallabilityErrors); Firefox and WebKit ' +
        'install no web apps on a desktop and have no such report over their drivers');
    }
    const page = await ctx.open('?at=45.5');
    await ready(page);
    const cdp = await page.page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    const { errors } = await cdp.send('Page.getAppManifest');
    await cdp.detach();
    await page.close();
    const problems = [...installabilityErrors.map((e) => `${e.errorId} ${JSON.stringify(e.errorArguments)}`),
      ...errors.map((e) => `manifest: ${e.message}`)];
    return problems.join('; ') || null;
  });

  check('offline: the first visit keeps every file in a cache named by the version; with the server stopped a second ' +
    'visit draws the same frame at 45.5 s and plays from 130 s to the end', async (ctx) => {
    const built = builtWorker(siteDir);
    const srv = await serve(siteDir); // an origin of its own: a first visit
    const open = (query, options) => ctx.engine.open(`${srv.base}index.html${query}`, options);
    const problems = [];
    try {
      if (!built.cache.startsWith(`zorvane-${projectVersion()}-`)) problems.push(`the cache ${built.cache} is not named by version ${projectVersion()}`);
      let page = await open('?at=45.5');
      await ready(page);
      const first = await page.evaluate(() => zorvane.readyMs());
      const online = await page.evaluate(() => zorvane.screenPNG());
      if (!await page.evaluate(() => !!navigator.serviceWorker)) {
        await page.close();
        throw new Skip('the engine gives this page no service worker');
      }
      const copy = await kept(page, built.cache);
      await page.close();
      if (copy.names.join() !== built.cache) problems.push(`caches after the first visit: ${copy.names.join(', ')}`);
      if (copy.files.join() !== built.files.join()) problems.push(`kept ${copy.files.join(', ')}; the build has ${built.files.join(', ')}`);
      await srv.stop();

      page = await open('?at=45.5');
      await ready(page);
      const offline = await page.evaluate(() => ({ png: zorvane.screenPNG(), ms: zorvane.readyMs(),
        controlled: !!navigator.serviceWorker.controller }));
      await page.close();
      const png = PNG.sync.read(Buffer.from(offline.png.split(',')[1], 'base64'));
      if (offline.png !== online) problems.push('the offline frame at 45.5 s differs from the online one');
      const n = differingPixels(png, ctx.refs.png(45.5));
      if (n) problems.push(`the offline frame at 45.5 s: ${n} pixels differ from the desktop's`);
      if (!offline.controlled) problems.push('the offline page was not served by the service worker');

      page = await waitingShow({ open }, '?from=130');
      await page.key(' ');
      await untilShowTime(page, 140.5, 90000);
      await page.waitFor(() => zorvane.phase() !== 'playing', null, 30000);
      const end = await page.evaluate(() => ({ phase: zorvane.phase(), peak: Math.max(0, ...zorvane.audioLog().map((b) => b[1])),
        last: Math.max(0, ...zorvane.audioLog().map((b) => b[0])) }));
      problems.push(await pageErrors(page));
      await page.close();
      if (end.phase !== 'ended' && end.phase !== 'waiting') problems.push(`after the show: ${end.phase}`);
      if (!(end.peak > 0.01) || !(end.last > 140)) problems.push(`offline play: music peak ${end.peak.toFixed(3)}, heard to ${end.last.toFixed(1)} s`);
      Object.assign(ctx.figures, { firstVisitMs: first, offlineVisitMs: offline.ms, keptBytes: copy.bytes, keptFiles: copy.files.length });
    } finally {
      await srv.stop();
    }
    return problems.filter(Boolean).join('; ') || null;
  });

  check('a new release: installed beside the old one while an old page is open, then the only cache, every file its own', async (ctx) => {
    const built = builtWorker(siteDir);
    let srv = await serve(siteDir);
    const open = (query) => ctx.engine.open(`${srv.base}index.html${query}`);
    const next = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-next-'));
    const problems = [];
    try {
      let page = await open('?at=45.5');
      await ready(page);
      if (!await page.evaluate(() => !!navigator.serviceWorker)) {
        await page.close();
        throw new Skip('the engine gives this page no service worker');
      }
      await kept(page, built.cache);
      await page.close();

      // The next release differs in one file (the page's title); its worker is filled in as the build does.
      for (const f of fs.readdirSync(siteDir)) if (!f.startsWith('.')) fs.copyFileSync(path.join(siteDir, f), path.join(next, f));
      const html = fs.readFileSync(path.join(next, 'index.html'), 'utf8');
      fs.writeFileSync(path.join(next, 'index.html'), html.replace('<title>ZORVANE', '<title>next release: ZORVANE'));
      fs.copyFileSync(path.join(root, 'web/page/sw.js'), path.join(next, 'sw.js'));
      const release = fillServiceWorker(next, projectVersion());
      if (release.cache === built.cache) problems.push(`the new release's cache has the old name ${built.cache}`);
      await srv.stop();
      srv = await serve(next, srv.port); // the same origin, now serving the new release

      page = await open('?at=45.5');
      await ready(page);
      const during = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const worker = registration.installing || registration.waiting;
        if (worker && worker.state !== 'installed') {
          await new Promise((resolve) => worker.addEventListener('statechange', () => {
            if (worker.state === 'installed' || worker.state === 'redundant') resolve();
          }));
        }
        return { title: document.title, waiting: !!registration.waiting, names: (await caches.keys()).sort() };
      });
      await page.close();
      if (during.title.startsWith('next')) problems.push('the open page changed release');
      if (!during.waiting || during.names.join() !== [built.cache, release.cache].sort().join())
        problems.push(`while an old page was open: ${during.waiting ? 'a' : 'no'} new worker waiting, caches ${during.names.join(', ')}`);

      page = await open('?at=45.5');
      await ready(page);
      const after = await kept(page, release.cache);
      await page.waitFor((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), release.cache, 10000).catch(() => {});
      const names = await page.evaluate(() => caches.keys());
      const title = await page.evaluate(() => document.title);
      await page.close();
      if (!title.startsWith('next release')) problems.push(`the next visit shows "${title}"`);
      if (names.join() !== release.cache) problems.push(`caches after the next visit: ${names.join(', ')}`);
      if (after.files.join() !== release.files.map(([f]) => f).sort().join()) problems.push(`the new cache holds ${after.files.join(', ')}`);
    } finally {
      await srv.stop();
      fs.rmSync(next, { recursive: true, force: true });
    }
    return problems.join('; ') || null;
  });
}
