'use strict';

// node_entropy_*: the kernel's random pool.

module.exports = {
  name: 'entropy',
  group: 'entropy',
  families: [
    ['node_entropy_available_bits', 'gauge', 'Bits of entropy in the random pool.'],
    ['node_entropy_pool_size_bits', 'gauge', 'Size of the random pool, in bits.'],
  ],
  write(out, entropy) {
    out.family('node_entropy_available_bits', 'gauge', 'Bits of entropy in the random pool.');
    out.sample(entropy.availableBits, out.NO_LABELS);
    out.family('node_entropy_pool_size_bits', 'gauge', 'Size of the random pool, in bits.');
    out.sample(entropy.poolSizeBits, out.NO_LABELS);
  },
};
