/*
 * Turns a service constant into the address its requests go to. serviceURL appends a path to
 * serviceBaseURL, which settles each variable's base once, passes an override through
 * normalizeServiceBase and keeps the result in a map under a mutex.
 */
#include "services/service_urls.hpp"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "common/text.hpp"

namespace lumivar {

std::string normalizeServiceBase(const std::string& text) {
  std::string base = trimSpace(text);
  auto scheme = base.find("://");
  size_t from = scheme == std::string::npos ? 0 : scheme + 3;
  auto end = base.find_first_of("/?#", from);
  if (end != std::string::npos) base.resize(end);
  return base;
}

std::string serviceBaseURL(const ServiceBase& service) {
  static std::mutex mu;
  static std::map<std::string, std::string> bases;
  std::lock_guard lock(mu);
  auto it = bases.find(service.envName);
  if (it != bases.end()) return it->second;
  std::string base = service.defaultBase;
  if (const char* env = std::getenv(service.envName); env && !trimSpace(env).empty()) {
    base = normalizeServiceBase(env);
    // Dropping a lone trailing slash is a change too, so it is logged.
    if (base != trimSpace(env)) spdlog::info("{} is used as {} (the service's paths are fixed)", service.envName, base);
  }
  bases.emplace(service.envName, base);
  return base;
}

std::string serviceURL(const ServiceBase& service, const std::string& path) { return serviceBaseURL(service) + path; }

const std::string& extraCAFile() {
  static const std::string file = [] {
    const char* env = std::getenv("LUMIVAR_CA_FILE");
    return env ? trimSpace(env) : std::string();
  }();
  return file;
}

}  // namespace lumivar
