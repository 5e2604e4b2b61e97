// Callsign lookups in QRZ XML and HamQTH: each form of a portable call in turn, one session renewal
// when a provider says the session is gone, and, in automatic mode, the two providers in the
// operator's order. Every lookup asks the provider; the page keeps the short-lived cache.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "common/result.hpp"
#include "services/outbound_http.hpp"

namespace lumivar {

class appRuntime;

inline constexpr const char* kCallsignNotFound = "Callsign not found";

/** One lookup in QRZ XML (at most two attempts: the second after a rejected session). */
Result<nlohmann::ordered_json> lookupQRZ(appRuntime& rt, const std::string& callsign, const FetchControl& control = {});

/** One lookup in HamQTH (at most two attempts, as for QRZ). */
Result<nlohmann::ordered_json> lookupHamQTH(appRuntime& rt, const std::string& callsign,
                                            const FetchControl& control = {});

/**
 * Every lookup form of `call` in one provider ("qrz" or "hamqth"), in order, until one is found. The
 * result gains `requested_callsign`, `lookup_callsign` and `portable_fallback_used`. When every form
 * fails, the error lists each form, ": " and its error, joined by "; ".
 */
Result<nlohmann::ordered_json> lookupCallbookProvider(appRuntime& rt, const std::string& provider,
                                                      const std::string& call, const FetchControl& control = {});

/** What /api/callbook answers: the lookup reply (status 200) or a status and its plain-text message. */
struct CallbookAnswer {
  int status = 200;
  nlohmann::ordered_json body;
  std::string error;
};

/**
 * /api/callbook without HTTP. `call` as received; `service` "auto" (or empty), "qrz" or "hamqth";
 * `fresh` marks a request the operator made (it passes the automatic-lookup switch).
 */
CallbookAnswer lookupCallbook(appRuntime& rt, const std::string& call, const std::string& service, bool fresh,
                              const FetchControl& control = {});

}  // namespace lumivar
