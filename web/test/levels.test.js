// The committed winning lines played headless by the native game and by the browser build under node
// give the same outcome: the level won, the coins taken, the frame of the win (and whether the traces
// are identical, reported). Usage: node web/test/levels.test.js BUILD_DIR HOPLINE SCRIPTS_DIR OUT_DIR [LEVEL...]
// (every level with a committed line when none is named).
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [buildDir, native, scriptsDir, outDir, ...named] = process.argv.slice(2);
const levels = named.length ? named : fs.readdirSync(scriptsDir).map((f) => /^level_(\d+)_win\.json$/.exec(f))
  .filter(Boolean).map((m) => m[1]).sort((a, b) => a - b);
let failures = 0;

function outcome(dir, rc) {
  const dump = JSON.parse(fs.readFileSync(path.join(dir, 'dump'), 'utf8'));
  const trace = fs.readFileSync(path.join(dir, 'trace'), 'utf8');
  let won = null;
  for (const line of trace.split('\n')) {
    if (!line) continue;
    const e = JSON.parse(line);
    if (won === null && e.event === 'Player.StateChanged' && e.args[0] === 'Finish') won = e.frame;
  }
  return { rc, won, coins: dump.coinCollectedAtLevel, screen: dump.screen, trace };
}

for (const level of levels) {
  const script = path.join(scriptsDir, `level_${level}_win.json`);
  const j = JSON.parse(fs.readFileSync(script, 'utf8'));
  const frames = j.frames ?? j.events[j.events.length - 1].frame + 400;
  const args = ['--level', level, '--frames', String(frames), '--offline'];
  const nDir = path.join(outDir, `level-${level}-native`), wDir = path.join(outDir, `level-${level}-wasm`);
  fs.mkdirSync(nDir, { recursive: true });
  const n = spawnSync(native, ['--headless', '--input', script, '--trace', path.join(nDir, 'trace'),
                               '--dump-state', path.join(nDir, 'dump'), '--save', path.join(nDir, 'store'), ...args]);
  const w = spawnSync(process.execPath, [path.join(__dirname, 'node-run.js'), buildDir, script, wDir, ...args]);
  let a, b;
  try {
    a = outcome(nDir, n.status);
    b = outcome(wDir, w.status);
  } catch (e) {
    console.log(`FAIL: level ${level}: no outcome (${e.message})\n${n.stderr}\n${w.stderr}`);
    failures++;
    continue;
  }
  const same = a.rc === b.rc && a.won === b.won && a.coins === b.coins && a.screen === b.screen;
  const ok = same && a.rc === 0 && a.won !== null;
  console.log(`${ok ? 'ok' : 'FAIL'}: level ${level}: native won at frame ${a.won} with ${a.coins} coins (${a.screen}), ` +
              `wasm won at frame ${b.won} with ${b.coins} coins (${b.screen}); traces ${a.trace === b.trace ? 'identical' : 'differ'}`);
  if (!ok) failures++;
}
console.log(failures ? `levels test: ${failures} failed` : 'levels test: passed');
process.exit(failures ? 1 : 0);
