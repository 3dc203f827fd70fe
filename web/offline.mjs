// Fills in the page's service worker (sw.js in the built folder): the files it keeps, each with its hash, and the cache's name.
//
//   node web/offline.mjs SITE_DIR VERSION
//
// Every file of SITE_DIR but sw.js itself and dot files is kept. The cache is
// named zorvane-VERSION-HASH, HASH from the names and contents of those
// files: two builds with any difference never share a cache, and the
// service worker's own bytes change with it, which is what makes a browser
// install the new release. Prints the cache's name.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

export function fillServiceWorker(siteDir, version) {
  const worker = path.join(siteDir, 'sw.js');
  const template = fs.readFileSync(worker, 'utf8');
  if (!template.includes("'@CACHE@'") || !template.includes("'@FILES@'"))
    throw new Error(`${worker} is not the template (already filled in?)`);
  const names = fs.readdirSync(siteDir).filter((n) => n !== 'sw.js' && !n.startsWith('.') &&
    fs.statSync(path.join(siteDir, n)).isFile()).sort();
  const all = crypto.createHash('sha256');
  const files = names.map((name) => {
    const bytes = fs.readFileSync(path.join(siteDir, name));
    const digest = crypto.createHash('sha256').update(bytes).digest('base64');
    all.update(`${name}\0${digest}\0`);
    return [name, `sha256-${digest}`];
  });
  const cache = `zorvane-${version}-${all.digest('hex').slice(0, 16)}`;
  fs.writeFileSync(worker, template.replace("'@CACHE@'", JSON.stringify(cache))
    .replace("'@FILES@'", `[\n${files.map((f) => `  ${JSON.stringify(f)}`).join(',\n')}\n]`));
  return { cache, files };
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const [siteDir, version] = process.argv.slice(2);
  if (!siteDir || !/^\d+(\.\d+)*$/.test(version || '')) {
    console.error('usage: node web/offline.mjs SITE_DIR VERSION');
    process.exit(2);
  }
  console.log(fillServiceWorker(siteDir, version).cache);
}
