// A plain W3C WebDriver client over HTTP, enough to drive WebKitGTK's MiniBrowser through WebKitWebDriver.
//
// WebKit has no BiDi and puppeteer cannot drive it, so the few endpoints the
// browser test needs are spoken here: navigate, run a script, keys, touch
// taps and clicks, window size and the viewport screenshot.
import http from 'node:http';

export class WebDriverError extends Error {}

// One request to the driver; resolves with the answer's value.
export function request(port, method, path, body, timeoutMs = 120000) {
  const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path, timeout: timeoutMs,
      headers: data ? { 'Content-Type': 'application/json', 'Content-Length': data.length } : {} }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        let answer;
        try {
          answer = JSON.parse(Buffer.concat(chunks).toString() || '{}');
        } catch (err) {
          reject(new WebDriverError(`${method} ${path}: HTTP ${res.statusCode}, not JSON`));
          return;
        }
        const v = answer.value;
        if (res.statusCode >= 400 || (v && v.error))
          reject(new WebDriverError(`${method} ${path}: ${v && v.error}: ${v && v.message}`));
        else resolve(v);
      });
    });
    req.on('timeout', () => req.destroy(new WebDriverError(`${method} ${path}: no answer in ${timeoutMs / 1000} s`)));
    req.on('error', reject);
    if (data) req.write(data);
    req.end();
  });
}

// A session: every call goes to /session/<id>/...
export class Session {
  constructor(port, id) {
    this.port = port;
    this.id = id;
  }

  static async create(port, capabilities, timeoutMs) {
    const v = await request(port, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
    return new Session(port, v.sessionId);
  }

  call(method, path, body, timeoutMs) {
    return request(this.port, method, `/session/${this.id}${path}`, body, timeoutMs);
  }

  goto(url) { return this.call('POST', '/url', { url }); }

  // Runs fn(arg) in the page; a returned promise is awaited by the driver.
  execute(fn, arg) {
    return this.call('POST', '/execute/sync', { script: `return (${fn})(arguments[0]);`, args: [arg === undefined ? null : arg] });
  }

  keys(values) {
    const actions = values.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]);
    return this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  tap(x, y) {
    return this.call('POST', '/actions', { actions: [{ type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' },
      actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }, { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 }] }] });
  }

  click(x, y) {
    return this.call('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }, { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 }] }] });
  }

  setWindowSize(width, height) { return this.call('POST', '/window/rect', { width, height }); }

  async screenshot() { return Buffer.from(await this.call('GET', '/screenshot'), 'base64'); }

  close() { return this.call('DELETE', '', undefined, 20000).catch(() => {}); }
}
