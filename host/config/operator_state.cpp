/*
 * Serves a single JSON object kept on disk: GET returns it and POST replaces it.
 * handleOperatorState works out the path once per request, and an empty path means portable mode
 * is off. Both handlers hold rt.operatorStateMu around their file access, because a save briefly
 * leaves the state under its ".bak" name. writePortableState and readPortableState share that
 * naming, so a change to one must be matched in the other. The two file functions take no lock
 * themselves.
 */
#include "config/operator_state.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

#include "common/bounded_json.hpp"
#include "common/text.hpp"
#include "launch/paths.hpp"
#include "platform/files.hpp"
#include "server/app_runtime.hpp"
#include "server/response.hpp"

namespace lumivar {

namespace {

namespace fs = std::filesystem;

// One message covers bodies that nest too deeply, do not parse or are not an object.
constexpr const char* kInvalidJSON = "invalid operator-state JSON";
constexpr uintmax_t kStoredStateReadCap = 64u << 20;

// Operator state may nest deeper than a request body (a workspace holds tables of tables), so it keeps
// its own limit on the shared check.
bool wellFormedWithinDepth(std::string_view text) { return jsonWithinDepth(text, kOperatorStateMaxDepth); }

std::string errorText(const std::string& what, const fs::path& path, const std::error_code& ec) {
  return what + " " + path.string() + ": " + ec.message();
}

// For successful replies only; errors go through writeError. no-store keeps caches from holding a
// state that the next POST replaces.
void writeStateReply(HttpResponse& res, const nlohmann::ordered_json& value) {
  res.status = 200;
  res.setHeader("X-Content-Type-Options", "nosniff");
  res.setHeader("Cache-Control", "no-store");
  res.setContent(encodeJSONReply(value), "application/json");
}

// With portable mode off this is still a 200, with portable set to false, whereas postState
// answers 409.
void getState(appRuntime& rt, const std::string& path, HttpResponse& res) {
  if (path.empty()) {
    writeStateReply(res, sortedObject({{"portable", false}}));
    return;
  }
  Result<std::optional<std::string>> stored = std::optional<std::string>{};
  {
    // Without the lock, a save could rename the file between the existence check and the open. It
    // is released before the text is parsed.
    std::lock_guard lock(rt.operatorStateMu);
    stored = readPortableState(path);
  }
  if (!stored) {
    writeError(res, 500, stored.message());
    return;
  }
  // Nothing stored and a file of blanks both give the client a null state.
  nlohmann::ordered_json state = nullptr;
  if (*stored && !trimSpace(**stored).empty()) {
    const std::string& text = **stored;
    if (!wellFormedWithinDepth(text)) {
      writeError(res, 500, "portable operator state is invalid");
      return;
    }
    state = nlohmann::ordered_json::parse(text, nullptr, false);
  }
  writeStateReply(res, sortedObject({{"portable", true}, {"state", std::move(state)}}));
}

void postState(appRuntime& rt, const std::string& path, const HttpRequest& req, HttpResponse& res) {
  if (path.empty()) {
    writeError(res, 409, "portable mode is not active");
    return;
  }
  // The flag is tested as well as the length, so a body the server marked as too large is refused
  // however much of it is in req.body.
  if (req.bodyTooLarge || req.body.size() > kOperatorStateLimit) {
    writeError(res, 413, "operator state is too large");
    return;
  }
  // Checking and encoding come before the lock, so a bad body never touches the stored file or
  // holds up other requests.
  auto encoded = encodeOperatorState(req.body);
  if (!encoded) {
    writeError(res, 400, encoded.message());
    return;
  }
  Status written;
  {
    std::lock_guard lock(rt.operatorStateMu);
    written = writePortableState(path, *encoded);
  }
  if (!written) {
    writeError(res, 500, written.message());
    return;
  }
  writeStateReply(res, sortedObject({{"ok", true}, {"portable", true}}));
}

}  // namespace

std::string operatorStateFilePath() {
  std::string dir = portableStateDir();
  return dir.empty() ? std::string() : joinPath(dir, "operator-state.json");
}

// Parses and writes the body anew instead of storing it as sent. nlohmann::json sorts object keys,
// so {"b":1,"a":2} is stored with a first, indented by two spaces and ended by a newline.
Result<std::string> encodeOperatorState(std::string_view body) {
  if (!wellFormedWithinDepth(body)) return Error{kInvalidJSON};
  auto value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return Error{kInvalidJSON};
  try {
    // dump throws on strings that are not valid UTF-8; the catch turns that into an ordinary
    // Error.
    return value.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    return Error{e.what()};
  }
}

Status writePortableState(const std::string& path, std::string_view bytes) {
  if (path.empty()) return Error{"portable mode is not active"};
  fs::path file(path);
  fs::path bak(path + ".bak");
  std::string dir = file.parent_path().string();
  if (auto st = platform::ensureDir(dir, 0700); !st) return st;

  // The new copy is written and finished before the old file is touched, so a failure up to here
  // leaves the stored state as it was. It sits in the same folder, so the later rename stays
  // within one file system.
  auto fresh = platform::UniqueFile::create(path + ".new.", 0600);
  if (!fresh) return Error{fresh.message()};
  if (auto st = (*fresh)->write(bytes); !st) return st;
  if (auto st = (*fresh)->finish(); !st) return st;
  fs::path next((*fresh)->path());

  std::error_code ec;
  bool hadOld = fs::exists(file, ec);
  // Without the file, a ".bak" is the last good copy an interrupted save left; it stays until the new
  // file has its name, so a crash in between still leaves the old state readable.
  if (hadOld) {
    // The outcome of this remove is not checked; the rename below sets ec afresh.
    fs::remove(bak, ec);
    fs::rename(file, bak, ec);
    if (ec) return Error{errorText("rename", file, ec)};
  }
  fs::rename(next, file, ec);
  if (ec) {
    // The message is built before the roll-back, which has its own error code, so the caller
    // learns of the first failure.
    std::string failure = errorText("rename", next, ec);
    std::error_code back;
    // Without an old file, any ".bak" is from an earlier save and stays where readPortableState
    // will find it.
    if (hadOld) fs::rename(bak, file, back);
    return Error{failure};
  }
  (*fresh)->keep();
  platform::syncFolder(dir);
  // If this fails, the leftover does not hide the new file, since ".bak" is read only when the
  // main name is missing.
  fs::remove(bak, ec);
  // New copies that a crash kept from taking the name (a minute old: not a write under way).
  platform::removeOwnStaleFiles(dir, file.filename().string() + ".new.", 60);
  return {};
}

// There are three outcomes: the text, an empty optional when neither name exists, or an Error.
Result<std::optional<std::string>> readPortableState(const std::string& path) {
  std::error_code ec;
  fs::path chosen(path);
  if (!fs::exists(chosen, ec)) {
    // A failed check is not the same as a missing file; going on to ".bak" here could present an
    // older state as the current one.
    if (ec) return Error{errorText("stat", chosen, ec)};
    chosen = path + ".bak";
    if (!fs::exists(chosen, ec)) return std::optional<std::string>{};
  }
  if (!fs::is_regular_file(chosen, ec)) return Error{"read " + chosen.string() + ": not a regular file"};
  auto size = fs::file_size(chosen, ec);
  if (ec) return Error{errorText("stat", chosen, ec)};
  // The stored form is indented, so it may be several times the upload; a file far larger was not
  // written here and is not read whole into memory.
  if (size > kStoredStateReadCap) return Error{"read " + chosen.string() + ": file is too large"};
  std::ifstream in(chosen, std::ios::binary);
  if (!in) return Error{"read " + chosen.string() + ": cannot open"};
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Error{"read " + chosen.string() + ": read failed"};
  return std::optional<std::string>(std::move(text));
}

void handleOperatorState(appRuntime& rt, const HttpRequest& req, HttpResponse& res) {
  std::string path = operatorStateFilePath();
  if (req.method == "GET") {
    getState(rt, path, res);
  } else if (req.method == "POST") {
    postState(rt, path, req, res);
  } else {
    // HTTP requires a 405 reply to list the methods that are allowed.
    res.setHeader("Allow", "GET, POST");
    writeError(res, 405, "method not allowed");
  }
}

}  // namespace lumivar
