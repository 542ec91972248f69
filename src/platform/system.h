// Which system the program is built for, for the code outside this folder
// that must follow a system's conventions (its paths' bytes and separators,
// its shortcuts) without a preprocessor branch of its own: both sides of
// an `if constexpr` on it compile everywhere.
#pragma once

namespace halvesk {

#ifdef _WIN32
inline constexpr bool kWindowsSystem = true;
#else
inline constexpr bool kWindowsSystem = false;
#endif

}  // namespace halvesk
