/*
 * Compile-time Windows flag, usable in if constexpr branches.
 */
#pragma once

namespace orvane {

#ifdef _WIN32
inline constexpr bool IS_WIN = true;
#else
inline constexpr bool IS_WIN = false;
#endif

}  // namespace orvane
