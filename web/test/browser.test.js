// The page in a real Chromium (Debian's, through puppeteer-core): level 1's committed winning line,
// played with pointer events on the canvas, reaches the goal; the browser keeps its own keys; when the
// page is left and opened again the progress is kept.
// Usage: node web/test/browser.test.js BUILD_DIR SCRIPT OUT_DIR   (scripts/test-web runs it)
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [buildDir, scriptFile, outDir] = process.argv.slice(2);
const script = JSON.parse(fs.readFileSync(scriptFile, 'utf8'));
const kWidth = 1080, kHeight = 1920;  // the scripts' reference screen, origin bottom-left, y up
let failures = 0;

function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures++;
}

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(__dirname, '..', 'serve.js'), buildDir, '0']);
    server.stdout.once('data', (d) => resolve({ server, url: d.toString().trim() }));
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error('server exited with ' + code)));
  });
}

async function open(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._hopline_frame() > 0,
                             { timeout: 60000 });
}

const state = (page) => page.evaluate(() => Module.state());
const frame = (page) => page.evaluate(() => Module._hopline_frame());

// The line's mouse events go to the canvas through the browser's own event path (SDL's handlers), each
// dispatched just before the game frame it belongs to: puppeteer's round trips lag by a few frames,
// and how long a pull is held changes the throw.
async function play(page, events) {
  await page.evaluate((events, w, h) => {
    const canvas = Module.canvas;
    const queue = events.slice();
    window.hoplineSent = [];
    Module.preMainLoop = () => {
      const next = Module._hopline_frame() + 1;
      while (queue.length && queue[0].frame <= next) {
        const e = queue.shift();
        const r = canvas.getBoundingClientRect();
        const init = { bubbles: true, cancelable: true, view: window, button: 0, buttons: e.type === 'up' ? 0 : 1,
                       clientX: r.left + e.x * r.width / w, clientY: r.top + (1 - e.y / h) * r.height };
        const type = { down: 'mousedown', move: 'mousemove', up: 'mouseup' }[e.type];
        canvas.dispatchEvent(new MouseEvent(type, init));
        window.hoplineSent.push([e.frame, next]);
      }
    };
  }, events, kWidth, kHeight);
  const last = events[events.length - 1].frame;
  await page.waitForFunction((f) => Module._hopline_frame() > f, { timeout: 60000 }, last);
  const sent = await page.evaluate(() => window.hoplineSent);
  check(sent.length === events.length && sent.every(([want, got]) => want === got),
        `every event reached the game in its own frame (${sent.length} of ${events.length})`);
}

async function waitFor(page, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  let s = await state(page);
  while (Date.now() < until && !(s && test(s))) {
    await new Promise((r) => setTimeout(r, 100));
    s = await state(page);
  }
  return s && test(s) ? s : null;
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const { server, url } = await serve();
  const browser = await puppeteer.launch({
    executablePath: process.env.HOPLINE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(outDir, 'profile-')),
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--window-size=540,960'],
  });
  try {
    const page = await browser.newPage();
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('page error: ' + e.message));
    await page.setViewport({ width: 540, height: 960, hasTouch: true });
    await page.evaluateOnNewDocument(() => {
      window.hoplineKeys = {};
      window.addEventListener('keydown', (e) => setTimeout(() => { window.hoplineKeys[e.key] = e.defaultPrevented; }),
                              true);
    });

    await open(page, url + '?args=' + encodeURIComponent('--level 1 --seed 1 --fixed-step'));
    const before = await state(page);
    check(before && before.level === 1, `level 1 is being played (level ${before && before.level})`);
    check(await page.$eval('#status', (e) => getComputedStyle(e).display === 'none'), 'the loading bar is gone');

    await play(page, script.events);
    const won = await waitFor(page, (st) => st.ball && ['Finish', 'Complete'].includes(st.ball.state), 20000);
    check(!!won, `the ball reached the goal (at frame ${await frame(page)})`);
    await page.screenshot({ path: path.join(outDir, 'level-1-won.png') });
    // The level-complete screen's COLLECT, tapped with a finger (touch events), moves the record on.
    const shown = await waitFor(page, (st) => st.screen === 'LevelComplete' &&
                                st.buttons.some((b) => b.name === 'collectBtn' && !b.blocked), 15000);
    const collect = shown && shown.buttons.find((b) => b.name === 'collectBtn');
    check(!!collect, 'the level-complete screen offers COLLECT');
    if (collect) {
      const box = await (await page.$('#canvas')).boundingBox();
      const [bx, by, bw, bh] = collect.rect;
      await page.touchscreen.tap(box.x + (bx + bw / 2) * box.width / kWidth,
                                 box.y + (1 - (by + bh / 2) / kHeight) * box.height);
    }
    const moved = await waitFor(page, (st) => st.player && st.player.currentLevel === 2, 15000);
    const level = moved && moved.player && moved.player.currentLevel;
    check(level === 2, `COLLECT moved the record on to level 2 (currentLevel ${level})`);
    // F1 is the game's; other function keys and Ctrl chords are the browser's (reload, zoom ...), which
    // SDL would cancel. Whether a key was cancelled is read once its dispatch is over.
    for (const key of ['F1', 'F1', 'F2']) await page.keyboard.press(key);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyB');
    await page.keyboard.up('Control');
    const keys = await page.evaluate(() => new Promise((r) => setTimeout(() => r(window.hoplineKeys), 50)));
    check(keys.F1 === true && keys.F2 === false && keys.b === false,
          `F1 goes to the game, F2 and Ctrl+B to the browser (cancelled: ${JSON.stringify(keys)})`);

    // Leaving the page (here for the address without the test's flags) saves the record, and nothing
    // waits for it: the save must be in the browser's storage before the page goes.
    await open(page, url);
    const again = await state(page);
    const kept = again && again.player && again.player.currentLevel;
    check(kept === 2, `after leaving and opening the page again the record is still at level 2 (currentLevel ${kept})`);
    await page.screenshot({ path: path.join(outDir, 'after-reload.png') });
    if (failures) console.log('page log:\n' + log.join('\n'));
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(failures ? `browser test: ${failures} failed` : 'browser test: passed');
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
