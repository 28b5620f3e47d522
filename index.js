'use strict';

// The compiled add-on, built by `npm install` through cmake-js.
module.exports = require('./build/Release/system_info_node.node');
