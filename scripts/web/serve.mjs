// serve.mjs SITE_DIR [PORT]: serves the web build's site on 127.0.0.1 (port 8080 unless given;
// 0 takes a free one). Files go out compressed (brotli or gzip, made when the site was put
// together) when the browser accepts it, always revalidated by the browser, so that the service
// worker alone decides what a page gets offline. Prints the address once listening, then a line
// a request.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const siteDir = path.resolve(process.argv[2] || '.');
const port = Number(process.argv[3] ?? 8080);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.json': 'application/json',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  let name = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(siteDir, name);
  if (!file.startsWith(siteDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile() || /\.(gz|br)$/.test(name)) {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found\n');
    log(req, 404, 0);
    return;
  }
  const accepts = String(req.headers['accept-encoding'] || '');
  const headers = { 'Content-Type': types[path.extname(name)] || 'application/octet-stream', 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
  let body = file;
  for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
    if (new RegExp('\\b' + encoding + '\\b').test(accepts) && fs.existsSync(file + ext)) {
      headers['Content-Encoding'] = encoding;
      body = file + ext;
      break;
    }
  }
  // A tag per file version and encoding: the service worker's copy of a file the page has just
  // downloaded is answered "not modified" instead of being sent a second time.
  const stat = fs.statSync(body);
  headers.ETag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}-${headers['Content-Encoding'] || 'raw'}"`;
  if (req.headers['if-none-match'] === headers.ETag) {
    res.writeHead(304, { ETag: headers.ETag, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' });
    res.end();
    log(req, 304, 0);
    return;
  }
  headers['Content-Length'] = stat.size;
  res.writeHead(200, headers);
  if (req.method === 'HEAD') res.end();
  else fs.createReadStream(body).pipe(res);
  log(req, 200, stat.size);
});

// One line a request after the address line: what was asked, the answer, the bytes sent.
function log(req, status, bytes) {
  console.log(`${req.method} ${req.url} ${status} ${bytes}`);
}
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
