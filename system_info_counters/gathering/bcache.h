// The bcache group: each bcache cache set, its backing devices and its
// cache devices.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// An aggregate that read_bcache fills by position: a member added in the middle or moved shifts
// the figures after it, so the initializer there has to change with it.
struct BcacheBackingCounters {
  std::string device;  // "bdev0"
  // Empty means the source gave no figure, which is different from a reported 0.
  std::optional<double> dirtyDataBytes, dirtyTargetBytes;
  // The last of these is the `change` figure of the source, passed on without conversion like the
  // others.
  std::optional<double> writebackRateBytesPerSecond, writebackRateProportionalTerm, writebackRateIntegralTerm,
      writebackChange;
  std::optional<double> bypassedBytes, cacheHits, cacheMisses, cacheBypassHits, cacheBypassMisses,
      cacheMissCollisions, cacheReadaheads;

  using CountersRecord = void;
  // Pairs each output name with its member through a member pointer. A new member needs an entry
  // here as well, or code that walks this tuple will not see it. The tuple's order is independent
  // of the positional order above.
  static constexpr auto fields() {
    using B = BcacheBackingCounters;
    return std::tuple{
        field("device", &B::device),
        field("dirtyDataBytes", &B::dirtyDataBytes),
        field("dirtyTargetBytes", &B::dirtyTargetBytes),
        field("writebackRateBytesPerSecond", &B::writebackRateBytesPerSecond),
        field("writebackRateProportionalTerm", &B::writebackRateProportionalTerm),
        field("writebackRateIntegralTerm", &B::writebackRateIntegralTerm),
        field("writebackChange", &B::writebackChange),
        field("bypassedBytes", &B::bypassedBytes),
        field("cacheHits", &B::cacheHits),
        field("cacheMisses", &B::cacheMisses),
        field("cacheBypassHits", &B::cacheBypassHits),
        field("cacheBypassMisses", &B::cacheBypassMisses),
        field("cacheMissCollisions", &B::cacheMissCollisions),
        field("cacheReadaheads", &B::cacheReadaheads),
    };
  }
};

// Also filled by position in read_bcache, after the device name.
struct BcacheCacheCounters {
  std::string device;  // "cache0"
  // Same type throughout, so the compiler cannot catch a mistaken order.
  std::optional<double> ioErrors, metadataWrittenBytes, writtenBytes;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = BcacheCacheCounters;
    return std::tuple{
        field("device", &C::device),
        field("ioErrors", &C::ioErrors),
        field("metadataWrittenBytes", &C::metadataWrittenBytes),
        field("writtenBytes", &C::writtenBytes),
    };
  }
};

// Unlike the two device records, this one is assigned member by member, so its members can be
// reordered without touching the reader.
struct BcacheCounters {
  std::string uuid;
  // Units differ within this list: the key size stays in sectors as read, while the btree read
  // average has been converted from microseconds to seconds.
  std::optional<double> averageKeySizeSectors, btreeCacheSizeBytes, cacheAvailablePercent, congested,
      rootUsagePercent, treeDepth, activeJournalEntries, btreeNodes, btreeReadAverageSeconds, cacheReadRaces;
  // Nested records, empty when the set has no device of that kind.
  std::vector<BcacheBackingCounters> backingDevices;
  std::vector<BcacheCacheCounters> cacheDevices;

  using CountersRecord = void;
  // The two device lists are entries like the plain figures, each holding records that have a
  // fields() of their own.
  static constexpr auto fields() {
    using S = BcacheCounters;
    return std::tuple{
        field("uuid", &S::uuid),
        field("averageKeySizeSectors", &S::averageKeySizeSectors),
        field("btreeCacheSizeBytes", &S::btreeCacheSizeBytes),
        field("cacheAvailablePercent", &S::cacheAvailablePercent),
        field("congested", &S::congested),
        field("rootUsagePercent", &S::rootUsagePercent),
        field("treeDepth", &S::treeDepth),
        field("activeJournalEntries", &S::activeJournalEntries),
        field("btreeNodes", &S::btreeNodes),
        field("btreeReadAverageSeconds", &S::btreeReadAverageSeconds),
        field("cacheReadRaces", &S::cacheReadRaces),
        field("backingDevices", &S::backingDevices),
        field("cacheDevices", &S::cacheDevices),
    };
  }
};

// Returns one record for each cache set found; a failed read is noted in `r.failures` under
// "sys/fs/bcache" and not reported through the return value.
std::vector<BcacheCounters> read_bcache(Reading& r);

}  // namespace system_info_counters
