// Runs the browser build headless under node: node web/test/node-run.js BUILD_DIR INPUT OUT_DIR ARGS...
// The input script is written into the module's file system; the trace and the state dump are copied
// out to OUT_DIR/trace and OUT_DIR/dump when main returns.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [buildDir, input, outDir, ...args] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
globalThis.Module = {
  arguments: ['--headless', '--input', '/input.json', '--trace', '/trace', '--dump-state', '/dump',
              '--save', '/store', ...args],
  preRun: [() => Module.FS.writeFile('/input.json', fs.readFileSync(input))],
  locateFile: (f) => path.join(buildDir, f),
  // Node's fetch takes no file paths: the wasm is handed over read.
  wasmBinary: fs.readFileSync(path.join(buildDir, 'hopline.wasm')),
  postRun: [() => {
    for (const f of ['trace', 'dump']) fs.writeFileSync(path.join(outDir, f), Module.FS.readFile('/' + f));
  }],
};
// At the top level, so that the file's own `var Module` is the object above; its node paths use these.
globalThis.require = require;
globalThis.__dirname = buildDir;
vm.runInThisContext(fs.readFileSync(path.join(buildDir, 'hopline.js'), 'utf8'), { filename: 'hopline.js' });
