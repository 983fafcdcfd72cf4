// serve.mjs SITE_DIR [PORT]: serves the web build's site on 127.0.0.1 (port 8080 unless given;
// 0 takes a free one). Files go out compressed (brotli or gzip, made when the site was put
// together) when the browser accepts it, never stored by the browser's HTTP cache, so that the
// service worker alone decides what a page gets offline. Prints the address once listening.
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
  headers['Content-Length'] = fs.statSync(body).size;
  res.writeHead(200, headers);
  if (req.method === 'HEAD') res.end();
  else fs.createReadStream(body).pipe(res);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
