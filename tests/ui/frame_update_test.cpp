// The frame update and its actions, driven headless.
#include <gtest/gtest.h>

#include "frame_driver.hpp"
#include "temp_tree.hpp"

namespace {

app::App new_app() { return app::create_app(app::LaunchOptions{}); }

}  // namespace

TEST(FrameUpdate, NewAppHasNothingScanned) {
  testui::FrameDriver driver;
  app::App a = new_app();
  driver.frame(a);
  EXPECT_FALSE(a.scan);
  EXPECT_FALSE(a.result);
  EXPECT_EQ(a.view_root, 0u);
  EXPECT_EQ(a.layout_key.kind, app::kLayoutStale);
}
