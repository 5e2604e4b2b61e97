// N1MM+-style XML datagrams (contactinfo, RadioInfo, lookupinfo, …): the root element's name becomes
// the event type, and the text of a fixed set of elements the data. A datagram cut off mid-element
// still gives what was read before the fault.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "integrations/decoded_payload.hpp"

namespace lumivar {

struct n1mmRecord {
  std::string root;                           // as written, empty when there is none
  std::map<std::string, std::string> fields;  // recorded element (lower case) → trimmed text
};

/** The record of an XML payload. No DOCTYPE or entity beyond XML's own five is processed. */
n1mmRecord decodeN1MM(std::string_view payload);

/** Event type (the root as written, else "xml") and data: `root` when there is one, and the fields. */
decodedPayload n1mmToPayload(const n1mmRecord& r);

/** decodeN1MM and n1mmToPayload in one. */
decodedPayload parseN1MM(std::string_view payload);

}  // namespace lumivar
