// The web build's speed and size, beside the desktop game in the same run:
// - frames per second of the rendered largest level (49: 15 x 15 cells, 104 cars) at 720 x 1280,
//   in headless Chromium on SwiftShader (frames not held to the display's rate), and the
//   desktop's bench_render_frame on llvmpipe with two rasteriser threads;
// - time from the page's start to the game's first frame, on a first visit (every file from the
//   server) and on a later one (from the service worker's cache);
// - the compressed download (gzip as served here, brotli as a host could serve it).
//   node web_bench.cjs BUILD_WEB NATIVE_BUILD     (scripts/web.sh bench)
'use strict';
const puppeteer = require('puppeteer-core');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const webDir = path.resolve(process.argv[2] || 'build/web');
const nativeDir = path.resolve(process.argv[3] || 'build/release');
const seconds = Number(process.env.BENCH_SECONDS || 8);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startServer() {
  const proc = spawn(process.execPath, [path.join(__dirname, '../../scripts/web/serve.mjs'), path.join(webDir, 'site'), '0']);
  return new Promise((resolve, reject) => {
    proc.stdout.once('data', (d) => resolve({ proc, url: String(d).trim() }));
    proc.once('exit', (code) => reject(new Error('the server stopped: ' + code)));
  });
}

async function webFigures(server) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lotwhirl-web-bench-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-frame-rate-limit', '--disable-gpu-vsync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile, args });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 720, height: 1280, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    const level = ['start-scene=Game', 'ads=none', 'seed=7', 'pref=settings_ActualLevelID:49', 'pref=settings_CurrentLevelID:49', 'pref=StartTutorial:1'].join('&');
    const load = async () => {
      await page.waitForFunction(() => window.lotwhirl && lotwhirl.ready(), { timeout: 120000 });
      return page.evaluate(() => lotwhirl.timing.firstFrame);
    };
    await page.goto(server.url + '?' + level);
    const firstVisitMs = await load();
    // The first touch starts play; the cars pop in.
    const dump = () => page.evaluate(() => lotwhirl.dump());
    const cdp = await page.createCDPSession();
    const inPlay = (d) => d.puzzle && d.puzzle.startStage === false;
    for (let i = 0; i < 10 && !inPlay(await dump()); i++) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 360, y: 640, id: 0 }] });
      await sleep(80);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await sleep(1500);
    }
    await sleep(7000);
    const before = await dump();
    const cars = before.puzzle.cars.filter((c) => c.active).length;
    const t0 = Date.now();
    await sleep(seconds * 1000);
    const after = await dump();
    const fps = (after.frame - before.frame) / ((Date.now() - t0) / 1000);
    await page.screenshot({ path: path.join(webDir, 'bench-largest-level.png') });
    // A later visit, in a new tab (a reload would count the busy page's unloading): the service
    // worker holds every file.
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 30000 });
    const canvas = await page.evaluate(() => lotwhirl.canvasSize());
    await page.close();
    const later = await browser.newPage();
    await later.setViewport({ width: 720, height: 1280, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await later.goto(server.url + '?' + level);
    await later.waitForFunction(() => window.lotwhirl && lotwhirl.ready(), { timeout: 120000 });
    const laterVisitMs = await later.evaluate(() => lotwhirl.timing.firstFrame);
    return { fps, cars, level: before.puzzle.actualLevel, firstVisitMs, laterVisitMs, canvas };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

function nativeFigures() {
  const bin = path.join(nativeDir, 'bench', 'bench_render_frame');
  const out = execFileSync(bin, ['--benchmark_filter=BM_RenderedPuzzleFrame', '--benchmark_format=json', `--benchmark_min_time=${seconds / 2}`], {
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', ALSOFT_DRIVERS: 'null', LP_NUM_THREADS: '2' },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const b = JSON.parse(out).benchmarks[0];
  return { fps: b.fps, cars: b.cars };
}

async function main() {
  const server = await startServer();
  try {
    const web = await webFigures(server);
    const native = nativeFigures();
    const sizes = JSON.parse(fs.readFileSync(path.join(webDir, 'sizes.json')));
    const game = ['lotwhirl.wasm', 'lotwhirl.data', 'lotwhirl.js'];
    const sum = (key) => game.reduce((s, f) => s + sizes.files[f][key], 0);
    const mb = (b) => (b / 1e6).toFixed(2) + ' MB';
    const result = {
      largestLevel: { web: web.fps, native: native.fps, webCars: web.cars, nativeCars: native.cars, canvas: web.canvas },
      firstFrameMs: { firstVisit: web.firstVisitMs, laterVisit: web.laterVisitMs },
      download: { gameGzip: sum('gzip'), gameBrotli: sum('brotli'), gameRaw: sum('raw'), siteGzip: sizes.gzip, siteBrotli: sizes.brotli },
    };
    console.log(`largest level (${web.level}) at ${web.canvas.join('x')}: web ${web.fps.toFixed(1)} frames/s (SwiftShader, ${web.cars} cars), ` +
      `native ${native.fps.toFixed(1)} frames/s (llvmpipe, ${native.cars} cars)`);
    console.log(`page start to first frame: ${web.firstVisitMs.toFixed(0)} ms first visit, ${web.laterVisitMs.toFixed(0)} ms from the service worker`);
    console.log(`download (wasm + data + js): ${mb(sum('gzip'))} gzip, ${mb(sum('brotli'))} brotli, ${mb(sum('raw'))} raw; ` +
      `whole site ${mb(sizes.gzip)} gzip, ${mb(sizes.brotli)} brotli`);
    fs.writeFileSync(path.join(webDir, 'bench.json'), JSON.stringify(result, null, 1) + '\n');
  } finally {
    server.proc.kill();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
