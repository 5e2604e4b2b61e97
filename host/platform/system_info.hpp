// Names of the operating system and processor architecture, as the start-up log line shows them.
#pragma once

namespace lumivar::platform {

const char* osName();
const char* archName();

}  // namespace lumivar::platform
