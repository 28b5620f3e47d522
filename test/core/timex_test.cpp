// adjtimex's answer in base units: offsets in µs or, with STA_NANO, ns;
// frequencies in ppm scaled by 2^16; the clock's state.
#include "platform/timex.h"

#include <gtest/gtest.h>

#include "fake_os.h"

namespace {

// The raw numbers are the same in each case and only status and state vary, so a changed result
// comes from those two.
TEST(Timex, UnitsOfEachField) {
  struct Case {
    const char* what;
    int status;
    int state;
    double offset, jitter;
    bool synchronised;
  };
  // STA_NANO changes the unit of offset and jitter alone: 250000 is 0.25 s in microseconds but
  // 0.00025 s in nanoseconds. A pending leap second leaves the clock synchronised.
  const Case cases[] = {
      {"microseconds, synchronised", STA_PLL, TIME_OK, 0.25, 0.003, true},
      {"nanoseconds, not synchronised", STA_NANO | STA_UNSYNC, TIME_ERROR, 0.00025, 0.000003, false},
      {"a leap second to insert", STA_PLL | STA_INS, TIME_INS, 0.25, 0.003, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct timex t {};
    t.status = c.status;
    t.offset = 250000;
    t.jitter = 3000;
    t.freq = -655360;  // -10 ppm
    // This stays in microseconds even under STA_NANO, so 16 s is expected in every case.
    t.maxerror = 16000000;
    t.esterror = 1500;
    t.constant = 7;
    t.tick = 10000;
    t.ppsfreq = 65536 * 3;  // 3 ppm
    t.shift = 4;
    t.stabil = 65536 / 2;
    t.jitcnt = 11;
    t.calcnt = 12;
    t.errcnt = 13;
    t.stbcnt = 14;
    t.tai = 37;
    platform::ClockAdjustment a = platform::parse_timex(t, c.state);
    EXPECT_EQ(a.state, c.state);
    EXPECT_EQ(a.synchronised, c.synchronised);
    EXPECT_DOUBLE_EQ(a.offset_seconds, c.offset);
    EXPECT_DOUBLE_EQ(a.pps_jitter_seconds, c.jitter);
    // The ratio is 1 plus the scaled frequency: -655360 / 65536 is -10 ppm, which gives 0.99999.
    EXPECT_DOUBLE_EQ(a.frequency_ratio, 1 - 10e-6);
    EXPECT_DOUBLE_EQ(a.maxerror_seconds, 16);
    EXPECT_DOUBLE_EQ(a.esterror_seconds, 0.0015);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.constant, 7);
    EXPECT_DOUBLE_EQ(a.tick_seconds, 0.01);
    // Unlike frequency_ratio, this is the bare deviation with no 1 added: 3 ppm becomes 3e-6.
    EXPECT_DOUBLE_EQ(a.pps_frequency_hertz, 3e-6);
    EXPECT_DOUBLE_EQ(a.pps_shift_seconds, 4);
    EXPECT_DOUBLE_EQ(a.pps_stability_hertz, 0.5e-6);
    EXPECT_EQ(a.pps_jitter_count, 11);
    EXPECT_EQ(a.pps_calibration_count, 12);
    EXPECT_EQ(a.pps_error_count, 13);
    EXPECT_EQ(a.pps_stability_exceeded, 14);
    EXPECT_DOUBLE_EQ(a.tai_offset_seconds, 37);
  }
}

TEST(Timex, AsksOnlyAndReportsAFailure) {
  test::FakeOs os;
  // Starting with all bits set means the 0 expected below can only come from the call. Nonzero
  // modes would ask the kernel to change the clock.
  unsigned modes = ~0u;
  os.adjtimex_fn = [&](struct timex* t) {
    modes = t->modes;
    t->status = STA_UNSYNC;
    t->tick = 10000;
    return TIME_ERROR;
  };
  std::optional<platform::ClockAdjustment> a = platform::read_timex(os);
  ASSERT_TRUE(a);
  EXPECT_EQ(modes, 0u);  // nothing set
  EXPECT_FALSE(a->synchronised);
  EXPECT_DOUBLE_EQ(a->tick_seconds, 0.01);

  os.fail = "call adjtimex";
  // The successful read above was the first call on this os, so the failure falls on the next one.
  os.fail_nth = 2;  // the second call
  os.fail_errno = EPERM;
  // Cleared so that the EPERM checked below cannot be left over from earlier.
  errno = 0;
  EXPECT_FALSE(platform::read_timex(os));
  EXPECT_EQ(errno, EPERM);
}

// The live clock answers: a tick is a positive fraction of a second.
TEST(Timex, LiveClock) {
  std::optional<platform::ClockAdjustment> a = platform::read_timex(platform::live_os());
  ASSERT_TRUE(a);
  // The tick depends on the machine, so only its range is checked.
  EXPECT_GT(a->tick_seconds, 0);
  EXPECT_LT(a->tick_seconds, 1);
}

}  // namespace
