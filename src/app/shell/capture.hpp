// Screenshots: the framebuffer as the frame drew it, handed to the request's
// one-shot callback.
#pragma once

#include <memory>

#include "app/app.hpp"

namespace app::shell {

// The current framebuffer's back buffer (width × height pixels), rows from the
// top, RGBA, opaque. Call after rendering and before swapping buffers.
std::shared_ptr<const CapturedImage> capture_framebuffer(int width, int height);

// Takes the callback out of the request under its lock and, if it was still
// there, calls it once with the image.
void deliver_screenshot(ScreenshotRequest& request, std::shared_ptr<const CapturedImage> image);

}  // namespace app::shell
