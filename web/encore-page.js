// The page's side of the game: checks for WebGL 2, turns the address's parameters into the game's options,
// shows the download on the loading bar, loads the assets and the module, and registers the service worker that
// keeps both for offline play. window.encore is what the browser tests and the benchmark read.
(function () {
  'use strict';

  const overlay = document.getElementById('overlay');
  const bar = document.querySelector('#bar > div');
  const status = document.getElementById('status');
  const message = document.getElementById('message');

  const encore = (window.encore = {firstFrameAt: 0, failed: '', probe: null});

  function fail(text) {
    encore.failed = text;
    overlay.classList.add('failed');
    overlay.classList.remove('gone');
    status.textContent = '';
    message.textContent = text;
  }

  // Without WebGL 2 there is nothing to draw with: say so plainly instead of a blank page.
  if (!document.createElement('canvas').getContext('webgl2')) {
    fail('Encore needs WebGL 2, which this browser does not offer (or has turned off). ' +
         'A current Chrome, Firefox, Edge or Safari on a phone or computer can play it.');
    return;
  }

  // The address stands in for the desktop's options: ?seed=N ?lang=NAME ?autoplay=1&days=N (or &levels=N) ?fps=1.
  // Only these are passed on, each checked for its shape; the game checks their values as for its options.
  const args = ['--data-dir', '/data', '--assets', '/assets'];
  const params = new URLSearchParams(location.search);
  const wholeNumber = /^[0-9]{1,20}$/;
  function option(name, pattern, flag) {
    if (!params.has(name)) return;
    const value = params.get(name);
    if (pattern.test(value)) args.push(flag, value);
    else console.warn('Encore: ignoring ?' + name + '=' + value + ' (not a valid value)');
  }
  option('seed', wholeNumber, '--seed');
  option('lang', /^[A-Za-z]{2,32}$/, '--lang');
  if (params.get('autoplay') === '1') {
    args.push('--autoplay');
    option('days', wholeNumber, '--days');
    option('levels', wholeNumber, '--levels');
  }
  if (params.get('fps') === '1') args.push('--fps');

  // Bytes of the module and of the assets, as they arrive.
  const loaded = {module: [0, 0], assets: [0, 0]};
  function showProgress() {
    const done = loaded.module[0] + loaded.assets[0];
    const total = loaded.module[1] + loaded.assets[1];
    if (total > 0) bar.style.width = Math.min(100, (100 * done) / total).toFixed(1) + '%';
    status.textContent = total > 0 ? 'Loading… ' + (done / 1048576).toFixed(1) + ' of ' +
                                         (total / 1048576).toFixed(1) + ' MB' : 'Loading…';
  }

  // The log's lines by level; the colours a terminal would get are dropped.
  function logLine(line) {
    const text = String(line).replace(/\x1b\[[0-9;]*m/g, '');
    if (/\[(error|critical)\]/.test(text)) console.error(text);
    else if (/\[warning\]/.test(text)) console.warn(text);
    else console.log(text);
  }

  async function fetchWithProgress(url, into) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    into[1] = Number(response.headers.get('Content-Length')) || into[1];
    if (!response.body || !response.body.getReader) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      into[0] = bytes.length;
      showProgress();
      return bytes;
    }
    const reader = response.body.getReader();
    const chunks = [];
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      chunks.push(value);
      into[0] += value.length;
      showProgress();
    }
    const bytes = new Uint8Array(into[0]);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  function firstFrame() {
    encore.firstFrameAt = performance.now();
    overlay.classList.add('gone');
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    print: logLine,
    printErr: logLine,
    // The asset package reports "Downloading data... (done/total)".
    setStatus(text) {
      const counts = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (counts) {
        loaded.assets = [Number(counts[1]), Number(counts[2])];
        showProgress();
      }
    },
    instantiateWasm(imports, receive) {
      fetchWithProgress('encore.wasm', loaded.module)
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module))
        .catch((error) => fail('Encore could not load: ' + error.message));
      return {};
    },
    onAbort(what) {
      fail('Encore stopped: ' + what);
    },
    // main() has set up the frame loop; the first animation frame after this one has drawn the first frame.
    postRun: [() => requestAnimationFrame(firstFrame)],
  };

  encore.probe = (question) => JSON.parse(Module.ccall('encore_probe', 'string', ['string'], [question || 'state']));

  function load(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error('cannot load ' + src));
      document.body.appendChild(script);
    });
  }

  // The assets are a package fetched beside the module (not baked into it); it is read into /assets before main().
  load('assets.js').then(() => load('encore.js')).catch((error) => fail('Encore could not load: ' + error.message));

  // Offline play once played: the worker keeps the page, the module and the assets.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('Encore: no offline copy: ' + error));
  }
})();
