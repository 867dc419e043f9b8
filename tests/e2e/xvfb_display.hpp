// A private X server for one test: Xvfb on the first free display, started
// with an argument vector and stopped again when the fixture ends. With a
// framebuffer folder, Xvfb keeps its screen there as an XWD file, which a
// test reads to see what the screen shows at any moment; with an authority
// file, it lets in only clients that know a cookie of that file.
#pragma once

#include <string>

namespace e2e {

struct XvfbOptions {
  std::string screen = "1280x1024x24";  // "WxHxDEPTH"
  std::string framebuffer_folder;       // empty: none
  std::string authority_file;           // empty: any client of this machine
};

class XvfbDisplay {
 public:
  // Starts Xvfb and waits until it accepts clients. The server keeps its
  // root window's properties (such as the resources a test sets) when its
  // clients come and go.
  explicit XvfbDisplay(const XvfbOptions& options = {});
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
