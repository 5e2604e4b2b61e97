// Error values for host operations. Nothing the host does throws across a module boundary: an operation
// returns a Status (success or a message) or a Result<T> (a value or a message), and handlers turn the
// message into a plain-text reply.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace lumivar {

struct Error {
  std::string message;
};

/** Success, or an error with its message. */
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error e) : err_(std::move(e.message)) {}  // NOLINT(google-explicit-constructor)
  static Status ok() { return {}; }

  bool isOk() const { return !err_.has_value(); }
  explicit operator bool() const { return isOk(); }
  const std::string& message() const {
    static const std::string none;
    return err_ ? *err_ : none;
  }

 private:
  std::optional<std::string> err_;
};

/** A value, or an error with its message. */
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Error e) : v_(std::move(e)) {}      // NOLINT(google-explicit-constructor)

  bool isOk() const { return v_.index() == 0; }
  explicit operator bool() const { return isOk(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& message() const {
    static const std::string none;
    return isOk() ? none : std::get<1>(v_).message;
  }
  Status status() const { return isOk() ? Status() : Status(Error{message()}); }

 private:
  std::variant<T, Error> v_;
};

/** Wraps an error with context, as "context: message". */
inline Error wrapError(const std::string& context, const std::string& message) {
  return Error{context + ": " + message};
}

}  // namespace lumivar
