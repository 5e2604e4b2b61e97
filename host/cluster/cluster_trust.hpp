// Which certificate authorities the cluster's TLS connections trust: the system store, plus the file
// named by LUMIVAR_CA_FILE when set (tests point it at a CA they made; the HTTP client reads the same
// variable).
#pragma once

#include <string>

namespace lumivar {

/** The extra CA bundle from LUMIVAR_CA_FILE, or empty. Read at each call, so a test can set it. */
std::string extraCAFile();

}  // namespace lumivar
