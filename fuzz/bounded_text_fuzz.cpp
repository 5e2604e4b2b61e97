// What the host keeps of outside text, whatever the text: an event's payload stays within its bounds
// as valid JSON, a secret echoed in any encoding is cut out, login texts judged printable hold no
// control character, and JSON nested past the limit is refused before a tree is built. The first byte
// splits the input into a secret and the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "callbook/callbook_sessions.hpp"
#include "cluster/cluster_text.hpp"
#include "common/bounded_json.hpp"
#include "integrations/datagram_dispatch.hpp"
#include "integrations/event_bounds.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::string dumped(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumivar;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  auto d = decodeDatagram("generic_udp", bytes);
  boundEventPayload(d.data, d.raw);
  check(dumped(nlohmann::json(d.raw)).size() <= kEventRawLimit + 2);
  check(dumped(d.data).size() <= kEventDataLimit);

  size_t split = size == 0 ? 0 : std::min<size_t>(data[0] % 16, size - 1);
  std::string_view secret = size == 0 ? std::string_view() : bytes.substr(1, split);
  std::string_view text = size == 0 ? std::string_view() : bytes.substr(1 + split);
  std::string cleaned = withoutSecrets(std::string(text), {secret});
  if (!secret.empty() && secret.find('*') == std::string_view::npos) check(cleaned.find(secret) == std::string::npos);

  if (isPrintableText(text)) check(text.find_first_of(std::string_view("\r\n\0\t", 4)) == std::string_view::npos);

  if (auto parsed = parseBoundedJSON(text)) {
    check(jsonWithinDepth(text));
    check(!nlohmann::json::parse(dumped(*parsed), nullptr, false).is_discarded());
  }
  return 0;
}
