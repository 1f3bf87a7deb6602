#pragma once

// The file stamp lives in the bottom layer, where the writers below the viewer reach it too.
#include "base/file_stamp.h"

namespace orvane::viewer {

using app::file_stamp;
using app::FileStamp;

}  // namespace orvane::viewer
