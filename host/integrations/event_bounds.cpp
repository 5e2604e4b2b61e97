#include "integrations/event_bounds.hpp"

#include <algorithm>

namespace lumivar {

namespace {

// What one byte of text costs once written in a JSON string.
size_t escapedCost(unsigned char c) {
  if (c == '"' || c == '\\') return 2;
  if (c < 0x20) return 6;  // \u00XX (\n and friends are shorter; the bound only needs an upper one)
  return 1;
}

size_t escapedSize(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += escapedCost(c);
  return n;
}

size_t jsonSize(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
}

// Texts inside `value` cut to `limit` each, at any depth.
void cutTexts(nlohmann::json& value, size_t limit) {
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    if (escapedSize(s) > limit) value = cutEventText(s, limit);
  } else if (value.is_structured()) {
    for (auto& item : value) cutTexts(item, limit);
  }
}

}  // namespace

std::string cutEventText(std::string_view text, size_t limit) {
  if (escapedSize(text) <= limit) return std::string(text);
  std::string mark = " … [cut from " + std::to_string(text.size()) + " bytes]";
  size_t budget = limit > mark.size() ? limit - mark.size() : 0;
  size_t used = 0;
  size_t end = 0;
  while (end < text.size()) {
    // A whole UTF-8 character (or one stray byte) at a time, so no character is split.
    size_t len = 1;
    auto lead = static_cast<unsigned char>(text[end]);
    if (lead >= 0xF0) {
      len = 4;
    } else if (lead >= 0xE0) {
      len = 3;
    } else if (lead >= 0xC0) {
      len = 2;
    }
    len = std::min(len, text.size() - end);
    size_t cost = escapedSize(text.substr(end, len));
    if (used + cost > budget) break;
    used += cost;
    end += len;
  }
  return std::string(text.substr(0, end)) + mark;
}

void boundEventPayload(nlohmann::json& data, std::string& raw) {
  raw = cutEventText(raw, kEventRawLimit);
  if (!data.is_object() || jsonSize(data) <= kEventDataLimit) return;
  cutTexts(data, kEventRawLimit);
  if (jsonSize(data) <= kEventDataLimit) return;
  // Still too large (many members, or deep ones): keep members in their order while they fit.
  constexpr size_t kMarkRoom = 32;
  nlohmann::json kept = nlohmann::json::object();
  size_t size = 2 + kMarkRoom;
  for (auto& [key, value] : data.items()) {
    size_t cost = escapedSize(key) + 4 + jsonSize(value);
    if (size + cost > kEventDataLimit) continue;
    size += cost;
    kept[key] = std::move(value);
  }
  kept["truncated"] = true;
  data = std::move(kept);
}

}  // namespace lumivar
