// Product identity: shown in the start-up log line, the error dialog, /api/version and the readiness
// headers, and used to recognise a running instance of this program.
#pragma once

namespace lumivar {

inline constexpr const char* kProductName = "ORVEX Lumivar";
inline constexpr const char* kVersionLabel = "Beta v1.3.74";
inline constexpr const char* kBaseVersion = "1.3.74";

}  // namespace lumivar
