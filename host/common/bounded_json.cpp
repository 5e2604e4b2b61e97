/*
 * Runs nlohmann's event parser with a handler that only counts open arrays and objects.
 * parseBoundedJSON builds the value in a second parse, once the first has accepted the text.
 */
#include "common/bounded_json.hpp"

namespace lumivar {

namespace {

class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit DepthCheck(int maxDepth) : max_(maxDepth) {}
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  // A false return from a handler stops the parser at once, so the rest of the text is not read.
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_ >= 0; }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return --depth_ >= 0; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  bool tooDeep = false;

 private:
  // With a limit of 2, the text "[[[" stops at its third bracket, when depth_ reaches 3.
  bool enter() {
    if (++depth_ <= max_) return true;
    tooDeep = true;
    return false;
  }
  int max_;
  int depth_ = 0;
};

}  // namespace

bool jsonWithinDepth(std::string_view text, int maxDepth) {
  DepthCheck check(maxDepth);
  // The final true makes the parser refuse anything but white space after the value.
  return nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json, true);
}

Result<nlohmann::json> parseBoundedJSON(std::string_view text, int maxDepth) {
  DepthCheck check(maxDepth);
  if (!nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json, true)) {
    // Both causes make sax_parse return false; the flag tells them apart.
    return Error{check.tooDeep ? "nested too deeply" : "not valid JSON"};
  }
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return Error{"not valid JSON"};
  return value;
}

}  // namespace lumivar
