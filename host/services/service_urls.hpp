// Where the outside services live. Each has its public address as default and an override from an
// environment variable, read once, so tests (and an operator behind a mirror) can point it elsewhere.
// Only the scheme, host and port come from the variable; the paths each service uses are fixed.
#pragma once

#include <string>

namespace lumivar {

/** One outside service: the environment variable that overrides it and its public default. */
struct ServiceBase {
  const char* envName;
  const char* defaultBase;
};

inline constexpr ServiceBase kNCSIService{"LUMIVAR_NCSI_URL", "http://www.msftconnecttest.com"};
inline constexpr ServiceBase kIANAService{"LUMIVAR_IANA_URL", "https://www.iana.org"};
inline constexpr ServiceBase kNOAAService{"LUMIVAR_NOAA_URL", "https://services.swpc.noaa.gov"};
inline constexpr ServiceBase kNominatimService{"LUMIVAR_NOMINATIM_URL", "https://nominatim.openstreetmap.org"};
inline constexpr ServiceBase kQRZService{"LUMIVAR_QRZ_URL", "https://xmldata.qrz.com"};
inline constexpr ServiceBase kHamQTHService{"LUMIVAR_HAMQTH_URL", "https://www.hamqth.com"};

/**
 * The base address of a service ("scheme://host[:port]", no trailing slash): the variable's value when
 * it is set and not blank, else the default. Each variable is read the first time it is asked for and
 * kept for the life of the process. An override that carries a path, query or fragment is cut back to
 * its scheme, host and port (and the cut is logged), so a service's fixed paths always apply.
 */
std::string serviceBaseURL(const ServiceBase& service);

/** serviceBaseURL(service) + path, for a path that begins with "/". */
std::string serviceURL(const ServiceBase& service, const std::string& path);

/** LUMIVAR_CA_FILE: a PEM bundle of extra certificate authorities trusted beside the system's (test
 *  certificates); empty when unset. Read once. */
const std::string& extraCAFile();

/** The base a raw override text stands for (exposed for tests): trimmed, cut back to scheme, host and
 *  optional port. Empty when the text is blank. */
std::string normalizeServiceBase(const std::string& text);

}  // namespace lumivar
