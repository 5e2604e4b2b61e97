// A native desktop window hosting an embedded browser view: our thin layer over the platform's web
// view (WebView2 on Windows, WebKitGTK on Linux) with exactly the operations the operator window needs.
// Every operation except dispatch must run on the thread that created the window.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/result.hpp"

namespace lumivar::platform {

/** The name of the embedded browser engine, as messages to the operator call it. */
extern const char* const kWebViewRuntimeName;

struct WebViewOptions {
  std::string title;
  int width = 0;
  int height = 0;
  std::string dataDir;
};

class NativeWebView {
 public:
  /** A page function's host side: gets the call's arguments, returns a JSON result or an error text
   *  (which rejects the page's promise). Runs on the window's thread and must not block. */
  using BoundFunction = std::function<Result<nlohmann::json>(const nlohmann::json& args)>;

  /** Creates the window and its view, hidden. */
  static Result<std::unique_ptr<NativeWebView>> create(const WebViewOptions& options);
  ~NativeWebView();
  NativeWebView(const NativeWebView&) = delete;
  NativeWebView& operator=(const NativeWebView&) = delete;

  /** Makes window[name] an asynchronous page function in every document loaded from now on. */
  Status bind(const std::string& name, BoundFunction fn);
  /** A script that runs at the creation of every document, before the page's own scripts. */
  void addStartScript(const std::string& script);
  void setMinimumSize(int width, int height);
  /** The window icon from an image file. */
  Status setIcon(const std::string& path);
  /** The window icon by its name in the desktop's icon theme; an error when the theme has none. */
  Status setIconName(const std::string& name);
  /** Moves the window to the work area of the monitor under the mouse pointer (silently not, where the
   *  desktop does not allow it). */
  void moveToActiveMonitor();
  /** Called after each top-level navigation with a success flag and the engine's error number. */
  void onNavigationCompleted(std::function<void(bool success, int errorCode)> fn);
  /** Called when a top-level navigation has committed: the document is arriving and will be painted. */
  void onNavigationCommitted(std::function<void()> fn);
  void navigate(const std::string& url);
  void setHTML(const std::string& html);
  /** Shows the window maximised, in front, with the focus in the page. */
  void showMaximized();
  /** Queues `task` on the window's thread; callable from any thread. Skipped once the window is gone. */
  void dispatch(std::function<void()> task);
  /** Runs the window until it has been destroyed. */
  void run();
  /** Closes the window; safe to call more than once. */
  void destroy();

 private:
  struct Impl;
  explicit NativeWebView(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumivar::platform
