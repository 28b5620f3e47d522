'use strict';

// node_edac_*: the memory error counts of each EDAC memory controller and
// of each of its chip-select rows; the errors a driver could not place in a
// row are the row "unknown".

const FAMILIES = [
  ['node_edac_correctable_errors_total', 'counter', 'Corrected memory errors of the memory controller.'],
  ['node_edac_uncorrectable_errors_total', 'counter', 'Uncorrected memory errors of the memory controller.'],
  ['node_edac_csrow_correctable_errors_total', 'counter', 'Corrected memory errors of the chip-select row.'],
  ['node_edac_csrow_uncorrectable_errors_total', 'counter', 'Uncorrected memory errors of the chip-select row.'],
];

module.exports = {
  name: 'edac',
  group: 'edac',
  families: FAMILIES,
  write(out, controllers) {
    const [correctable, uncorrectable, rowCorrectable, rowUncorrectable] = FAMILIES;
    out.family(...correctable);
    for (const c of controllers) out.sample(c.correctableErrors, out.labels(['controller', c.controller]));
    out.family(...uncorrectable);
    for (const c of controllers) out.sample(c.uncorrectableErrors, out.labels(['controller', c.controller]));
    for (const [family, figure, unplaced] of [
      [rowCorrectable, (r) => r.correctableErrors, (c) => c.unplacedCorrectableErrors],
      [rowUncorrectable, (r) => r.uncorrectableErrors, (c) => c.unplacedUncorrectableErrors],
    ]) {
      out.family(...family);
      for (const c of controllers) {
        out.sample(unplaced(c), out.labels(['controller', c.controller, 'csrow', 'unknown']));
        for (const r of c.csrows) out.sample(figure(r), out.labels(['controller', c.controller, 'csrow', r.csrow]));
      }
    }
  },
};
