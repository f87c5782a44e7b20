// Runs the Khronos glTF validator (npm gltf-validator) on one .glb file and
// prints its verdict as one line, "errors N warnings N infos N hints N",
// followed by every message, one a line. Exit status 0 once it has a report.
//
//   node validate_gltf.js <folder holding node_modules> <file.glb>
const path = require('path');
const fs = require('fs');
const validator = require(path.join(process.argv[2], 'node_modules', 'gltf-validator'));

const bytes = new Uint8Array(fs.readFileSync(process.argv[3]));
validator.validateBytes(bytes, {maxIssues: 0}).then((report) => {
    const i = report.issues;
    console.log(`errors ${i.numErrors} warnings ${i.numWarnings} infos ${i.numInfos} hints ${i.numHints}`);
    for (const m of i.messages)
        console.log(`${m.severity} ${m.code} ${m.pointer || ''} ${m.message}`);
}).catch((error) => {
    console.log(`validator failed: ${error}`);
    process.exit(2);
});
