// The N3FJP TCP API on the wire: "<CMD>…</CMD>" blocks in both directions, cut from a byte stream that
// arrives in arbitrary chunks, read into an event type and a flat data map, and the texts this program
// sends (the greeting with its subscription, and the write-back of a call and grid). Pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "integrations/decoded_payload.hpp"

namespace lumivar {

/** Pending text a peer may leave without "</CMD>" before the session is given up. */
inline constexpr size_t kN3FJPPendingLimit = 64u << 10;

/** What is sent once after connecting, CR LF included: the program query, the update subscription,
 *  the band-mode-frequency query and the six entry fields. */
std::string n3fjpGreeting();

/** The write-back of a call (with CALLTAB, so N3FJP processes it) and a grid, each only when not
 *  empty, XML-escaped, followed by CR LF. */
std::string n3fjpWriteBack(std::string_view call, std::string_view grid);

/** Standard XML text escaping: & < > " ' and tab, line feed, carriage return as character references. */
std::string xmlEscape(std::string_view text);

/** Cuts a TCP byte stream into command blocks, each up to and including "</CMD>" in any letter case. */
class n3fjpBlockReader {
 public:
  /** Appends a chunk and moves every complete block, as valid UTF-8, into `blocks` (in order). Fails
   *  when what is left without "</CMD>" reaches kN3FJPPendingLimit; the reader is then empty. */
  Status append(std::string_view chunk, std::vector<std::string>& blocks);
  size_t pendingSize() const { return pending_.size(); }

 private:
  std::string pending_;
  size_t scanned_ = 0;  // bytes of pending_ known to hold no "</CMD>" start
};

/** One command block: type "command", or the lower-case name of the element directly inside <CMD>;
 *  the text of every element at least two deep under its lower-case name; and when a `control` names
 *  a field, the `value` under that name too (null when there is none). Malformed XML (N3FJP leaves
 *  the inner element open) gives what was read before the fault. */
decodedPayload parseN3FJPCommand(std::string_view block);

}  // namespace lumivar
