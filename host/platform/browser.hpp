// Commands that open a web address: the desktop's default browser, and browsers that can show a page
// as an application-style window with a private profile.
#pragma once

#include <string>
#include <vector>

namespace lumivar::platform {

struct Command {
  std::string program;
  std::vector<std::string> args;
};

/** The command that opens `url` in the default browser (xdg-open on Linux). */
Command defaultBrowserCommand(const std::string& url);

/** Application-window browsers in the order they are tried, each with the full argument list for
 *  `url` and the profile folder. Only installed browsers are listed. */
std::vector<Command> appWindowBrowserCommands(const std::string& url, const std::string& profileDir);

}  // namespace lumivar::platform
