/*
 * Answers call-sign look-ups over HTTP from a country file held in memory. The file is found, read
 * and parsed once, and the shared result serves the whole process. The handlers take it as a plain
 * pointer that may be null and that must stay valid for the length of the call. With no file they
 * still answer, with nothing found and "available" false, so the page can tell an unknown call
 * from missing data.
 */
#include "dxcc/dxcc_endpoints.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/text.hpp"
#include "dxcc/dxcc_lookup.hpp"
#include "server/response.hpp"

namespace lumivar {
namespace {

constexpr const char* kDefaultCountryFile = "/usr/share/hamradio-files/cty.dat";
// The file is about 80 KiB; anything far larger is not a country file.
constexpr std::streamsize kMaxCountryFileBytes = 16 << 20;

// Two decimals, halves away from zero: 33.456 becomes 3345.6, then 3346, then 33.46. Passing
// through an integer also makes -0.004 a plain 0 instead of -0.
double rounded(double v) { return static_cast<double>(static_cast<long long>(v * 100 + (v < 0 ? -0.5 : 0.5))) / 100; }

// Without a match the object holds only the call as given and "found". With one, "call" is
// overwritten by the normalised form and keeps its first place, as ordered_json preserves
// insertion order.
nlohmann::ordered_json answer(const CountryFile* file, const std::string& call) {
  nlohmann::ordered_json out;
  out["call"] = call;
  // The match points into the file's entity list, so its values are copied into the JSON while the
  // file is at hand.
  std::optional<DxccMatch> m = file ? lookupDxcc(*file, call) : std::nullopt;
  out["found"] = m.has_value();
  if (!m) return out;
  out["call"] = m->call;
  out["entity"] = m->entity->name;
  out["prefix"] = m->entity->prefix;
  out["dxcc"] = !m->entity->waeOnly;
  out["continent"] = m->place.continent;
  out["cq_zone"] = m->place.cqZone;
  out["itu_zone"] = m->place.ituZone;
  out["latitude"] = rounded(m->place.latitude);
  out["longitude"] = rounded(m->place.longitude);
  out["utc_offset"] = m->place.utcOffset;
  out["matched"] = m->matched;
  out["exact"] = m->exact;
  return out;
}

}  // namespace

std::string countryFilePath() {
  const char* env = std::getenv("LUMIVAR_CTY_FILE");
  // A variable holding only blanks counts as unset.
  std::string path = env ? trimSpace(env) : std::string();
  return path.empty() ? kDefaultCountryFile : path;
}

std::shared_ptr<const CountryFile> loadCountryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    spdlog::info("country file {} could not be opened; call signs are shown without countries", path);
    return nullptr;
  }
  std::string text;
  // One byte more than the limit is asked for, so that an oversized file shows itself without
  // being read to its end.
  text.resize(static_cast<size_t>(kMaxCountryFileBytes) + 1);
  in.read(text.data(), kMaxCountryFileBytes + 1);
  text.resize(static_cast<size_t>(in.gcount()));
  // Only bad() is tested: a file shorter than the buffer sets the end and fail bits in normal use.
  if (in.bad() || text.size() > static_cast<size_t>(kMaxCountryFileBytes)) {
    spdlog::info("country file {} could not be read; call signs are shown without countries", path);
    return nullptr;
  }
  auto parsed = parseCountryFile(text);
  if (!parsed) {
    spdlog::info("country file {}: {}; call signs are shown without countries", path, parsed.message());
    return nullptr;
  }
  spdlog::info("country file {}: {} entities, {} prefixes, {} exact calls{}", path, parsed->entities.size(),
               parsed->prefixes.size(), parsed->exactCalls.size(),
               parsed->skipped ? fmt::format(" ({} entries skipped)", parsed->skipped) : std::string());
  return std::make_shared<const CountryFile>(std::move(*parsed));
}

std::shared_ptr<const CountryFile> countryFile() {
  // Initialised once, even when several threads arrive together. A failed load is kept too, so a
  // file installed later is not seen until the process restarts.
  static const std::shared_ptr<const CountryFile> file = loadCountryFile(countryFilePath());
  return file;
}

void handleDxcc(const CountryFile* file, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "GET") {
    writeError(res, 405, "GET required");
    return;
  }
  std::string call = trimSpace(req.param("call"));
  if (call.empty()) {
    writeError(res, 400, "call required");
    return;
  }
  auto out = answer(file, call);
  out["available"] = file != nullptr;
  writeJSON(res, out);
}

void handleDxccBulk(const CountryFile* file, const HttpRequest& req, HttpResponse& res) {
  if (req.method != "POST") {
    writeError(res, 405, "POST required");
    return;
  }
  if (req.bodyTooLarge) {
    writeError(res, 400, "too many calls in one request");
    return;
  }
  auto body = decodeJSONBody(req, kDxccBulkBodyLimit);
  // The order matters: using [] with a key on an array, for instance, would throw, so the type is
  // checked first.
  if (!body || !body->is_object() || !body->contains("calls") || !(*body)["calls"].is_array()) {
    writeError(res, 400, "expected {\"calls\": [...]}");
    return;
  }
  const auto& calls = (*body)["calls"];
  if (calls.size() > kDxccBulkMaxCalls) {
    writeError(res, 400, fmt::format("at most {} calls in one request", kDxccBulkMaxCalls));
    return;
  }
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const auto& c : calls) {
    // An element that is not a string becomes an empty call and is answered as not found, which
    // keeps results in step with the request's positions.
    std::string call = c.is_string() ? trimSpace(c.get<std::string>()) : std::string();
    results.push_back(answer(file, call));
  }
  nlohmann::ordered_json out;
  out["available"] = file != nullptr;
  out["results"] = std::move(results);
  writeJSON(res, out);
}

}  // namespace lumivar
