/*
 * Implements the host's web view on top of the plug-in's function table and adds a call bridge
 * between page and host. A bound page function posts its id, name and arguments as JSON;
 * handleMessage runs the matching host function and evaluates a script that settles the page's
 * promise under the same id. The Impl object is the context of the plug-in's callbacks, so it must
 * outlive the window. Bindings and start scripts belong before the first navigation, since they
 * take effect when a document starts to load.
 */
#include <map>
#include <string>
#include <utility>

#include "platform/linux/gui_loader.hpp"
#include "platform/native_webview.hpp"

namespace lumivar::platform {

const char* const kWebViewRuntimeName = "The WebKitGTK web view";

namespace {

// Defines window.<name> as a promise-returning function whose calls travel to the host as one JSON
// text each: {"id": n, "name": "...", "args": [...]}. The host answers through __lumivarSettle.
constexpr const char* kBridgeScript = R"JS((function () {
  if (window.__lumivarBridge) return;
  var pending = new Map();
  var next = 0;
  window.__lumivarBridge = function (name) {
    return function () {
      var args = Array.prototype.slice.call(arguments);
      return new Promise(function (resolve, reject) {
        var id = ++next;
        pending.set(id, { resolve: resolve, reject: reject });
        window.webkit.messageHandlers.lumivar.postMessage(JSON.stringify({ id: id, name: name, args: args }));
      });
    };
  };
  window.__lumivarSettle = function (id, ok, value) {
    var p = pending.get(id);
    if (!p) return;
    pending.delete(id);
    if (ok) p.resolve(value); else p.reject(new Error(String(value)));
  };
})();)JS";

}  // namespace

// Its address is handed to the plug-in as ctx, so it stays on the heap at one place for the
// window's whole life.
struct NativeWebView::Impl {
  const lumivar_gui_api* api = nullptr;
  lumivar_window* window = nullptr;
  std::map<std::string, BoundFunction> bound;
  std::function<void(bool, int)> navigation;
  std::function<void()> committed;
  bool bridgeAdded = false;

  // The plug-in reports a failure as a non-zero result and a message it allocated.
  Status status(int rc, char* err, const char* fallback) const {
    // The text is copied before it goes back through free_string, because the plug-in allocated it
    // and must release it.
    if (rc == 0) return {};
    std::string message = err ? err : fallback;
    if (err) api->free_string(err);
    return Error{message};
  }

  static void onMessage(void* ctx, const char* text) { static_cast<Impl*>(ctx)->handleMessage(text); }
  static void onNavigation(void* ctx, int success, int code) {
    auto* self = static_cast<Impl*>(ctx);
    if (self->navigation) self->navigation(success != 0, code);
  }

  static void onCommit(void* ctx) {
    auto* self = static_cast<Impl*>(ctx);
    if (self->committed) self->committed();
  }

  // Answers one page call. If "add" is bound to a sum, {"id":3,"name":"add","args":[1,2]} leads to
  // window.__lumivarSettle(3,true,3). Messages without an integer id are dropped, since there is
  // no promise to settle.
  void handleMessage(const char* text) {
    // With exceptions turned off, malformed text yields a discarded value, which fails the
    // is_object test below.
    auto msg = nlohmann::json::parse(text, nullptr, false);
    if (!msg.is_object() || !msg.contains("id") || !msg["id"].is_number_integer()) return;
    auto id = msg["id"].get<long long>();
    std::string name = msg.value("name", "");
    nlohmann::json args = msg.contains("args") && msg["args"].is_array() ? msg["args"] : nlohmann::json::array();
    auto it = bound.find(name);
    bool ok = false;
    nlohmann::json value;
    // An unknown name is answered too, so the page's promise is rejected instead of staying
    // pending.
    if (it == bound.end()) {
      value = "unknown host function " + name;
    } else {
      // The host function runs on the window's thread, inside the message callback, so a slow one
      // holds up the window.
      auto result = it->second(args);
      ok = result.isOk();
      value = ok ? *result : nlohmann::json(result.message());
    }
    // ensure_ascii keeps U+2028 and U+2029 out of the script text.
    std::string script = "window.__lumivarSettle(" + std::to_string(id) + "," + (ok ? "true" : "false") + "," +
                         value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + ");";
    api->window_eval(window, script.c_str());
  }
};

NativeWebView::NativeWebView(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The window is freed in the destructor body, before the member impl_ is destroyed, so callbacks
// raised while it closes still find a live Impl.
NativeWebView::~NativeWebView() {
  if (impl_ && impl_->window) impl_->api->window_free(impl_->window);
}

Result<std::unique_ptr<NativeWebView>> NativeWebView::create(const WebViewOptions& options) {
  auto gui = guiPlugin();
  if (!gui) return Error{gui.message()};
  auto impl = std::make_unique<Impl>();
  impl->api = *gui;
  // opts borrows the strings of options, which stay valid during the window_create call.
  lumivar_window_options opts{options.title.c_str(), options.width, options.height, options.dataDir.c_str()};
  char* err = nullptr;
  impl->window = impl->api->window_create(&opts, &err);
  if (!impl->window) {
    std::string message = err ? err : "window creation failed";
    if (err) impl->api->free_string(err);
    return Error{message};
  }
  // The raw pointer remains correct after the move below, which hands over ownership but leaves
  // the Impl where it is.
  impl->api->window_set_message_handler(impl->window, &Impl::onMessage, impl.get());
  impl->api->window_set_navigation_handler(impl->window, &Impl::onNavigation, impl.get());
  impl->api->window_set_commit_handler(impl->window, &Impl::onCommit, impl.get());
  return std::unique_ptr<NativeWebView>(new NativeWebView(std::move(impl)));
}

// The name is pasted into script text without escaping, so letters, digits and underscore are the
// whole permitted set; a quote would end the string literal early. An empty name passes the loop
// and needs its own check.
Status NativeWebView::bind(const std::string& name, BoundFunction fn) {
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return Error{"invalid page function name " + name};
  }
  if (name.empty()) return Error{"empty page function name"};
  // The bridge script has to precede the first binding, because start scripts run in the order
  // they were added and each binding calls window.__lumivarBridge.
  if (!impl_->bridgeAdded) {
    impl_->api->window_add_start_script(impl_->window, kBridgeScript);
    impl_->bridgeAdded = true;
  }
  // Binding a name again replaces the host function behind it.
  impl_->bound[name] = std::move(fn);
  std::string script = "window." + name + " = window.__lumivarBridge('" + name + "');";
  impl_->api->window_add_start_script(impl_->window, script.c_str());
  return {};
}

void NativeWebView::addStartScript(const std::string& script) {
  impl_->api->window_add_start_script(impl_->window, script.c_str());
}

void NativeWebView::setMinimumSize(int width, int height) {
  impl_->api->window_set_min_size(impl_->window, width, height);
}

Status NativeWebView::setIcon(const std::string& path) {
  char* err = nullptr;
  int rc = impl_->api->window_set_icon(impl_->window, path.c_str(), &err);
  return impl_->status(rc, err, "icon could not be set");
}

Status NativeWebView::setIconName(const std::string& name) {
  char* err = nullptr;
  int rc = impl_->api->window_set_icon_name(impl_->window, name.c_str(), &err);
  return impl_->status(rc, err, "icon could not be set");
}

void NativeWebView::moveToActiveMonitor() { impl_->api->window_move_to_active_monitor(impl_->window); }

void NativeWebView::onNavigationCompleted(std::function<void(bool, int)> fn) { impl_->navigation = std::move(fn); }

void NativeWebView::onNavigationCommitted(std::function<void()> fn) { impl_->committed = std::move(fn); }

void NativeWebView::navigate(const std::string& url) { impl_->api->window_navigate(impl_->window, url.c_str()); }

void NativeWebView::setHTML(const std::string& html) { impl_->api->window_set_html(impl_->window, html.c_str()); }

void NativeWebView::showMaximized() { impl_->api->window_show_maximized(impl_->window); }

// The task moves to the heap because it runs after this call has returned. The second lambda
// deletes it even when the window is gone and the task is skipped.
void NativeWebView::dispatch(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  impl_->api->window_dispatch(
      impl_->window, [](void* ctx) { (*static_cast<std::function<void()>*>(ctx))(); }, heap,
      [](void* ctx) { delete static_cast<std::function<void()>*>(ctx); });
}

void NativeWebView::run() { impl_->api->window_run(impl_->window); }

// Closes the window, which lets run return; the plug-in's window struct is released later, by the
// destructor.
void NativeWebView::destroy() { impl_->api->window_destroy(impl_->window); }

}  // namespace lumivar::platform
