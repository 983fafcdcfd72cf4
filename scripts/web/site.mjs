// site.mjs BUILD_DIR PAGE_DIR ICON_DIR SITE_DIR: puts the web build's site together: the game's
// lotwhirl.js, .wasm and .data from BUILD_DIR, the page and its service worker from PAGE_DIR,
// the icons from ICON_DIR. Writes files.json (every file and its size, for the loading bar), the
// service worker with this build's version and file list, and beside each file its gzip and
// brotli copies for the server; prints the sizes as JSON.
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [buildDir, pageDir, iconDir, siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: site.mjs BUILD_DIR PAGE_DIR ICON_DIR SITE_DIR');
  process.exit(2);
}
fs.rmSync(siteDir, { recursive: true, force: true });
fs.mkdirSync(siteDir, { recursive: true });

const copy = (from, name) => fs.copyFileSync(from, path.join(siteDir, name));
for (const name of ['lotwhirl.js', 'lotwhirl.wasm', 'lotwhirl.data']) copy(path.join(buildDir, name), name);
for (const name of ['index.html', 'page.js', 'manifest.webmanifest']) copy(path.join(pageDir, name), name);
for (const name of ['icon-192.png', 'icon-512.png']) copy(path.join(iconDir, name), name);

const game = fs.readdirSync(siteDir).sort();
const files = game.map((name) => ({ name, size: fs.statSync(path.join(siteDir, name)).size }));
fs.writeFileSync(path.join(siteDir, 'files.json'), JSON.stringify({ files }, null, 1) + '\n');

// The version is the hash of every file's bytes: any change of the game is a new cache.
const hash = createHash('sha256');
for (const name of game) hash.update(name).update(fs.readFileSync(path.join(siteDir, name)));
const version = hash.digest('hex').slice(0, 16);
const cached = [...game, 'files.json'];
const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8')
  .replace("'@VERSION@'", JSON.stringify(version))
  .replace('@FILES@', JSON.stringify(cached));
fs.writeFileSync(path.join(siteDir, 'sw.js'), worker);

const sizes = { version, files: {}, raw: 0, gzip: 0, brotli: 0 };
for (const name of [...cached, 'sw.js']) {
  const bytes = fs.readFileSync(path.join(siteDir, name));
  const gz = zlib.gzipSync(bytes, { level: 9 });
  const br = zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  });
  fs.writeFileSync(path.join(siteDir, name + '.gz'), gz);
  fs.writeFileSync(path.join(siteDir, name + '.br'), br);
  sizes.files[name] = { raw: bytes.length, gzip: gz.length, brotli: br.length };
  sizes.raw += bytes.length;
  sizes.gzip += gz.length;
  sizes.brotli += br.length;
}
fs.writeFileSync(path.join(siteDir, '..', 'sizes.json'), JSON.stringify(sizes, null, 1) + '\n');
console.log(JSON.stringify(sizes));
