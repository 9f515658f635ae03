/*
 * Runs web requests in the background of the frame loop, reporting only their outcome and status
 * code, since response bodies are dropped. A WebRequest is a movable handle to a Transfer: Get or
 * Post obtains one, Send puts it on the shared flying list, and Dispose returns it to the spares.
 * The Net singleton polls at the start of each frame, where Drive advances libcurl and finished
 * transfers leave the list through Finish. Frames can also be made to block until awaited requests
 * end.
 */
#include "platform/net/WebRequest.h"

// The browser build has no libcurl: there every request fails as a connection error, said once in
// the log (docs/web.md).
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/loader/LazyLibraries.h"

namespace hop {

// The state behind one WebRequest handle. Its address is given to libcurl and kept in the flying
// list, so it stays on the heap and does not move when the handle does.
struct WebRequest::Transfer {
    std::string url;
    std::string body;
    std::string contentType;
    bool post = false;
    long timeout = 0;
#ifndef __EMSCRIPTEN__
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
#endif
    bool sent = false;
    bool done = false;
    // Set by AsWait; Poll can hold the frame for such transfers.
    bool awaited = false;
    bool offline = false;  // fails at the next poll without touching the network
    WebResult result = WebResult::InProgress;
    long code = 0;
    std::string error;
#ifndef __EMSCRIPTEN__
    char errbuf[CURL_ERROR_SIZE] = {};
#endif
};

namespace {

struct Net : EngineSystem {
#ifndef __EMSCRIPTEN__
    CURLM* multi = nullptr;
#endif
    std::vector<WebRequest::Transfer*> flying;  // sent and not done
    // Released transfers kept for the next request (their texts keep their room), a few made at
    // start-up: the result screens' connection probes in play allocate nothing of their own.
    std::vector<WebRequest::Transfer*> spare;
    // Transfers handed out by Get and not yet disposed, whether sent or not.
    int live = 0;
    bool offline = false;
    bool waitForAwaited = false;
    bool installed = false;

    Net() {
        order = -2000;
        flying.reserve(16);
        spare.reserve(16);
        for (int i = 0; i < 2; ++i) {
            auto* t = new WebRequest::Transfer;
            t->url.reserve(256);
            t->error.reserve(256);
            spare.push_back(t);
        }
    }
    ~Net() override {
        for (WebRequest::Transfer* t : spare) delete t;
    }
    void BeginFrame() override { WebRequests::Poll(); }
};

Net& N() {
    static Net n;
    return n;
}

// The one place where a transfer becomes done. It also takes it off the flying list, so code
// walking that list must allow for it shrinking.
void Finish(WebRequest::Transfer* t, WebResult result, const char* error) {
    t->done = true;
    t->result = result;
    t->error.assign(error);
    auto& v = N().flying;
    v.erase(std::remove(v.begin(), v.end(), t), v.end());
}

#ifdef __EMSCRIPTEN__
void ReleaseCurl(WebRequest::Transfer*) {}
#else
// Returning the full byte count tells libcurl the data was consumed; a smaller count would abort
// the transfer.
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

// Frees the libcurl side of a transfer. The easy handle leaves the multi handle before its
// cleanup, and the header list goes last because the easy handle refers to it. Both pointers are
// nulled, so Dispose can call this again after Complete has.
void ReleaseCurl(WebRequest::Transfer* t) {
    if (t->easy) {
        if (N().multi) curl_multi_remove_handle(N().multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    }
    if (t->headers) curl_slist_free_all(t->headers);
    t->headers = nullptr;
}

// Turns libcurl's verdict into a result. The transfer is found through the private pointer set in
// Send, and the status code must be read before ReleaseCurl frees the handle. A failed transfer is
// a ConnectionError; an answer of 400 or more is a ProtocolError, so a 404 ends with the text
// "HTTP 404".
void Complete(CURL* easy, CURLcode code) {
    WebRequest::Transfer* t = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (!t) return;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t->code);
    if (code != CURLE_OK) {
        std::string why = t->errbuf[0] ? t->errbuf : curl_easy_strerror(code);
        ReleaseCurl(t);
        Finish(t, WebResult::ConnectionError, why.c_str());
    } else if (t->code >= 400) {
        ReleaseCurl(t);
        Finish(t, WebResult::ProtocolError, ("HTTP " + std::to_string(t->code)).c_str());
    } else {
        ReleaseCurl(t);
        Finish(t, WebResult::Success, "");
    }
}

#endif

// Advances everything in flight without waiting. The offline pass runs backwards because Finish
// erases from the list being walked. The multi handle stays null until a request is first sent
// online, and then there is nothing more to do.
void Drive() {
    Net& n = N();
    // Offline requests end here, one poll after they were sent, like a refused connection would.
    for (size_t i = n.flying.size(); i-- > 0;)
        if (n.flying[i]->offline) Finish(n.flying[i], WebResult::ConnectionError, "offline");
#ifndef __EMSCRIPTEN__
    if (!n.multi) return;
    int running = 0;
    curl_multi_perform(n.multi, &running);
    int left = 0;
    // Complete removes the easy handle, which invalidates the message, so the handle and result
    // are passed by value and m is not used afterwards.
    while (CURLMsg* m = curl_multi_info_read(n.multi, &left))
        if (m->msg == CURLMSG_DONE) Complete(m->easy_handle, m->data.result);
#endif
}

bool AnyAwaited() {
    for (const WebRequest::Transfer* t : N().flying)
        if (t->awaited) return true;
    return false;
}

}  // namespace

const char* WebResultName(WebResult r) {
    switch (r) {
        case WebResult::InProgress:
            return "InProgress";
        case WebResult::Success:
            return "Success";
        case WebResult::ConnectionError:
            return "ConnectionError";
        case WebResult::ProtocolError:
            return "ProtocolError";
        case WebResult::Aborted:
            return "Aborted";
    }
    return "?";
}

// Takes a spare transfer if there is one and allocates otherwise. Nothing is sent yet, which
// leaves time for SetTimeout.
WebRequest WebRequest::Get(std::string_view url) {
    WebRequest r;
    Net& n = N();
    if (n.spare.empty()) {
        r.t_ = new Transfer;
    } else {
        r.t_ = n.spare.back();
        n.spare.pop_back();
    }
    r.t_->url.assign(url);
    ++N().live;
    return r;
}

WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType) {
    WebRequest r = Get(url);
    r.t_->post = true;
    r.t_->body = std::move(body);
    r.t_->contentType = std::move(contentType);
    return r;
}

WebRequest::WebRequest(WebRequest&& o) noexcept : t_(std::exchange(o.t_, nullptr)) {}

WebRequest& WebRequest::operator=(WebRequest&& o) noexcept {
    // Whatever this handle held is disposed first, which aborts it if it is still in flight; the
    // test keeps self-assignment from doing that to itself.
    if (this != &o) {
        Dispose();
        t_ = std::exchange(o.t_, nullptr);
    }
    return *this;
}

void WebRequest::SetTimeout(float seconds) {
    // Stored in milliseconds, where 0 selects the default total timeout. 2.5 seconds becomes 2500,
    // while 0.0005 would truncate to 0 and is raised to 1. Once the request is sent, the call has
    // no effect.
    if (t_ && !t_->sent) t_->timeout = seconds > 0 ? std::max(1L, static_cast<long>(seconds * 1000)) : 0;
}

// Starts the request once; repeated calls do nothing. The transfer joins the flying list before
// anything can fail, so each failure below ends through Finish and is already done when Send
// returns, whereas an offline request waits for the next poll.
void WebRequest::Send() {
    if (!t_ || t_->sent) return;
    Net& n = N();
    // The first request registers the system whose BeginFrame does the polling.
    if (!n.installed) {
        n.installed = true;
        Engine::AddSystem(&n);
    }
    t_->sent = true;
    n.flying.push_back(t_);
    // Offline mode is sampled here, so switching it later does not affect requests already sent.
    if (n.offline) {
        t_->offline = true;
        return;
    }
#ifdef __EMSCRIPTEN__
    static bool told = false;
    if (!told) Log::Warning("Web requests are not made in the browser build: each fails as a connection error");
    told = true;
    t_->offline = true;
#else
    if (!n.multi) {
        // libcurl is loaded here, by the first request (LazyLibraries.h): without it requests fail.
        if (std::string why; !LazyLibraries::Load(LazyLibraries::Library::Curl, why)) {
            Finish(t_, WebResult::ConnectionError, ("the web request library could not be loaded: " + why).c_str());
            return;
        }
        curl_global_init(CURL_GLOBAL_DEFAULT);
        n.multi = curl_multi_init();
    }
    CURL* e = curl_easy_init();
    if (!e || !n.multi) {
        if (e) curl_easy_cleanup(e);
        Finish(t_, WebResult::ConnectionError, "the web request library could not start");
        return;
    }
    t_->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t_->url.c_str());
    // Lets Complete get from the easy handle back to its transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t_);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t_->errbuf);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, WebRequests::kMaxRedirects);
    // Only the web: no file://, no other protocol, before or after a redirect.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, WebRequests::kConnectTimeout);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t_->timeout > 0 ? t_->timeout : WebRequests::kTotalTimeout * 1000);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Hopline");
    if (t_->post) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t_->body.size()));
        // libcurl does not copy this data, so body must stay unchanged until the transfer ends.
        // The size is set explicitly, so the body may contain zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t_->body.data());
        t_->headers = curl_slist_append(nullptr, ("Content-Type: " + t_->contentType).c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t_->headers);
    }
    if (curl_multi_add_handle(n.multi, e) != CURLM_OK) {
        ReleaseCurl(t_);
        Finish(t_, WebResult::ConnectionError, "the web request could not be started");
    }
#endif
}

// Releases the transfer, aborting it if it is still in flight. The handle is emptied first, and
// from then on reports Aborted and "released". ReleaseCurl must run before the transfer is reset,
// or the libcurl pointers would be lost.
void WebRequest::Dispose() {
    if (!t_) return;
    Transfer* t = std::exchange(t_, nullptr);
    if (t->sent && !t->done) Finish(t, WebResult::Aborted, "aborted");
    ReleaseCurl(t);
    // Back to the spares, cleared; the texts keep their room.
    std::string url = std::move(t->url), body = std::move(t->body), type = std::move(t->contentType),
                error = std::move(t->error);
    *t = Transfer{};
    url.clear();
    body.clear();
    type.clear();
    error.clear();
    t->url = std::move(url);
    t->body = std::move(body);
    t->contentType = std::move(type);
    t->error = std::move(error);
    N().spare.push_back(t);
    --N().live;
}

bool WebRequest::Sent() const { return t_ && t_->sent; }
bool WebRequest::IsDone() const { return t_ && t_->done; }
WebResult WebRequest::Result() const { return t_ ? t_->result : WebResult::Aborted; }
long WebRequest::ResponseCode() const { return t_ ? t_->code : 0; }
const std::string& WebRequest::Error() const {
    static const std::string kReleased = "released";
    return t_ ? t_->error : kReleased;
}
const std::string& WebRequest::Url() const {
    static const std::string kNone;
    return t_ ? t_->url : kNone;
}

// Sends the request if needed and returns a wait that ends when it is done. The wait keeps this
// handle's address, so the handle must outlive it; a disposed handle counts as finished.
WaitUntil WebRequest::AsWait() {
    if (t_ && !t_->sent) Send();
    if (t_) t_->awaited = true;
    return WaitUntil{[](void* ctx) {
                         const WebRequest* r = static_cast<const WebRequest*>(ctx);
                         return !r->t_ || r->t_->done;
                     },
                     this};
}

void WebRequests::SetOffline(bool offline) { N().offline = offline; }
bool WebRequests::Offline() { return N().offline; }
void WebRequests::SetWaitForAwaited(bool wait) { N().waitForAwaited = wait; }
int WebRequests::Live() { return N().live; }
int WebRequests::InFlight() { return static_cast<int>(N().flying.size()); }

// Runs one step per frame, and normally returns at once. With waitForAwaited set, it stays in the
// frame until no awaited transfer is in flight; requests that are not awaited advance meanwhile
// but do not prolong it.
void WebRequests::Poll() {
    Net& n = N();
    if (n.flying.empty()) return;
    Drive();
    if (!n.waitForAwaited) return;
    // Bounded by the transfers' own timeouts; the wall-clock guard only catches a library that hangs.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kTotalTimeout + 5);
    while (AnyAwaited() && std::chrono::steady_clock::now() < giveUp) {
#ifndef __EMSCRIPTEN__
        // Sleeps until there is network activity or 50 ms have passed, so the loop does not spin.
        if (n.multi) curl_multi_poll(n.multi, nullptr, 0, 50, nullptr);
#endif
        Drive();
    }
}

#ifdef __EMSCRIPTEN__
bool WebRequests::IsValidUrl(std::string_view url, std::string& why) {
    const size_t colon = url.find("://");
    const std::string_view scheme = url.substr(0, colon == std::string_view::npos ? 0 : colon);
    if (colon == std::string_view::npos || scheme.empty()) {
        why = "is not a URL (expected http://HOST/... or https://HOST/...)";
        return false;
    }
    if (scheme != "http" && scheme != "https") {
        why = "is not an http:// or https:// address";
        return false;
    }
    // Isolates the host: "u@h:80/x" is cut to "u@h:80" and then to "h:80". A rest that is empty or
    // starts with the port's colon has no host.
    std::string_view host = url.substr(colon + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    if (host.empty() || host[0] == ':') {
        why = "has no host";
        return false;
    }
    return true;
}
#else
// Lets libcurl's own parser judge the URL. The reason in why is written only when the result is
// false.
bool WebRequests::IsValidUrl(std::string_view url, std::string& why) {
    CURLU* u = curl_url();
    if (!u) {
        why = "cannot be parsed";
        return false;
    }
    std::string s(url);
    bool ok = false;
    if (curl_url_set(u, CURLUPART_URL, s.c_str(), 0) != CURLUE_OK) {
        why = "is not a URL (expected http://HOST/... or https://HOST/...)";
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        std::string sch = scheme ? scheme : "";
        if (sch != "http" && sch != "https") why = "is not an http:// or https:// address";
        else if (!host || !*host) why = "has no host";
        else ok = true;
        // libcurl allocated both strings, so they go back through curl_free, which accepts null
        // for a part that was not found.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}
#endif

}  // namespace hop
