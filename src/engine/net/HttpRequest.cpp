/*
 * Runs HTTP POSTs on one shared curl multi handle that is advanced from Poll, so a poll by one
 * request moves the others along too. Post sets up a transfer and attaches it; DriveAll steps the
 * attached transfers and passes finished ones to their owner's Finish, which stores status and
 * error and detaches. When a replay session is active, Poll routes its result through the session,
 * so that a recording and its playback see the same answers on the same polls.
 */
#include "engine/net/HttpRequest.h"

#include <curl/curl.h>

#include "engine/replay/Session.h"

namespace velmora {
namespace {
// The static initialiser runs once, on first use, so curl's global setup comes before the handle
// is made. The handle lives until the process ends.
CURLM* Multi() {
  static CURLM* multi = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return curl_multi_init();
  }();
  return multi;
}
// The answer's body is not wanted; take it and drop it.
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }
}  // namespace

bool HttpRequest::AsyncResolver() {
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  return v && (v->features & CURL_VERSION_ASYNCHDNS);
}

std::unique_ptr<HttpRequest> HttpRequest::Post(const std::string& url, const std::vector<std::string>& headers,
                                               const std::string& body, const Options& options) {
  std::unique_ptr<HttpRequest> r(new HttpRequest());
  // A playback sends nothing: its polls are answered from the recording.
  if (replay::IsPlaying()) return r;
  CURLM* multi = Multi();
  CURL* easy = curl_easy_init();
  if (!multi || !easy) {
    if (easy) curl_easy_cleanup(easy);
    // Failures are reported through a finished request with an error, so callers get a non-null
    // pointer and check one place.
    r->done_ = true;
    r->error_ = "the HTTP client could not be started";
    return r;
  }
  r->easy_ = easy;
  // curl does not copy CURLOPT_POSTFIELDS, so the bytes must stay in the request for as long as
  // the transfer runs. The header list is kept for the same reason and freed in the destructor.
  r->body_ = body;
  curl_slist* list = nullptr;
  for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
  // No "Expect: 100-continue" round trip for larger bodies.
  list = curl_slist_append(list, "Expect:");
  r->headerList_ = list;

  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r->body_.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body_.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  // A status of 400 or more ends the transfer with an error. A 404 thus leaves status_ at 404 and
  // error_ filled, and Succeeded answers false.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_);
  // Lets DriveAll get from a finished easy handle back to its request.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());

  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    r->done_ = true;
    r->error_ = "the HTTP request could not be queued";
    return r;
  }
  r->attached_ = true;
  return r;
}

HttpRequest::~HttpRequest() {
  if (easy_) {
    // A handle must leave the multi handle before it is cleaned up. Finish has already detached
    // completed transfers, hence the flag.
    if (attached_) curl_multi_remove_handle(Multi(), easy_);
    curl_easy_cleanup(easy_);
  }
  if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

// Status stays 0 when no response came, as with a failed connection. The error buffer has the more
// detailed text; curl's generic text for the code stands in when it is empty.
void HttpRequest::Finish(int curlCode) {
  done_ = true;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status_);
  if (curlCode != CURLE_OK)
    error_ = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(static_cast<CURLcode>(curlCode));
  curl_multi_remove_handle(Multi(), easy_);
  attached_ = false;
}

void HttpRequest::DriveAll() {
  CURLM* multi = Multi();
  int running = 0;
  curl_multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    HttpRequest* owner = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &owner);
    // Finish removes the handle, which invalidates m, so the result is passed by value and m is
    // not touched afterwards.
    if (owner) owner->Finish(m->data.result);
  }
}

bool HttpRequest::Poll() {
  if (replay::CurrentMode() == replay::Mode::Off) {
    if (!done_) DriveAll();
    return done_;
  }
  const replay::Answer a = replay::Ask(replay::Channel::Http, [this] {
    if (!done_) DriveAll();
    replay::Answer live;
    // -1 stands for still running, which no finished request gives: a failed connection answers 0
    // with its error text, a good one for example 200.
    live.number = done_ ? status_ : -1;
    live.text = error_;
    return live;
  });
  if (a.number >= 0) {
    done_ = true;
    status_ = static_cast<long>(a.number);
    error_ = a.text;
  }
  return done_;
}

}  // namespace velmora
