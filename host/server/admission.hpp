// Who may use a route. A request from this computer passes when it is addressed to this listener by one
// of its loopback names and does not come from another web origin; any other request needs shack-network
// access and the station token.
#pragma once

#include "server/http_message.hpp"

#include <string>

namespace lumivar {

class appRuntime;

/** The text, trimmed and without square brackets, is an address in 127.0.0.0/8 or ::1. */
bool isLoopbackHost(const std::string& text);

/** The request's peer address is a loopback address. */
bool isLoopbackRemote(const HttpRequest& req);

/** The one Host header names this listener: 127.0.0.1, localhost or [::1] with the listener's port. Web
 *  pages elsewhere reach 127.0.0.1 through names of their own (DNS rebinding); those do not pass. */
bool hostNamesLoopbackListener(const HttpRequest& req);

/** The request came through a listener on an adapter address (not the loopback listener), and its one
 *  Host header names that listener: its address and port ("192.168.1.20:17835"). A page elsewhere
 *  that resolves its own name to the station's address (DNS rebinding) sends its own name instead. */
bool hostNamesShackListener(const HttpRequest& req);

/** No Origin header, or exactly one: the origin the page itself was served from ("http://" + Host). */
bool originIsOwn(const HttpRequest& req);

/** The value of a request cookie, or empty. */
std::string requestCookie(const HttpRequest& req, const std::string& name);

/** The cookie value that carries `token`: the token with '%' and every byte a cookie value may not
 *  hold (controls, space, '"', ',', ';', backslash, non-ASCII) percent-encoded, so any token round-trips. */
std::string stationCookieValue(const std::string& token);

/** Constant-time equality of two texts. */
bool secretEquals(const std::string& a, const std::string& b);

inline constexpr const char* kStationTokenCookie = "orvex_station_token";

/** Runs the admission rules; true when the handler may run, otherwise `res` holds the refusal. */
bool authMiddleware(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
