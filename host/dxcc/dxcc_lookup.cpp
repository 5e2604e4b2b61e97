#include "dxcc/dxcc_lookup.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace lumivar {
namespace {

constexpr size_t kMaxCall = 32;

// Suffixes that say how the station operates, not where: they never move it to another entity.
constexpr std::array<std::string_view, 7> kOperatingSuffixes{"P", "M", "QRP", "QRPP", "A", "B", "LH"};
// Maritime and aeronautical mobile stations count for no entity.
constexpr std::array<std::string_view, 2> kNoEntitySuffixes{"MM", "AM"};

template <size_t N>
bool oneOf(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<DxccMatch> found(const CountryFile& file, const DxccPlace& place, std::string call, std::string matched,
                               bool exact) {
  if (place.entity >= file.entities.size()) return std::nullopt;
  return DxccMatch{&file.entities[place.entity], place, std::move(call), std::move(matched), exact};
}

std::optional<DxccMatch> byExactCall(const CountryFile& file, const std::string& text, const std::string& call) {
  auto it = file.exactCalls.find(text);
  if (it == file.exactCalls.end()) return std::nullopt;
  return found(file, it->second, call, text, true);
}

std::optional<DxccMatch> byPrefix(const CountryFile& file, std::string_view text, const std::string& call) {
  std::string candidate;
  for (size_t n = std::min(text.size(), file.longestPrefix); n > 0; --n) {
    candidate.assign(text.substr(0, n));
    auto it = file.prefixes.find(candidate);
    if (it != file.prefixes.end()) return found(file, it->second, call, candidate, false);
  }
  return std::nullopt;
}

// A numeral-only suffix moves the station to that call area: K1ABC/4 works as K4ABC, UA3ABC/9 as
// UA9ABC (Asiatic Russia). The call area is the last digit of the call's prefix.
std::string withCallArea(std::string_view base, std::string_view area) {
  std::string moved(base);
  size_t digit = moved.find_last_of("0123456789");
  if (digit != std::string::npos && area.size() == 1) moved[digit] = area[0];
  return moved;
}

}  // namespace

std::optional<DxccMatch> lookupDxcc(const CountryFile& file, std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty() || text.size() > kMaxCall) return std::nullopt;
  std::string call;
  call.reserve(text.size());
  for (char c : text) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/')) return std::nullopt;
    call.push_back(u);
  }
  // The file lists some calls with their portable suffix (=3D2AG/P): the call as heard comes first.
  if (auto m = byExactCall(file, call, call)) return m;

  std::vector<std::string_view> parts;
  std::string_view rest = call;
  while (true) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string_view area;
  while (parts.size() > 1) {
    std::string_view last = parts.back();
    if (oneOf(kNoEntitySuffixes, last)) return std::nullopt;
    if (oneOf(kOperatingSuffixes, last)) {
      parts.pop_back();
    } else if (allDigits(last)) {
      if (area.empty()) area = last;
      parts.pop_back();
    } else {
      break;
    }
  }
  if (parts.empty()) return std::nullopt;

  if (parts.size() == 1) {
    std::string base(parts.front());
    if (area.empty() || area.size() != 1) {
      if (base != call) {
        if (auto m = byExactCall(file, base, call)) return m;
      }
      return byPrefix(file, base, call);
    }
    return byPrefix(file, withCallArea(base, area), call);
  }
  // A call with a location prefix or suffix (VP2E/K1ABC, K1ABC/VE3, DL/K1ABC): the shorter part is where
  // the station is; at equal length the one written first.
  auto where = std::min_element(parts.begin(), parts.end(), [](auto a, auto b) { return a.size() < b.size(); });
  return byPrefix(file, *where, call);
}

}  // namespace lumivar
