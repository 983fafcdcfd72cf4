// The web build played in headless Chromium (the system's browser, driven through the DevTools
// protocol by puppeteer-core), with touches as a phone sends them: the first launch, consent
// accepted by a touch, the menu (the game standing still until the phone is turned, yet taking
// the back) and the browser's back, the page silent while out of sight, the puzzle, level 0 won
// with two swipes, the saves found in IndexedDB, a reload that keeps the coins and the level, a
// desktop browser played with the mouse (the portrait puzzle letterboxed), a phone with a notch
// (the canvas and its buttons inside the safe area; after Quit the browser's back leaves the
// page), a browser refusing its storage (the player told that progress cannot be saved), the game
// opened in a second tab (the first stepping aside without putting its older saves back), and a
// start with the server gone, served whole by the service worker.
// Each step leaves a screenshot in BUILD_WEB/test-shots/ that must be a real picture.
//   node browser_test.cjs BUILD_WEB     (scripts/web.sh test)
'use strict';
const puppeteer = require('puppeteer-core');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const webDir = path.resolve(process.argv[2] || 'build/web');
const shots = path.join(webDir, 'test-shots');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const portrait = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const landscape = { ...portrait, width: 640, height: 360 };

// The site's server, on a free port; resolves with its address once it listens.
function startServer() {
  const proc = spawn(process.execPath, [path.join(__dirname, '../../scripts/web/serve.mjs'), path.join(webDir, 'site'), '0']);
  return new Promise((resolve, reject) => {
    proc.stdout.once('data', (d) => resolve({ proc, url: String(d).trim() }));
    proc.once('exit', (code) => reject(new Error('the server stopped: ' + code)));
  });
}

async function main() {
  fs.rmSync(shots, { recursive: true, force: true });
  fs.mkdirSync(shots, { recursive: true });
  const server = await startServer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lotwhirl-web-test-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile, args,
  });
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const cdp = await page.createCDPSession();

  // ---- helpers ----
  const dump = () => page.evaluate(() => lotwhirl.dump());
  async function waitFor(what, test, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    let last;
    while (Date.now() < end) {
      last = await dump();
      if (test(last)) return last;
      await sleep(100);
    }
    throw new Error('timed out waiting for ' + what + '; last dump: ' + JSON.stringify(last).slice(0, 1500));
  }
  async function touches(type, points) {
    await cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i, radiusX: 3, radiusY: 3, force: 1 })),
    });
  }
  async function tap(p) {
    await touches('touchStart', [p]);
    await sleep(80);
    await touches('touchEnd', []);
  }
  async function swipe(from, to, ms = 200) {
    await touches('touchStart', [from]);
    for (let i = 1; i <= 8; i++) {
      await sleep(ms / 8);
      await touches('touchMove', [{ x: from.x + ((to.x - from.x) * i) / 8, y: from.y + ((to.y - from.y) * i) / 8 }]);
    }
    await touches('touchEnd', []);
  }
  // The centre of a button the dump lists as reachable, in page pixels.
  async function buttonPoint(name) {
    const d = await waitFor('button ' + name, (d) => d.ui && d.ui.buttons.some((b) => b.name === name && b.reachable));
    const b = d.ui.buttons.find((b) => b.name === name && b.reachable);
    return page.evaluate((r) => lotwhirl.toPage([r[0] + r[2] / 2, r[1] + r[3] / 2]), b.rect);
  }
  // A screenshot that must be a picture: many colours, no one colour nearly everywhere.
  async function shot(name, on = page) {
    const file = path.join(shots, name + '.png');
    const png = await on.screenshot({ path: file });
    const look = await on.evaluate(async (b64) => {
      const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
      const img = await createImageBitmap(blob);
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, img.width, img.height).data;
      const counts = new Map();
      for (let i = 0; i < px.length; i += 4) {
        const key = ((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4);
        counts.set(key, (counts.get(key) || 0) + 1);
      }
      return { colours: counts.size, top: Math.max(...counts.values()) / (px.length / 4), width: img.width, height: img.height };
    }, Buffer.from(png).toString('base64'));
    if (look.colours < 40 || look.top > 0.85)
      throw new Error(name + '.png is not a picture of the game: ' + JSON.stringify(look));
    console.log(`  ${name}.png ${look.width}x${look.height}, ${look.colours} colours`);
  }
  // The save files as IndexedDB holds them (not the game's memory).
  const storedFile = (name) => page.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/' + name);
      get.onsuccess = () => resolve(get.result ? new TextDecoder('latin1').decode(get.result.contents) : null);
      get.onerror = () => reject(get.error);
    };
  }), name);
  const savesSettled = () => page.waitForFunction(() => lotwhirl.saves() && lotwhirl.saves().pending === 0, { timeout: 20000 });
  const expect = (ok, what) => { if (!ok) throw new Error(what); };

  const steps = [];
  const step = async (name, fn) => {
    const t0 = Date.now();
    console.log('step: ' + name);
    await fn();
    steps.push({ name, ms: Date.now() - t0 });
  };

  let won;
  try {
    await step('first launch on a phone held upright', async () => {
      await page.setViewport(portrait);
      await page.goto(server.url + '?seed=5&ads=none');
      await page.waitForFunction(() => window.lotwhirl && lotwhirl.ready(), { timeout: 60000 });
      const d = await waitFor('the consent panel', (d) => d.ui.buttons.some((b) => b.name === 'PrivicyAccept'));
      expect(d.scene === 'Startup', 'first scene ' + d.scene);
      // The start-up takes the phone as it is held, at the device's pixel ratio.
      const size = await page.evaluate(() => lotwhirl.canvasSize());
      expect(size[0] === 720 && size[1] === 1280, 'canvas ' + size);
      expect(!(await page.evaluate(() => lotwhirl.turnShown())), '"turn your phone" over the start-up');
      await sleep(300);
      await shot('01-consent');
    });

    await step('consent accepted by a touch; sound starts with it; the menu asks to turn the phone and waits', async () => {
      // A phone's browser holds sound until the first gesture; headless Chromium lets it play,
      // so the test holds it as a phone would.
      const before = await page.evaluate(async () => {
        await Promise.all(Module.audioContexts().map((c) => c.suspend()));
        return lotwhirl.audio();
      });
      expect(before.length > 0 && before.every((s) => s === 'suspended'), 'sound before any touch: ' + before);
      await tap(await buttonPoint('PrivicyAccept'));
      await page.waitForFunction(() => lotwhirl.audio().every((s) => s === 'running'), { timeout: 5000 });
      await page.waitForFunction(() => lotwhirl.turnShown(), { timeout: 15000 });
      await shot('02-turn-your-phone');
      // Nobody sees the game under "turn your phone": it stands still until the phone is turned.
      const asked = (await dump()).time;
      await sleep(600);
      expect((await dump()).time === asked, `the game ran on under "turn your phone": ${asked} s, then ${(await dump()).time} s`);
      // The back still answers there: it opens the quit dialog, and closes it again.
      await page.evaluate(() => history.back());
      await waitFor('the quit dialog under "turn your phone"', (d) => d.menu && d.menu.panel === 'quit', 5);
      await page.evaluate(() => history.back());
      await waitFor('the menu under "turn your phone"', (d) => d.menu && d.menu.panel === 'menu', 5);
      const after = (await dump()).time;
      expect(after === asked, `the game ran on under "turn your phone" with the back: ${asked} s, then ${after} s`);
      await page.setViewport(landscape);
      await page.waitForFunction(() => !lotwhirl.turnShown() && lotwhirl.canvasSize()[0] === 1280 && lotwhirl.canvasSize()[1] === 720);
      const d = await waitFor('the menu', (d) => d.scene === 'mainmenu' && d.menu && d.menu.panel === 'menu', 15);
      expect(!d.ui.buttons.some((b) => b.name === 'PrivicyAccept'), 'consent panel still up');
      expect(d.time > after, 'the game did not go on once the phone was turned');
      await sleep(500);
      await shot('03-menu');
    });

    await step("the browser's back and Escape step back in the menu", async () => {
      await page.evaluate(() => history.back());
      await waitFor('the quit dialog', (d) => d.menu.panel === 'quit', 5);
      await page.keyboard.press('Escape');
      await waitFor('the menu again', (d) => d.menu.panel === 'menu', 5);
      expect(page.url().startsWith(server.url), 'back left the game: ' + page.url());
    });

    await step('a page out of sight is silent, and plays again when it shows', async () => {
      // Another tab in front hides the page, as another app or a locked phone does. A hidden
      // page runs no animation frames, so the waits poll on a timer.
      const polled = { timeout: 5000, polling: 100 };
      const other = await browser.newPage();
      try {
        await other.bringToFront();
        await page.waitForFunction(() => document.visibilityState === 'hidden', polled);
        await page.waitForFunction(() => lotwhirl.audio().every((s) => s === 'suspended'), polled)
          .catch(async () => { throw new Error('sound plays on in a hidden page: ' + (await page.evaluate(() => lotwhirl.audio()))); });
      } finally {
        await other.close();
      }
      await page.bringToFront();
      await page.waitForFunction(() => document.visibilityState === 'visible' && lotwhirl.audio().every((s) => s === 'running'), polled);
    });

    await step('the puzzle, in portrait', async () => {
      await tap(await buttonPoint('Lotwhirl'));
      await page.waitForFunction(() => lotwhirl.turnShown(), { timeout: 15000 });
      await page.setViewport(portrait);
      await page.waitForFunction(() => !lotwhirl.turnShown() && lotwhirl.canvasSize()[0] === 720 && lotwhirl.canvasSize()[1] === 1280);
      await waitFor('the puzzle', (d) => d.scene === 'Game' && d.puzzle, 15);
      await sleep(1500);
      await shot('04-puzzle');
    });

    await step('level 0 won with touch swipes', async () => {
      const start = await dump();
      expect(start.puzzle.actualLevel === 0, 'not level 0: ' + start.puzzle.actualLevel);
      // The start screen takes a touch once it has shown itself; until then a touch does nothing.
      const inPlay = (d) => d.puzzle && d.puzzle.inputEnabled === true && d.puzzle.startStage === false;
      for (let attempt = 0; attempt < 5 && !inPlay(await dump()); attempt++) {
        await tap({ x: 180, y: 320 });
        await sleep(1500);
      }
      await waitFor('the level in play', inPlay, 5);
      await sleep(500);
      const car = async (i) => {
        const p = await page.evaluate((i) => lotwhirl.carPoint(i), i);
        expect(p, 'car ' + i + ' is not on the lot');
        return p;
      };
      // 120 screen pixels, as the runner's car command swipes; 60 page pixels at a ratio of 2.
      const a = await car(0);
      await swipe(a, { x: a.x + 60, y: a.y });
      await sleep(2500);
      const b = await car(1);
      await swipe(b, { x: b.x, y: b.y - 60 });
      await waitFor('the win', (d) => d.puzzle && d.puzzle.winStage === true, 15);
      await sleep(800);
      await shot('05-win');
      // Past the offer of three times the coins, a touch on the road below takes the coins.
      await sleep(3000);
      await tap({ x: 180, y: 520 });
      won = await waitFor('the next level with the coins paid',
        (d) => d.puzzle && d.puzzle.actualLevel === 1 && d.puzzle.coins > start.puzzle.coins, 10);
      await savesSettled();
      const prefs = JSON.parse(await storedFile('prefs.json'));
      expect(JSON.stringify(prefs).includes(String(won.puzzle.coins)), 'prefs.json in IndexedDB lacks the coins: ' + JSON.stringify(prefs));
      expect((await storedFile('StoreData.dat')) !== null, 'StoreData.dat is not in IndexedDB');
    });

    await step('a reload keeps the coins and the level', async () => {
      await page.reload();
      await page.waitForFunction(() => window.lotwhirl && lotwhirl.ready(), { timeout: 60000 });
      let d = await dump();
      expect(!d.ui.buttons.some((b) => b.name === 'PrivicyAccept'), 'consent asked again after a reload');
      expect(won.prefs.settings_CoinsCountID === won.puzzle.coins && won.prefs.settings_ActualLevelID === 1,
        'the win is not in the preferences: ' + JSON.stringify(won.prefs));
      for (const [k, v] of Object.entries(won.prefs)) expect(JSON.stringify(d.prefs[k]) === JSON.stringify(v), `preference ${k}: ${JSON.stringify(d.prefs[k])} after, ${JSON.stringify(v)} before`);
      await page.setViewport(landscape);
      d = await waitFor('the menu', (d) => d.scene === 'mainmenu' && d.menu.panel === 'menu', 15);
      await tap(await buttonPoint('Lotwhirl'));
      await page.waitForFunction(() => lotwhirl.turnShown(), { timeout: 15000 });
      await page.setViewport(portrait);
      d = await waitFor('the puzzle', (d) => d.scene === 'Game' && d.puzzle, 15);
      expect(d.puzzle.actualLevel === 1 && d.puzzle.coins === won.puzzle.coins, 'puzzle after reload: ' + JSON.stringify(d.puzzle).slice(0, 300));
      await sleep(1200);
      await shot('06-after-reload');
    });

    await step('a desktop browser: the mouse is the finger, a portrait screen is letterboxed', async () => {
      const context = await browser.createBrowserContext();
      const desk = await context.newPage();
      try {
        desk.on('pageerror', (e) => errors.push(e.message));
        await desk.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
        await desk.goto(server.url + '?seed=5&ads=none');
        await desk.waitForFunction(() => window.lotwhirl && lotwhirl.ready(), { timeout: 60000 });
        const click = async (name) => {
          for (let i = 0; i < 150; i++) {
            const d = await desk.evaluate(() => lotwhirl.dump());
            const b = d.ui.buttons.find((b) => b.name === name && b.reachable);
            if (b) {
              const p = await desk.evaluate((r) => lotwhirl.toPage([r[0] + r[2] / 2, r[1] + r[3] / 2]), b.rect);
              await desk.mouse.click(p.x, p.y);
              return;
            }
            await sleep(100);
          }
          throw new Error('no button ' + name + ' on the desktop page');
        };
        const scene = (name) => desk.waitForFunction((name) => lotwhirl.dump().scene === name, { timeout: 15000, polling: 200 }, name);
        await click('PrivicyAccept');
        await scene('mainmenu');
        await click('Lotwhirl');
        await scene('Game');
        await desk.waitForFunction(() => lotwhirl.canvasSize()[0] < lotwhirl.canvasSize()[1], { timeout: 5000 });
        const shape = await desk.evaluate(() => ({ turn: lotwhirl.turnShown(), size: lotwhirl.canvasSize() }));
        expect(!shape.turn && shape.size[1] === 720 && shape.size[0] < 720, 'a portrait screen on a desktop: ' + JSON.stringify(shape));
        await sleep(800);
        await shot('08-desktop-letterboxed', desk);
      } finally {
        await context.close();
      }
    });

    await step("a phone with a notch: the game and its buttons stay clear of it; back leaves a closed game", async () => {
      const context = await browser.createBrowserContext();
      const notched = await context.newPage();
      try {
        notched.on('pageerror', (e) => errors.push(e.message));
        const insets = await notched.createCDPSession();
        // A notched phone's insets, upright and turned (CSS pixels).
        const upright = { top: 47, left: 0, right: 0, bottom: 34 }, turned = { top: 0, left: 47, right: 47, bottom: 21 };
        const hold = async (viewport, inset) => {
          await insets.send('Emulation.setSafeAreaInsetsOverride', { insets: inset });
          await notched.setViewport(viewport);
        };
        // Every reachable button lies in the safe area, as the canvas does.
        const clear = async (what, inset) => {
          const view = notched.viewport();
          const safe = { left: inset.left, top: inset.top, right: view.width - inset.right, bottom: view.height - inset.bottom };
          const boxes = await notched.evaluate(() => {
            const r = canvas.getBoundingClientRect();
            const toPage = (b) => [lotwhirl.toPage([b.rect[0], b.rect[1] + b.rect[3]]), lotwhirl.toPage([b.rect[0] + b.rect[2], b.rect[1]])];
            return [{ name: 'the canvas', box: [{ x: r.left, y: r.top }, { x: r.right, y: r.bottom }] }]
              .concat(lotwhirl.dump().ui.buttons.filter((b) => b.reachable).map((b) => ({ name: b.name, box: toPage(b) })));
          });
          expect(boxes.length > 1, what + ': no buttons');
          for (const { name, box: [a, b] } of boxes)
            expect(a.x >= safe.left - 0.5 && a.y >= safe.top - 0.5 && b.x <= safe.right + 0.5 && b.y <= safe.bottom + 0.5,
              `${what}: ${name} [${[a.x, a.y, b.x, b.y].map(Math.round)}] reaches past the safe area ${JSON.stringify(safe)}`);
        };
        const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
        await hold(phone, upright);
        await notched.goto(server.url + '?seed=5&ads=none');
        await notched.waitForFunction(() => window.lotwhirl && lotwhirl.ready(), { timeout: 60000 });
        await notched.waitForFunction(() => lotwhirl.dump().ui.buttons.some((b) => b.name === 'PrivicyAccept' && b.reachable), { timeout: 20000, polling: 100 });
        await clear('the consent panel', upright);
        const touch = async (name) => {
          await notched.waitForFunction((name) => lotwhirl.dump().ui.buttons.some((b) => b.name === name && b.reachable), { timeout: 10000, polling: 100 }, name);
          const p = await notched.evaluate((name) => {
            const b = lotwhirl.dump().ui.buttons.find((b) => b.name === name && b.reachable);
            return lotwhirl.toPage([b.rect[0] + b.rect[2] / 2, b.rect[1] + b.rect[3] / 2]);
          }, name);
          await notched.touchscreen.tap(p.x, p.y);
        };
        await touch('PrivicyAccept');
        await notched.waitForFunction(() => lotwhirl.turnShown(), { timeout: 15000 });
        await hold({ ...phone, width: 844, height: 390 }, turned);
        await notched.waitForFunction(() => !lotwhirl.turnShown() && lotwhirl.canvasSize()[0] > lotwhirl.canvasSize()[1], { timeout: 5000 });
        await notched.waitForFunction(() => lotwhirl.dump().menu && lotwhirl.dump().menu.panel === 'menu', { timeout: 15000, polling: 200 });
        await sleep(300);
        await clear('the menu', turned);
        await shot('09-notched-menu', notched);
        // Quit ends the game; the browser's back then leaves the page, as on any other page.
        await touch('quit');
        await touch('yes');
        await notched.waitForFunction(() => document.getElementById('closed').style.display === 'flex', { timeout: 5000 });
        await notched.evaluate(() => history.back());
        await notched.waitForFunction(() => location.href === 'about:blank', { timeout: 5000, polling: 100 })
          .catch(() => { throw new Error("the browser's back does not leave a closed game: " + notched.url()); });
      } finally {
        await context.close();
      }
    });

    await step('a browser that refuses its storage: the player is told progress cannot be saved', async () => {
      // As a browser blocking the site's data does: opening the database throws.
      const context = await browser.createBrowserContext();
      const blocked = await context.newPage();
      try {
        blocked.on('pageerror', (e) => errors.push(e.message));
        await blocked.evaluateOnNewDocument(() => {
          IDBFactory.prototype.open = function () { throw new DOMException('the site may not keep data', 'SecurityError'); };
        });
        await blocked.setViewport(portrait);
        await blocked.goto(server.url + '?seed=5&ads=none');
        await blocked.waitForFunction(() => window.lotwhirl && lotwhirl.ready(), { timeout: 60000 });
        // The start-up saves at once (the consent panel is marked as offered).
        await blocked.waitForFunction(() => lotwhirl.dump().saves.noticeShown, { timeout: 5000, polling: 100 })
          .catch(async () => { throw new Error('no notice when the saves reach no storage: ' + JSON.stringify(await blocked.evaluate(() => [lotwhirl.saves(), lotwhirl.dump().saves]))); });
        await shot('10-saves-refused', blocked);
      } finally {
        await context.close();
      }
    });

    await step('the game opened in a second tab takes over; closing the first keeps what the second saved', async () => {
      const context = await browser.createBrowserContext();
      try {
        const phone = { ...landscape, width: 844, height: 390 };
        const opened = async () => {
          const tab = await context.newPage();
          tab.on('pageerror', (e) => errors.push(e.message));
          await tab.setViewport(phone);
          await tab.goto(server.url + '?seed=5&ads=none&pref=PrivicyPanel:1');
          await tab.waitForFunction(() => window.lotwhirl && lotwhirl.ready() && lotwhirl.dump().scene === 'mainmenu', { timeout: 60000, polling: 200 });
          return tab;
        };
        const first = await opened();
        const second = await opened();
        // Seen again, it stays aside and silent.
        await first.bringToFront();
        const stepsAside = await first.waitForFunction(() => {
          const screen = document.getElementById('elsewhere');
          return screen && getComputedStyle(screen).display === 'flex' && lotwhirl.audio().every((s) => s !== 'running');
        }, { timeout: 5000, polling: 100 }).then(() => true, () => false);
        await second.bringToFront();
        // The second tab saves a setting: the driving controls become the steering wheel.
        const touch = async (name) => {
          await second.waitForFunction((name) => lotwhirl.dump().ui.buttons.some((b) => b.name === name && b.reachable), { timeout: 10000, polling: 100 }, name);
          const p = await second.evaluate((name) => {
            const b = lotwhirl.dump().ui.buttons.find((b) => b.name === name && b.reachable);
            return lotwhirl.toPage([b.rect[0] + b.rect[2] / 2, b.rect[1] + b.rect[3] / 2]);
          }, name);
          await second.touchscreen.tap(p.x, p.y);
        };
        await touch('setting');
        await sleep(800);  // the panel slides in
        await touch('Steering');
        await second.waitForFunction(() => lotwhirl.dump().prefs.control === 'Steering' && lotwhirl.saves().pending === 0, { timeout: 5000, polling: 100 });
        // The first tab goes out of sight and is closed: what it knew must not come back.
        await first.bringToFront();
        await second.bringToFront();
        await first.close({ runBeforeUnload: true });
        await sleep(500);
        const stored = await second.evaluate(() => new Promise((resolve, reject) => {
          const open = indexedDB.open('/data');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/prefs.json');
            get.onsuccess = () => resolve(JSON.parse(new TextDecoder().decode(get.result.contents)).entries.control);
          };
        }));
        expect(stored && stored.text === 'Steering', 'the first tab put its older saves back: control ' + JSON.stringify(stored));
        expect(stepsAside, 'the first tab played on beside the second, or made sound');
      } finally {
        await context.close();
      }
    });

    await step('installable; offline, with the server gone, the service worker serves every file', async () => {
      // The browser's own verdict: the page can be installed to the home screen.
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      expect(installabilityErrors.length === 0, 'not installable: ' + JSON.stringify(installabilityErrors));
      const files = JSON.parse(fs.readFileSync(path.join(webDir, 'site', 'files.json'))).files.map((f) => f.name);
      await page.waitForFunction(async (n) => {
        if (!navigator.serviceWorker.controller) return false;
        const names = await caches.keys();
        const cache = await caches.open(names.find((k) => k.startsWith('lotwhirl-')));
        return (await cache.keys()).length >= n;
      }, { timeout: 30000 }, files.length);
      server.proc.kill();
      await new Promise((r) => server.proc.once('exit', r));
      const served = [];
      const onResponse = (r) => { if (r.url().startsWith(server.url)) served.push({ url: r.url(), sw: r.fromServiceWorker(), status: r.status() }); };
      page.on('response', onResponse);
      await page.reload();
      await page.waitForFunction(() => window.lotwhirl && lotwhirl.ready(), { timeout: 60000 });
      page.off('response', onResponse);
      const names = served.map((s) => s.url.slice(server.url.length).split('?')[0] || 'index.html');
      for (const f of ['index.html', 'page.js', 'files.json', 'lotwhirl.js', 'lotwhirl.wasm', 'lotwhirl.data'])
        expect(names.includes(f), f + ' was not asked for offline: ' + names);
      for (const s of served) expect(s.sw && s.status === 200, 'not from the service worker: ' + JSON.stringify(s));
      await page.setViewport(landscape);
      const d = await waitFor('the menu offline', (d) => d.scene === 'mainmenu' && d.menu.panel === 'menu', 15);
      expect(d.prefs.settings_CoinsCountID === won.puzzle.coins && d.prefs.settings_ActualLevelID === 1,
        'coins and level offline: ' + JSON.stringify(d.prefs));
      await sleep(300);
      await shot('07-offline-menu');
    });
    expect(errors.length === 0, 'errors on the page: ' + errors.join(' | '));
  } catch (e) {
    await page.screenshot({ path: path.join(shots, 'failed.png') }).catch(() => {});
    console.error('web test FAILED: ' + e.message);
    if (errors.length) console.error('page errors: ' + errors.join(' | '));
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.proc.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (!process.exitCode) console.log('web test passed: ' + steps.map((s) => `${s.name} ${(s.ms / 1000).toFixed(1)} s`).join('; '));
}

main().catch((e) => { console.error(e); process.exit(1); });
