// present.js: puts the demo's 16-bit 5-6-5 screen on the page's canvas, by putImageData straight from wasm memory or by WebGL.
//
// makePresenter(canvas, kind) gives { kind, canvas, scale, resize(w, h, k),
// present(m, ptr, pitch, w, h) } where m is the wasm module (its memory and
// webScreenRGBA) and ptr the screen's 5-6-5 pixels. resize gives the screen's
// size and the whole factor it is shown at: the WebGL paths draw each pixel
// as a k x k square themselves (nearest texel), so the engine composites an
// unscaled canvas; the 2D paths leave the scaling to the page's CSS. Kinds:
//   2d         the widened screen put straight from wasm memory (no copy);
//              the cheapest in all three engines measured without a GPU
//              (tests/web/pace_bench.mjs), so the page's default
//   2d-copy    the same through a copy into an ImageData (the first page's way)
//   webgl      the 5-6-5 screen itself as a texture, widened by the shader;
//              used only if the engine's self-test below is exact, else 2d
//   webgl-rgba the screen widened in wasm, uploaded as an RGBA texture
// Every path widens 5 and 6 bits to 8 as floor(v * 255 / max), the desktop
// captures' rule; the 5-6-5 WebGL path checks that on every value first.
'use strict';

var makePresenter = (function () {
  const kVertex = 'attribute vec2 p; varying vec2 uv;' +
    'void main() { uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5); gl_Position = vec4(p, 0.0, 1.0); }';
  // highp: v * 255 needs more than half floats' 11 bits to stay whole.
  // The sampler gives v / max; the + 0.001 cannot reach the next level, which is >= 1/63 away.
  const kWiden565 = 'precision highp float; uniform sampler2D t; varying vec2 uv;' +
    'void main() { const vec3 top = vec3(31.0, 63.0, 31.0);' +
    '  vec3 v = floor(texture2D(t, uv).rgb * top + 0.5);' +
    '  gl_FragColor = vec4(floor(v * 255.0 / top + 0.001) / 255.0, 1.0); }';
  const kCopyRGBA = 'precision mediump float; uniform sampler2D t; varying vec2 uv;' +
    'void main() { gl_FragColor = vec4(texture2D(t, uv).rgb, 1.0); }';

  const widen = (v, max) => Math.floor(v * 255 / max);

  function imageOver(m, ptr, w, h) {
    return new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, ptr, w * h * 4), w, h);
  }

  function canvas2d(canvas, copy) {
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    let image = null; // the copy's ImageData, or the last view over wasm memory
    return {
      kind: copy ? '2d-copy' : '2d',
      scale: 1,
      resize(w, h) {
        image = null;
        if (canvas.width !== w || canvas.height !== h) {
          canvas.width = w;
          canvas.height = h;
        }
      },
      present(m, ptr565, pitch, w, h) {
        const ptr = m._webScreenRGBA();
        if (!ptr) return;
        if (copy) {
          if (!image || image.width !== w || image.height !== h) image = ctx.createImageData(w, h);
          image.data.set(m.HEAPU8.subarray(ptr, ptr + w * h * 4));
        } else if (!image || image.data.buffer !== m.HEAPU8.buffer || image.data.byteOffset !== ptr ||
                   image.width !== w || image.height !== h) {
          image = imageOver(m, ptr, w, h); // again only when memory grows or moves
        }
        ctx.putImageData(image, 0, 0);
      },
    };
  }

  function compile(gl, vertex, fragment) {
    const prog = gl.createProgram();
    for (const [type, text] of [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]]) {
      const sh = gl.createShader(type);
      gl.shaderSource(sh, text);
      gl.compileShader(sh);
      if (!gl.getShaderParameter(sh, gl.COMPILE_STATUS)) return null;
      gl.attachShader(prog, sh);
    }
    gl.linkProgram(prog);
    return gl.getProgramParameter(prog, gl.LINK_STATUS) ? prog : null;
  }

  // Draws every 5-6-5 value through the shader into a 256x256 target and reads
  // it back: the path is used only if each one widens by the page's rule.
  function widensExactly(gl, upload) {
    const n = 256;
    const values = new Uint16Array(n * n);
    for (let i = 0; i < values.length; ++i) values[i] = i;
    const target = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, target);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, n, n, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    const fb = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
    let exact = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
    if (exact) {
      upload(values, n, n);
      gl.viewport(0, 0, n, n);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      const got = new Uint8Array(n * n * 4);
      gl.readPixels(0, 0, n, n, gl.RGBA, gl.UNSIGNED_BYTE, got);
      // Row 0 of the upload is drawn at the top, which readPixels returns last.
      for (let y = 0; y < n && exact; ++y) {
        for (let x = 0; x < n; ++x) {
          const v = values[y * n + x], o = ((n - 1 - y) * n + x) * 4;
          if (got[o] !== widen(v >> 11, 31) || got[o + 1] !== widen((v >> 5) & 63, 63) ||
              got[o + 2] !== widen(v & 31, 31)) {
            exact = false;
            break;
          }
        }
      }
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteFramebuffer(fb);
    gl.deleteTexture(target);
    return exact && gl.getError() === gl.NO_ERROR;
  }

  function webgl(canvas, rgba) {
    let gl = null;
    try {
      // The drawing buffer is kept: WebKit composites the page again after a layout change
      // (the player's line wrapping, say) and would show a cleared canvas until the next frame.
      gl = canvas.getContext('webgl', { alpha: false, antialias: false, depth: false, stencil: false,
        premultipliedAlpha: false, preserveDrawingBuffer: true });
    } catch (err) { /* no WebGL */ }
    if (!gl) return null;
    const prog = compile(gl, kVertex, rgba ? kCopyRGBA : kWiden565);
    if (!prog) return null;
    gl.useProgram(prog);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const at = gl.getAttribLocation(prog, 'p');
    gl.enableVertexAttribArray(at);
    gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0);
    const texture = gl.createTexture();
    let size = '';
    function upload(pixels, w, h) {
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      const format = rgba ? gl.RGBA : gl.RGB, type = rgba ? gl.UNSIGNED_BYTE : gl.UNSIGNED_SHORT_5_6_5;
      if (size !== `${w}x${h}`) {
        size = `${w}x${h}`;
        gl.pixelStorei(gl.UNPACK_ALIGNMENT, rgba ? 4 : 2);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.texImage2D(gl.TEXTURE_2D, 0, format, w, h, 0, format, type, pixels);
      } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, format, type, pixels);
      }
    }
    if (!rgba && !widensExactly(gl, upload)) return null;
    size = '';
    return {
      kind: rgba ? 'webgl-rgba' : 'webgl',
      scale: 1,
      resize(w, h, k) {
        this.scale = k;
        if (canvas.width !== w * k || canvas.height !== h * k) {
          canvas.width = w * k;
          canvas.height = h * k;
        }
      },
      present(m, ptr565, pitch, w, h) {
        if (rgba) {
          const ptr = m._webScreenRGBA();
          if (!ptr) return;
          upload(new Uint8Array(m.HEAPU8.buffer, ptr, w * h * 4), w, h);
        } else {
          if (pitch !== w * 2) return;
          upload(new Uint16Array(m.HEAPU8.buffer, ptr565, w * h), w, h);
        }
        gl.viewport(0, 0, w * this.scale, h * this.scale);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      },
    };
  }

  // WebGL is tried on a fresh copy of the canvas, since a canvas that once gave
  // a WebGL context never gives a 2D one; the answer's canvas is the one in the page.
  return function makePresenter(canvas, kind) {
    if (kind === 'webgl' || kind === 'webgl-rgba') {
      const fresh = canvas.cloneNode();
      const p = webgl(fresh, kind === 'webgl-rgba');
      if (p) {
        canvas.replaceWith(fresh);
        p.canvas = fresh;
        return p;
      }
    }
    const p = canvas2d(canvas, kind === '2d-copy');
    p.canvas = canvas;
    return p;
  };
})();
