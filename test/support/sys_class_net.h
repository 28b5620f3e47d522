// A sys/class/net/ tree in a temporary directory, for tests whose
// interfaces come, go or change their counters while the code under test
// runs (from a fake sleep, say). Removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test {

class SysClassNet {
 public:
  SysClassNet() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sys-class-net-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directories(net());
  }
  ~SysClassNet() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SysClassNet(const SysClassNet&) = delete;
  SysClassNet& operator=(const SysClassNet&) = delete;

  // The root to give a FakeOs.
  std::string root() const { return root_.string() + "/"; }

  // Creates the interface `name`, or rewrites its counter files.
  void set(std::string_view name, std::uint64_t received, std::uint64_t transmitted) const {
    std::filesystem::path statistics = net() / name / "statistics";
    std::filesystem::create_directories(statistics);
    std::ofstream(statistics / "rx_bytes") << received << '\n';
    std::ofstream(statistics / "tx_bytes") << transmitted << '\n';
  }
  void remove(std::string_view name) const { std::filesystem::remove_all(net() / name); }
  // Takes sys/class/net/ away altogether: the listing then fails.
  void remove_listing() const { std::filesystem::remove_all(net()); }

 private:
  std::filesystem::path net() const { return root_ / "sys/class/net"; }

  std::filesystem::path root_;
};

}  // namespace test
