#pragma once

// The whole theme: palette, style sheet, icons and logo.
#include "theme/icons.h"
#include "theme/logo.h"
#include "theme/palette.h"
#include "theme/style_sheet.h"
