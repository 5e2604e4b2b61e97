// The HTTP POST under FLDigi's XML-RPC. Interim: it follows the conventions of the shared outbound
// client (the product's user agent, loopback never proxied, a 15-second limit, a size cap, a deadline
// and a cancel test) and is meant to become a call of that client's send() once it is in the tree.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "common/result.hpp"

namespace lumivar {

/** How a call may end earlier than the 15-second limit. */
struct xmlRPCControl {
  std::chrono::steady_clock::time_point deadline{};  // none when left at zero
  std::function<bool()> cancelled;                   // polled while waiting; true stops the call
};

struct xmlRPCHTTPReply {
  int status = 0;
  std::string body;        // at most `maxBytes`
  bool truncated = false;  // the body went on past `maxBytes`
};

/** POSTs `body` as text/xml to `url`; an error for anything that kept a response from arriving. */
Result<xmlRPCHTTPReply> postXMLRPC(const std::string& url, const std::string& body, size_t maxBytes,
                                   const xmlRPCControl& control);

}  // namespace lumivar
