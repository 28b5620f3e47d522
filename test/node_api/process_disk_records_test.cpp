/*
 * Converts hand-built process trees and disk records into objects on the fake host. The process
 * tests follow subList through several levels, checking which optional properties appear at each
 * one and that an error at the bottom reaches the caller. The disk test covers a flat record that
 * holds a list of smaller ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert.h"
#include "fake_napi.h"
#include "types.h"

namespace {

namespace core = system_info_core;
namespace types = system_info_node::types;
using system_info_node::to_js;

// Each process gets a name made from its identifier, such as p3 for 3, so a node found in the
// converted tree can be told apart. The optional memoryUsage and subList stay empty until a test
// sets them.
core::process::ProcessInfo process(std::uint32_t pid) {
  core::process::ProcessInfo p;
  p.pid = pid;
  p.name = "p";
  p.name += std::to_string(pid);
  p.startTime = (std::uint64_t{1} << 32) + 1'700'000'000;  // narrowed to its low 32 bits
  p.runTime = 5;
  p.usedMemory = 117.73756885528564;
  return p;
}

class Records : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(Records, ProcessTreeWithOptionalPropertiesLeftOff) {
  core::process::ProcessInfo leaf = process(3);
  core::process::ProcessInfo middle = process(2);
  middle.memoryUsage = 0.61f;
  // The vector copies its elements, so each process has to be complete before it goes into its
  // parent's list. The finished tree is 1 over 2 and 4, with 3 under 2.
  middle.subList = std::vector{leaf};
  core::process::ProcessInfo top = process(1);
  top.subList = std::vector{middle, process(4)};

  auto value = to_js(fake::env(), types::from<types::ProcessInfo>(top));
  ASSERT_TRUE(value);
  napi_value object = *value;
  EXPECT_EQ(object->keys(),
            (std::vector<std::string>{"pid", "name", "subList", "startTime", "runTime", "usedMemory"}));
  EXPECT_EQ(object->get("startTime")->number, 1'700'000'000);
  napi_value subs = object->get("subList");
  ASSERT_EQ(subs->kind, fake::Kind::Array);
  ASSERT_EQ(subs->elements.size(), 2u);
  napi_value second = subs->elements[0];
  EXPECT_EQ(second->keys(), (std::vector<std::string>{"pid", "name", "subList", "startTime",
                                                      "runTime", "memoryUsage", "usedMemory"}));
  // This is 0.61f widened to a double, which is why it differs from 0.61.
  EXPECT_EQ(second->get("memoryUsage")->number, 0.6100000143051147);
  EXPECT_EQ(second->get("subList")->elements[0]->get("name")->text, "p3");
  EXPECT_EQ(second->get("subList")->elements[0]->get("usedMemory")->number, 117.73756885528564);
  // Process 4 has neither optional field set, so both names are absent here.
  EXPECT_EQ(subs->elements[1]->keys(),
            (std::vector<std::string>{"pid", "name", "startTime", "runTime", "usedMemory"}));
}

TEST_F(Records, AFailureDeepInTheTreeFailsTheWhole) {
  core::process::ProcessInfo middle = process(2);
  middle.subList = std::vector{process(3)};
  core::process::ProcessInfo top = process(1);
  top.subList = std::vector{middle};
  // Objects: top, middle, leaf; the leaf's is the third.
  fake::fail("napi_create_object", 3, napi_generic_failure);
  auto value = to_js(fake::env(), types::from<types::ProcessInfo>(top));
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().reason, "Failed to create napi Object");
  // The leaf fails before it can be placed in the middle's list, and the middle never gets into
  // the top's, so no element is set at either level.
  EXPECT_EQ(fake::count("napi_set_element"), 0);
}

TEST_F(Records, DiskInfoWithItsDisks) {
  core::disk::DiskInfo d;
  // Only the low 32 bits reach JavaScript: 4294967296 + 466 comes out as 466.
  d.totalSpace = (std::uint64_t{1} << 32) + 466;
  d.totalUsedSpace = 366;
  d.totalFreeSpace = 100;
  d.totalUsage = 78.54077253218884;
  d.readSpeed = 3073.0f;
  d.writeSpeed = 0.0f;
  // Filled by position: name, mount, total, used and free space, then usage. The three sizes
  // differ, so a swap would show.
  d.disks.push_back({"/dev/sda1", "/", 465, 365, 100, 78.0f});
  auto value = to_js(fake::env(), types::from<types::DiskInfo>(d));
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)->keys(), (std::vector<std::string>{"totalSpace", "totalUsedSpace",
                                                        "totalFreeSpace", "totalUsage", "readSpeed",
                                                        "writeSpeed", "disks"}));
  EXPECT_EQ((*value)->get("totalSpace")->number, 466);
  EXPECT_EQ((*value)->get("totalUsage")->number, 78.54077253218884);
  EXPECT_EQ((*value)->get("readSpeed")->number, 3073);
  // at() throws if the list came out empty, where plain indexing would be undefined.
  napi_value disk = (*value)->get("disks")->elements.at(0);
  EXPECT_EQ(disk->keys(), (std::vector<std::string>{"name", "mount", "totalSpace", "usedSpace",
                                                    "freeSpace", "usage"}));
  EXPECT_EQ(disk->get("mount")->text, "/");
  EXPECT_EQ(disk->get("usage")->number, 78);
}

}  // namespace
