#pragma once
// HTTP requests on libcurl's multi interface: sent in the background, polled once a frame by an engine
// system, awaited from routines.
//
//   hop::WebRequest req = hop::WebRequest::Get(url);
//   req.Send();
//   co_await req;                      // resumes on the first frame that finds it done
//   if (req.Result() == hop::WebResult::Success) ...
//
// A request owns its transfer: destroying it (or Dispose) aborts a transfer still in flight, so a
// request held by a routine is released when the routine ends by any road. Redirects are followed.
// Default timeouts: see WebRequests::kConnectTimeout and kTotalTimeout.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"

namespace hop {

enum class WebResult : uint8_t {
    InProgress,       // not sent yet, or in flight
    Success,          // an HTTP answer below 400
    ConnectionError,  // no network, host not resolved, connection failed or cut, timed out
    ProtocolError,    // an HTTP answer of 400 or above
    Aborted,          // disposed while in flight
};

const char* WebResultName(WebResult r);

class WebRequest {
public:
    WebRequest() = default;
    static WebRequest Get(std::string_view url);
    static WebRequest Post(std::string url, std::string body, std::string contentType = "application/json");

    WebRequest(WebRequest&& o) noexcept;
    WebRequest& operator=(WebRequest&& o) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest() { Dispose(); }

    // Seconds for the whole transfer (0: the platform default). Before Send.
    void SetTimeout(float seconds);
    // Starts the transfer; once per request.
    void Send();
    // Aborts the transfer if it is in flight and releases it; safe to call more than once.
    void Dispose();

    bool Sent() const;
    bool IsDone() const;
    WebResult Result() const;
    // The last HTTP status seen (0 when no answer came).
    long ResponseCode() const;
    // What went wrong, for log lines ("" on success).
    const std::string& Error() const;
    const std::string& Url() const;

    // co_await request: waits until it is done. In a headless run the frame that finds an awaited
    // request in flight waits for it before it goes on, so runs stay frame-exact.
    WaitUntil AsWait();

    struct Transfer;  // the platform's own record of one transfer

private:
    Transfer* t_ = nullptr;
};

// The transfers in flight and their engine system.
class WebRequests {
public:
    static constexpr long kConnectTimeout = 10;  // seconds to connect
    static constexpr long kTotalTimeout = 30;    // seconds for a whole transfer
    static constexpr long kMaxRedirects = 10;

    // Airplane mode: every request ends in a connection failure.
    static void SetOffline(bool offline);
    static bool Offline();
    // Headless runs: a frame waits for awaited requests in flight before it goes on.
    static void SetWaitForAwaited(bool wait);

    // Requests created and not yet released (tests check that every road releases them).
    static int Live();
    // Requests in flight.
    static int InFlight();
    // One poll without waiting (the engine system calls it at the top of every frame).
    static void Poll();

    // http:// or https:// with a host; otherwise false with why set.
    static bool IsValidUrl(std::string_view url, std::string& why);
};

}  // namespace hop
