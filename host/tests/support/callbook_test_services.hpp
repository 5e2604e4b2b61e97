// QRZ XML and HamQTH as the callbook tests see them: one stand-in on 127.0.0.1 plays both services for
// the whole test program (their addresses are read once per process), answering from the documented
// element sets: sessions, errors, "Session Timeout", subscription-limited records.
#pragma once

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "support/http_standin.hpp"

namespace lumivar::testing {

inline HttpStandin& callbookStandin() {
  static HttpStandin standin;
  static const bool pointed = [] {
    ::setenv("LUMIVAR_QRZ_URL", standin.base().c_str(), 1);
    ::setenv("LUMIVAR_HAMQTH_URL", standin.base().c_str(), 1);
    return true;
  }();
  (void)pointed;
  return standin;
}

/** A record of either service, by call: the inner XML of QRZ's Callsign or HamQTH's search. */
using CallbookRecords = std::map<std::string, std::string>;

/** The QRZ XML service at /xml/current/: logins by username/password, lookups by session key. */
class FakeQRZ {
 public:
  std::string user = "K1ABC";
  std::string password = "hunter2&qrz secret";
  std::string subExp = "Wed Jan 1 12:34:03 2025";
  CallbookRecords records;
  /** Lookups answer "Session Timeout" whatever the key (a service that keeps refusing). */
  std::atomic<bool> alwaysTimeout{false};

  explicit FakeQRZ(HttpStandin& standin) {
    standin.route("/xml/current/", [this](const HttpStandin::Request& r) { return answer(r); });
  }
  /** Every key handed out so far stops working (the service timed the session out). */
  void expireKeys() {
    std::lock_guard lock(mu_);
    keys_.clear();
  }
  int logins() const { return logins_; }

 private:
  static HttpStandin::Reply xml(const std::string& inner) {
    return {200,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QRZDatabase version=\"1.34\" "
            "xmlns=\"http://xmldata.qrz.com\">" +
                inner + "</QRZDatabase>"};
  }
  HttpStandin::Reply answer(const HttpStandin::Request& r) {
    std::lock_guard lock(mu_);
    const std::string gm = "<GMTime>Sun Aug 16 03:51:47 2024</GMTime>";
    if (!r.param("username").empty()) {
      ++logins_;
      if (r.param("username") != user || r.param("password") != password) {
        return xml("<Session><Error>Username/password incorrect </Error>" + gm + "</Session>");
      }
      std::string key = "qrzkey" + std::to_string(logins_) + "f00dfeed";
      keys_.insert(key);
      return xml("<Session><Key>" + key + "</Key><Count>17</Count><SubExp>" + subExp + "</SubExp>" + gm +
                 "<Message>Welcome</Message></Session>");
    }
    if (alwaysTimeout || !keys_.count(r.param("s"))) return xml("<Session><Error>Session Timeout</Error></Session>");
    std::string call = r.param("callsign");
    auto it = records.find(call);
    if (it == records.end()) {
      return xml("<Session><Key>" + r.param("s") + "</Key><Error>Not found: " + call + "</Error></Session>");
    }
    return xml("<Callsign>" + it->second + "</Callsign><Session><Key>" + r.param("s") + "</Key><Count>18</Count>" + gm +
               "</Session>");
  }

  std::mutex mu_;
  std::set<std::string> keys_;
  std::atomic<int> logins_{0};
};

/** The HamQTH service at /xml.php: logins by u/p, lookups by session id. */
class FakeHamQTH {
 public:
  std::string user = "OK7MT";
  std::string password = "petr's hamqth pass";
  CallbookRecords records;

  explicit FakeHamQTH(HttpStandin& standin) {
    standin.route("/xml.php", [this](const HttpStandin::Request& r) { return answer(r); });
  }
  void expireIds() {
    std::lock_guard lock(mu_);
    ids_.clear();
  }
  int logins() const { return logins_; }

 private:
  static HttpStandin::Reply xml(const std::string& inner) {
    return {200,
            "<?xml version=\"1.0\"?>\n<HamQTH version=\"2.8\" xmlns=\"https://www.hamqth.com\">" + inner + "</HamQTH>"};
  }
  HttpStandin::Reply answer(const HttpStandin::Request& r) {
    std::lock_guard lock(mu_);
    if (!r.param("u").empty()) {
      ++logins_;
      if (r.param("u") != user || r.param("p") != password) {
        return xml("<session><error>Wrong user name or password</error></session>");
      }
      std::string id = "09b0ae90050be03c452ad235a1f2915a" + std::to_string(logins_);
      ids_.insert(id);
      return xml("<session><session_id>" + id + "</session_id></session>");
    }
    if (!ids_.count(r.param("id"))) return xml("<session><error>Session does not exist or expired</error></session>");
    auto it = records.find(r.param("callsign"));
    if (it == records.end()) return xml("<session><error>Callsign not found</error></session>");
    return xml("<search>" + it->second + "</search>");
  }

  std::mutex mu_;
  std::set<std::string> ids_;
  std::atomic<int> logins_{0};
};

}  // namespace lumivar::testing
