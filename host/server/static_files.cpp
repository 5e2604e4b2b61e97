/*
 * Presents files linked into the program as views with a name and a content type. Begin and end
 * symbols mark each file's bytes, span turns such a pair into a view, and findStaticFile searches
 * the one table that staticFiles builds.
 */
#include "server/static_files.hpp"

extern "C" {
// C linkage keeps these names unmangled, so they match the symbols of the embedded data.
extern const char lumivar_static_index_html_begin[], lumivar_static_index_html_end[];
extern const char lumivar_static_styles_css_begin[], lumivar_static_styles_css_end[];
extern const char lumivar_static_places_bin_begin[], lumivar_static_places_bin_end[];
extern const char lumivar_static_worldmap_js_begin[], lumivar_static_worldmap_js_end[];
extern const char lumivar_static_app_js_begin[], lumivar_static_app_js_end[];
}

namespace lumivar {

namespace {

std::string_view span(const char* begin, const char* end) { return {begin, static_cast<size_t>(end - begin)}; }

constexpr std::string_view kHTML = "text/html; charset=utf-8";
constexpr std::string_view kCSS = "text/css; charset=utf-8";
constexpr std::string_view kJS = "text/javascript; charset=utf-8";
constexpr std::string_view kBinary = "application/octet-stream";

}  // namespace

const std::array<StaticFile, 5>& staticFiles() {
  // Built once, on the first call, even when several threads arrive together. The views point into
  // the program's own data and copy nothing.
  static const std::array<StaticFile, 5> files{{
      {"index.html", span(lumivar_static_index_html_begin, lumivar_static_index_html_end), kHTML},
      {"styles.css", span(lumivar_static_styles_css_begin, lumivar_static_styles_css_end), kCSS},
      {"places.bin", span(lumivar_static_places_bin_begin, lumivar_static_places_bin_end), kBinary},
      {"worldmap.js", span(lumivar_static_worldmap_js_begin, lumivar_static_worldmap_js_end), kJS},
      {"app.js", span(lumivar_static_app_js_begin, lumivar_static_app_js_end), kJS},
  }};
  return files;
}

const StaticFile* findStaticFile(std::string_view name) {
  for (const auto& f : staticFiles()) {
    // The match is exact and case-sensitive: app.js is found, /app.js is not.
    if (f.name == name) return &f;
  }
  return nullptr;
}

}  // namespace lumivar
