/*
 * Build-time strings for the program's version, site and update addresses, plus its fixed
 * application identifier.
 */
#pragma once

namespace orvane {

inline constexpr const char* VERSION = ORVANE_VERSION;
inline constexpr const char* SITE_URL = ORVANE_SITE_URL;
inline constexpr const char* UPDATE_URL = ORVANE_UPDATE_URL;
inline constexpr const char* APP_ID = "OrvanePhotos";

}  // namespace orvane
