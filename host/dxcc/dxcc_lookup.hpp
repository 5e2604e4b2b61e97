// From a call sign, as heard on the air or typed, to its DXCC entity: exact calls first, then the
// longest prefix, with the usual portable forms (VP2E/K1ABC, K1ABC/VE3, K1ABC/P, UA3ABC/9).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dxcc/cty_file.hpp"

namespace lumivar {

struct DxccMatch {
  const DxccEntity* entity = nullptr;
  DxccPlace place;
  std::string call;     // the call as looked up: trimmed, upper case
  std::string matched;  // the prefix or exact call of the file that decided it
  bool exact = false;   // an exact-call entry decided it
};

/**
 * The entity of a call, or nothing: for text that is not a call sign (letters, digits and "/" only, at
 * most 32 characters), for maritime and aeronautical mobile (/MM, /AM: no entity), and for calls no
 * prefix of the file covers.
 */
std::optional<DxccMatch> lookupDxcc(const CountryFile& file, std::string_view call);

}  // namespace lumivar
