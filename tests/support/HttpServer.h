#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for tests of web requests: every connection
// is served on its own thread by a handler that answers, redirects, hangs or drops the connection.
// Never listens on any other address.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hoptest {

struct HttpRequest {
    std::string method;
    std::string path;
    std::string body;
};

struct HttpReply {
    enum class Mode { Answer, Hang, Drop };  // Drop: close the connection without a byte of answer
    Mode mode = Mode::Answer;
    int status = 200;
    std::string body;
    std::string location;  // sent as Location when set (redirects)
};

class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    explicit HttpServer(Handler handler);
    ~HttpServer();

    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const;
    // Requests whose head and body were read, in arrival order.
    std::vector<HttpRequest> Requests() const;
    // Connections closed by the client while the server hung on them.
    int HangsEnded() const { return hangsEnded_; }

    // A port on 127.0.0.1 that refuses connections (bound, then closed).
    static int RefusedPort();

private:
    void Accept();
    void Serve(int fd);

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> hangsEnded_{0};
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace hoptest
