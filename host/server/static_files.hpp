// The browser application's five files, stored inside the program and served from memory.
#pragma once

#include <array>
#include <string_view>

namespace lumivar {

struct StaticFile {
  std::string_view name;
  std::string_view content;
  std::string_view contentType;
};

/** The stored files in the order Local / Offline Mode copies them: index.html, styles.css, places.bin,
 *  worldmap.js, app.js. */
const std::array<StaticFile, 5>& staticFiles();

/** The stored file of that name, or nullptr. */
const StaticFile* findStaticFile(std::string_view name);

}  // namespace lumivar
