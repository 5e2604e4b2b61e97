// ADIF text: field tags "<NAME:LENGTH[:TYPE]>" followed by LENGTH characters of value, records ended
// by <EOR>, an optional header ended by <EOH>. Hand-written scanner with the matching rules of the tag
// expression "<([^:>]+)(?::(\d+))?(?::[^>]+)?>", linear in the size of the text whatever it holds.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace lumivar {

struct adifTag {
  size_t start = 0;  // the "<"
  size_t end = 0;    // just after the ">"
  std::string_view name;
  std::string_view length;  // the digits, empty when the tag has none
};

/** Finds ADIF tags left to right, as the tag expression would, remembering what it learnt about the
 *  text so that a long run of near-tags costs linear time. */
class adifTagFinder {
 public:
  explicit adifTagFinder(std::string_view text) : t_(text) {}
  /** The leftmost tag starting at or after `pos`. */
  std::optional<adifTag> next(size_t pos);

 private:
  size_t nextGreater(size_t from);
  std::string_view t_;
  size_t gtFrom_ = 0;
  size_t gtAt_ = std::string_view::npos;
  bool gtKnown_ = false;
};

/** True when the text holds at least one ADIF tag. */
bool containsADIFTag(std::string_view text);

/** The fields of the last record (a trailing record without <EOR> counts), lower-case names, with
 *  call, gridsquare, freq, rst_rcvd, rst_sent and comment renamed to callsign, grid, frequency,
 *  rst_in, rst_out and notes. Lengths count characters; invalid UTF-8 is replaced first, so a bad
 *  byte counts as one character. An empty object when there is no record. */
nlohmann::json parseADIFLastRecord(std::string_view text);

}  // namespace lumivar
