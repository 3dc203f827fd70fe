// What showing a frame costs in each engine and presentation path, side by side in one run.
//
//   node pace_bench.mjs SITE_DIR [ENGINE...] [--kinds 2d-copy,2d,webgl-rgba,webgl] [--seconds 6]
//
// For each engine (started once) and each way of presenting (web/page/present.js)
// it plays the show from 20 s and prints the engine's idle animation-frame
// rate, the show's frames a second, the CPU a frame of the browser's whole
// process tree (for WebKit with its X server), the page's own time in the
// demo's frame and in presenting it, and the path the page took.
import path from 'node:path';
import { kEngines, launchEngine, treeCpuSeconds } from './engines.mjs';
import { serve } from './serve.mjs';

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i < 0 ? dflt : args.splice(i, 2)[1]; };
const kinds = opt('--kinds', '2d-copy,2d,webgl-rgba,webgl').split(',');
const seconds = Number(opt('--seconds', '6'));
const site = args.shift();
const siteDir = site && path.resolve(site);
const engines = args.length ? args : kEngines;
if (!siteDir) {
  console.error('usage: node pace_bench.mjs SITE_DIR [ENGINE...] [--kinds K,...] [--seconds S]');
  process.exit(2);
}

// Animation frames a second on a page that draws nothing.
const idleRate = () => new Promise((resolve) => {
  let n = 0, first = 0;
  const tick = (ts) => {
    if (!first) first = ts;
    else ++n;
    if (ts - first >= 1500) resolve(n * 1000 / (ts - first));
    else requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});

const { server, base } = await serve(siteDir);
console.log('engine    version                      path        idle rAF/s  frames/s  CPU ms/frame  demo ms  present ms');
for (const name of engines) {
  const engine = await launchEngine(name);
  for (const kind of kinds) {
    const page = await engine.open(`${base}index.html?from=20&present=${kind}`);
    await page.waitFor(() => zorvane.phase() === 'waiting', null, 60000);
    const idle = await page.evaluate(idleRate);
    await page.key(' ');
    await page.waitFor(() => zorvane.showSeconds() >= 21, null, 60000);
    const sample = async () => ({ ...(await page.evaluate(() => ({ ...zorvane.counts(), t: zorvane.showSeconds() }))),
      cpu: treeCpuSeconds(engine.pid) });
    const a = await sample();
    await page.sleep(seconds * 1000);
    const b = await sample();
    const took = await page.evaluate(() => zorvane.presentation());
    await page.close();
    const frames = b.frames - a.frames;
    const demoMs = (b.frameMs - a.frameMs - (b.presentMs - a.presentMs)) / frames;
    const presentMs = (b.presentMs - a.presentMs) / frames;
    console.log(`${name.padEnd(9)} ${engine.version.slice(0, 28).padEnd(28)} ${took.padEnd(11)} ${idle.toFixed(1).padStart(10)}` +
      `  ${(frames / (b.t - a.t)).toFixed(1).padStart(8)}  ${((b.cpu - a.cpu) * 1000 / frames).toFixed(1).padStart(12)}` +
      `  ${demoMs.toFixed(2).padStart(7)}  ${presentMs.toFixed(2).padStart(10)}`);
  }
  await engine.close();
}
server.close();
