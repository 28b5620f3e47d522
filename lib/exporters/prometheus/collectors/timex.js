'use strict';

// node_timex_*: the kernel clock's adjustment state, adjtimex(2).

const FAMILIES = [
  ['node_timex_estimated_error_seconds', 'gauge', 'The estimated error of the clock, in seconds.', 'estimatedErrorSeconds'],
  ['node_timex_frequency_adjustment_ratio', 'gauge', 'The clock\'s frequency adjustment, as a ratio.', 'frequencyAdjustmentRatio'],
  ['node_timex_loop_time_constant', 'gauge', 'The phase-locked loop\'s time constant.', 'loopTimeConstant'],
  ['node_timex_maxerror_seconds', 'gauge', 'The largest error of the clock, in seconds.', 'maxErrorSeconds'],
  ['node_timex_offset_seconds', 'gauge', 'The time offset between the clock and its reference, in seconds.', 'offsetSeconds'],
  ['node_timex_pps_calibration_total', 'counter', 'Pulse-per-second calibration intervals.', 'ppsCalibrationCount'],
  ['node_timex_pps_error_total', 'counter', 'Pulse-per-second calibration errors.', 'ppsErrorCount'],
  ['node_timex_pps_frequency_hertz', 'gauge', 'The pulse-per-second frequency, in hertz.', 'ppsFrequencyHertz'],
  ['node_timex_pps_jitter_seconds', 'gauge', 'The pulse-per-second jitter, in seconds.', 'ppsJitterSeconds'],
  ['node_timex_pps_jitter_total', 'counter', 'Pulse-per-second samples beyond the jitter limit.', 'ppsJitterCount'],
  ['node_timex_pps_shift_seconds', 'gauge', 'The pulse-per-second interval duration, in seconds.', 'ppsShiftSeconds'],
  ['node_timex_pps_stability_exceeded_total', 'counter', 'Pulse-per-second samples beyond the stability limit.', 'ppsStabilityExceededCount'],
  ['node_timex_pps_stability_hertz', 'gauge', 'The pulse-per-second stability: the average of recent frequency changes, in hertz.', 'ppsStabilityHertz'],
  ['node_timex_status', 'gauge', 'The clock\'s status bits (STA_*), as a number.', 'status'],
  ['node_timex_sync_status', 'gauge', 'Whether the clock is synchronised to a reliable reference (1) or not (0).', 'synchronised'],
  ['node_timex_tai_offset_seconds', 'gauge', 'International Atomic Time less UTC, in seconds.', 'taiOffsetSeconds'],
  ['node_timex_tick_seconds', 'gauge', 'The time between clock ticks, in seconds.', 'tickSeconds'],
];

module.exports = {
  name: 'timex',
  group: 'timex',
  families: FAMILIES.map(([name, type, help]) => [name, type, help]),
  write(out, timex) {
    if (timex === null) return;
    for (const [name, type, help, field] of FAMILIES) {
      out.family(name, type, help);
      out.sample(timex[field], out.NO_LABELS);
    }
  },
};
