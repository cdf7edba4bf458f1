// Validates glTF files with the Khronos validator: prints one line per file with its error and warning counts
// and the first errors; exits 1 when any file has an error.
//     node validate.js VALIDATOR_DIR FILE...
const fs = require('fs');
const path = require('path');
const validator = require(path.resolve(process.argv[2], 'gltf-validator'));

(async () => {
  let failed = false;
  for (const file of process.argv.slice(3)) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {maxIssues: 0});
    const errors = report.issues.messages.filter((m) => m.severity === 0);
    console.log(`${path.basename(file)}: ${report.issues.numErrors} errors, ${report.issues.numWarnings} warnings`);
    for (const e of errors.slice(0, 5)) console.log(`  ${e.code} ${e.pointer || ''}: ${e.message}`);
    if (report.issues.numErrors > 0) failed = true;
  }
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.log(`validator failed: ${e}`);
  process.exit(2);
});
