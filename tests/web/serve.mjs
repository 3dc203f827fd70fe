// A static server for the built page on 127.0.0.1, in a subfolder as a static host would put it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const kSubfolder = '/demos/zorvane/'; // the page must not assume it sits at the root
// The types a host must give (docs/browser.md): wasm streams only as application/wasm, the manifest is read as JSON.
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

// Resolves with the server, the page's base address and stop() (which also
// drops open connections, as a server that is gone would). A port may be
// given to come back at the same origin, where a service worker is kept.
export function serve(dir, port = 0) {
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
  const stop = () => new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => {
    const { port: bound } = server.address();
    resolve({ server, port: bound, stop, base: `http://127.0.0.1:${bound}${kSubfolder}` });
  }));
}
