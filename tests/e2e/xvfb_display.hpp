// A private X server for one test: Xvfb on the first free display, started
// with an argument vector and stopped again when the fixture ends.
#pragma once

#include <string>

namespace e2e {

class XvfbDisplay {
 public:
  // Starts Xvfb with a screen of the size ("WxHxDEPTH") and waits until it
  // accepts clients. The server keeps its root window's properties (such as
  // the resources a test sets) when its clients come and go.
  explicit XvfbDisplay(const std::string& screen = "1280x1024x24");
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ready() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // the DISPLAY value, ":N"
  const std::string& error() const { return error_; }
  int pid() const { return pid_; }

 private:
  int pid_ = 0;
  std::string name_;
  std::string error_;
};

}  // namespace e2e
