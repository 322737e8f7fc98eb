#pragma once
// One HTTP request driven by libcurl's multi interface. Nothing here blocks: the owner polls
// once per frame until the request is done. Destroying a request cancels its transfer.
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class HttpRequest {
 public:
  struct Options {
    long timeoutMs = 10000;        // the whole transfer
    long connectTimeoutMs = 5000;  // name lookup and connect
  };

  // Starts a POST of body to url with the given header lines ("Name: value"). Only http and
  // https are allowed and redirects are not followed. A request that cannot even start is
  // answered done, with its error.
  static std::unique_ptr<HttpRequest> Post(const std::string& url, const std::vector<std::string>& headers,
                                           const std::string& body, const Options& options);
  // Whether this libcurl resolves host names without blocking the caller.
  static bool AsyncResolver();

  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Advances every running request a step without waiting; answers whether this one is done.
  bool Poll();
  bool Done() const { return done_; }
  // Done with no transport error and a status below 400.
  bool Succeeded() const { return done_ && error_.empty(); }
  const std::string& Error() const { return error_; }
  long Status() const { return status_; }

 private:
  HttpRequest() = default;
  void Finish(int curlCode);
  static void DriveAll();

  void* easy_ = nullptr;
  void* headerList_ = nullptr;
  bool attached_ = false;
  bool done_ = false;
  long status_ = 0;
  std::string error_;
  std::string body_;
  char errorBuffer_[256] = {};
};

}  // namespace velmora
