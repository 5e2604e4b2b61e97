// Protected form of stored passwords and the station token: "dpapi:" + standard Base64 of the bytes the
// platform's data protection returns. Only the current user on this computer can reverse it.
#pragma once

#include <string>

#include "common/result.hpp"

namespace lumivar {

/** The protected form of `plain`; the empty text stays empty. */
Result<std::string> protectSecret(const std::string& plain);

/** The plain text of a protected form; the empty text stays empty. Errors: "unsupported protected-secret
 *  format" (no "dpapi:" prefix), "invalid protected secret" (bad or empty Base64), or the platform's. */
Result<std::string> unprotectSecret(const std::string& stored);

/** Standard Base64 (RFC 4648 alphabet, with padding). */
std::string base64Encode(const std::string& bytes);

/** Strict standard Base64; line breaks are skipped as the usual decoders do. */
Result<std::string> base64Decode(const std::string& text);

}  // namespace lumivar
