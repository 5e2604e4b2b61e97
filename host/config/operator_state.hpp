// The portable copy of the operator's workspace. In portable operation the page's workspace snapshot
// is also kept in "operator-state.json" under the portable state folder, so it travels with the
// installation; the host stores the object without looking inside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "server/http_message.hpp"

namespace lumivar {

class appRuntime;

/** The largest snapshot a page may store: 2 MiB. */
inline constexpr size_t kOperatorStateLimit = 2u << 20;
/** Nesting deeper than any workspace has is refused rather than followed down the stack. */
inline constexpr int kOperatorStateMaxDepth = 128;

/** portableStateDir + "operator-state.json", or empty when portable operation is off. */
std::string operatorStateFilePath();

/** The body as the stored form: one JSON object, members in ascending key order, two-space
 *  indentation, one line break at the end. Errors: "invalid operator-state JSON", or the encoder's
 *  message. */
Result<std::string> encodeOperatorState(std::string_view body);

/**
 * Replaces the file so that no crash leaves it half written: the bytes go to a new file of their own
 * (0600, flushed), the old file becomes path + ".bak", the new one takes its name, the folder is
 * flushed and ".bak" removed. A failure puts the old file back. Callers serialise writes.
 */
Status writePortableState(const std::string& path, std::string_view bytes);

/** The stored text: the file, or path + ".bak" when the file is missing (a crash between the two
 *  renames). Nothing when neither exists; an empty text when the file is empty. */
Result<std::optional<std::string>> readPortableState(const std::string& path);

/** /api/operator-state: GET the stored snapshot, POST a new one. */
void handleOperatorState(appRuntime& rt, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
