// A static server for the built page on 127.0.0.1, in a subfolder as a static host would put it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const kSubfolder = '/demos/zorvane/'; // the page must not assume it sits at the root
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

// Resolves with the server and the page's base address.
export function serve(dir) {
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
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, base: `http://127.0.0.1:${server.address().port}${kSubfolder}` })));
}
