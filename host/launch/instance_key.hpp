// Telling this user's running instance from another user's. On a computer shared by several users
// each may run the program, and any of them may hold the configured port. A per-user secret, kept in
// a file only its user can read, lets a starting process ask the listener on the port to prove that
// it runs for the same user (an HMAC of a fresh challenge) before handing over to it; the secret
// itself never crosses the connection.
#pragma once

#include <string>

#include "common/result.hpp"

namespace lumivar {

inline constexpr const char* kInstanceChallengeHeader = "X-ORVEX-Instance-Challenge";
inline constexpr const char* kInstanceProofHeader = "X-ORVEX-Instance-Proof";

/** The per-user secret kept in `dir` (the per-user data folder): read when present, otherwise made
 *  (32 random bytes as hexadecimal) and stored with permission bits 0600 in a 0700 folder. */
Result<std::string> loadInstanceKey(const std::string& dir);

/** A fresh random challenge (hexadecimal). */
std::string newInstanceChallenge();

/** The proof for `challenge` by the instance listening at `address` ("127.0.0.1:17835") under `key`:
 *  HMAC-SHA-256 as hexadecimal; empty when key or challenge is empty or the challenge is longer than
 *  128 characters. The address is part of it, so that a listener on the port cannot pass on the
 *  challenge to the user's real instance elsewhere and show its answer as its own. */
std::string instanceProof(const std::string& key, const std::string& challenge, const std::string& address);

/** Constant-time comparison of a received proof with the expected one. */
bool instanceProofMatches(const std::string& expected, const std::string& received);

}  // namespace lumivar
