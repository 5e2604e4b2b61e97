// Reading JSON from outside without letting its shape cost more than its size: nesting is checked by a
// pass that builds nothing, before any tree is made (a few kilobytes of "[[[[…" would otherwise become
// hundreds of megabytes of nodes, and deep recursion on the way out).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "common/result.hpp"

namespace lumivar {

/** The deepest nesting of arrays and objects any body or file the host reads may have. */
inline constexpr int kMaxJSONNesting = 64;

/** True when `text` is one well-formed JSON value nested no deeper than `maxDepth`. */
bool jsonWithinDepth(std::string_view text, int maxDepth = kMaxJSONNesting);

/** Parses `text` when it is well-formed and nested no deeper than `maxDepth`; otherwise the error
 *  "nested too deeply" or "not valid JSON". */
Result<nlohmann::json> parseBoundedJSON(std::string_view text, int maxDepth = kMaxJSONNesting);

}  // namespace lumivar
