// Country look-ups for the page: GET /api/dxcc?call=K1ABC for one call, POST /api/dxcc/bulk with
// {"calls": [...]} for a batch (the activity list asks for every new call of a poll at once).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "dxcc/cty_file.hpp"
#include "server/http_message.hpp"

namespace lumivar {

/** Where the country file is read from: LUMIVAR_CTY_FILE when set, else Debian's hamradio-files copy. */
std::string countryFilePath();

/**
 * The country file read from a path, or nothing; a missing or unreadable file is written to the
 * diagnostic log (the page then carries on without countries).
 */
std::shared_ptr<const CountryFile> loadCountryFile(const std::string& path);

/** The process's country file, read on the first call (the route table asks for it at start-up). */
std::shared_ptr<const CountryFile> countryFile();

/** Calls in one bulk request; the request body is bounded to match. */
inline constexpr size_t kDxccBulkMaxCalls = 5000;
inline constexpr size_t kDxccBulkBodyLimit = 256u << 10;

void handleDxcc(const CountryFile* file, const HttpRequest& req, HttpResponse& res);
void handleDxccBulk(const CountryFile* file, const HttpRequest& req, HttpResponse& res);

}  // namespace lumivar
