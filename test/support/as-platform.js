'use strict';

// Preloaded with --require: this Node.js, and its worker threads, say they
// run on the platform AS_PLATFORM names (process.platform and os.platform()).
Object.defineProperty(process, 'platform', { value: process.env.AS_PLATFORM, enumerable: true });
