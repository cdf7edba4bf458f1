// ctest's entry to the browser tests: exits 77 (reported as skipped) with the reason when the web build,
// Chromium or puppeteer-core is missing, else runs them with node's test runner.
import {spawnSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import path from 'node:path';

const here = import.meta.dirname;
if (!existsSync(path.join(here, 'node_modules', 'puppeteer-core'))) {
  console.log('skipped: puppeteer-core is not installed (scripts/browser-deps.sh installs it)');
  process.exit(77);
}
const {missing} = await import('./harness.mjs');
const reason = missing();
if (reason) {
  console.log(`skipped: ${reason} (cmake --preset web && cmake --build --preset web builds the page)`);
  process.exit(77);
}
const files = process.argv.slice(2).length ? process.argv.slice(2) : ['browser.test.mjs'];
const result = spawnSync(process.execPath, ['--test', '--test-reporter=spec', '--test-concurrency=1', ...files],
                         {cwd: here, stdio: 'inherit'});
process.exit(result.status ?? 1);
