// Serves the built site (build/web/site) over HTTP for ./web.sh and the browser tests. Static files only, from
// inside the site folder; nothing is cached by the browser's HTTP cache, so the service worker alone decides what
// is kept for offline play.
//
//   node web/serve.mjs SITE_DIR [--host 127.0.0.1] [--port 8080]    (--port 0 picks a free port)
// Prints "serving SITE_DIR on http://HOST:PORT/" once listening.
import {createReadStream, promises as fs} from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

export function startServer(siteDir, {host = '127.0.0.1', port = 8080} = {}) {
  const root = path.resolve(siteDir);
  const server = http.createServer(async (request, response) => {
    const fail = (code, text) => {
      response.writeHead(code, {'Content-Type': 'text/plain; charset=utf-8'});
      response.end(text + '\n');
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return fail(405, 'only GET and HEAD');
    let file;
    try {
      const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      file = path.resolve(root, '.' + (pathname.endsWith('/') ? pathname + 'index.html' : pathname));
    } catch {
      return fail(400, 'bad address');
    }
    // Nothing outside the site, symlinks included.
    let real;
    try {
      real = await fs.realpath(file);
    } catch {
      return fail(404, 'not found');
    }
    if (real !== root && !real.startsWith(root + path.sep)) return fail(404, 'not found');
    const stat = await fs.stat(real).catch(() => null);
    if (!stat || !stat.isFile()) return fail(404, 'not found');
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(real)] || 'application/octet-stream',
      'Content-Length': stat.size,
      'Cache-Control': 'no-cache',
    });
    if (request.method === 'HEAD') return response.end();
    createReadStream(real).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const site = args.find((a, i) => !a.startsWith('--') && !(args[i - 1] || '').startsWith('--'));
  const value = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && args[i + 1] !== undefined ? args[i + 1] : fallback;
  };
  if (!site) {
    console.error('usage: node web/serve.mjs SITE_DIR [--host HOST] [--port PORT]');
    process.exit(2);
  }
  const host = value('--host', '127.0.0.1');
  const server = await startServer(site, {host, port: Number(value('--port', 8080))}).catch((error) => {
    console.error(`cannot serve on ${host}: ${error.message}`);
    process.exit(1);
  });
  console.log(`serving ${path.resolve(site)} on http://${host}:${server.address().port}/`);
}
