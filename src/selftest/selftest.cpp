// The self-test run: tree, scan, checks, clean-up, summary.
#include "selftest/selftest.hpp"

#include <iostream>

#include "platform/console.hpp"
#include "platform/paths.hpp"

namespace selftest {

int run_selftest() {
  platform::attach_report_output();
  const std::filesystem::path root = test_root();
  const platform::DirLinkResult link = build_test_tree(root);

  // The scan owns no thread of ours: it runs here and joins its workers.
  scan::ScanShared shared;
  const std::string root_text = platform::text_from_native(root.native());
  const scan::ScanResult result = scan::run_scan(root_text, shared);

  Report report{&std::cout};
  run_checks(result, root_text, link, report);
  remove_test_tree(root);
  report_summary(report);
  return static_cast<int>(report.failures);
}

}  // namespace selftest
