'use strict';

// The add-on: built from source at install (build/Release) or the prebuilt
// binary of prebuilds/, as lib/loader/binary.js finds and checks it. index.mjs hands
// the same object to `import`.
module.exports = require('./lib/loader/binary.js').load('system_info_node');
