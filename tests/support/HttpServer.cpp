/*
 * Accepts connections on one thread and hands each to a worker, which reads a single request,
 * records it, asks the handler for a reply, acts on it and closes the connection. Waits on sockets
 * are cut into 20 ms polls so that the threads notice stop_ and the destructor can join them. The
 * handler runs on the worker threads, possibly several at once, so state it shares needs its own
 * protection.
 */
#include "support/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace hoptest {

namespace {

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Binding to port 0 lets the system pick a free port, which getsockname then reads back. On
// failure the result is -1 and port is left as it was.
int Listen(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Waits up to ms for fd to be readable; false on timeout.
bool Readable(int fd, int ms) {
    // poll also reports a hang-up or an error, so true means that recv will not block, not that
    // there are bytes to read.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

}  // namespace

// The socket and port are set before the acceptor starts, since that thread reads listen_ without
// a lock.
HttpServer::HttpServer(Handler handler) : handler_(std::move(handler)) {
    listen_ = Listen(port_);
    acceptor_ = std::thread([this] { Accept(); });
}

HttpServer::~HttpServer() {
    // The acceptor is joined first because it adds to workers_; after that the list is fixed and
    // its threads can be joined. The listening socket is closed once no thread uses it.
    stop_ = true;
    acceptor_.join();
    for (std::thread& t : workers_) t.join();
    if (listen_ >= 0) ::close(listen_);
}

std::string HttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpRequest> HttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int HttpServer::RefusedPort() {
    int port = 0;
    int fd = Listen(port);
    if (fd >= 0) ::close(fd);
    return port;
}

void HttpServer::Accept() {
    while (!stop_) {
        if (listen_ < 0 || !Readable(listen_, 20)) continue;
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

void HttpServer::Serve(int fd) {
    std::string in;
    char buf[4096];
    size_t headEnd = std::string::npos;
    size_t need = 0;
    // Reads the head, then Content-Length bytes of body; gives up when the server stops.
    while (!stop_) {
        // The 4 is the blank line's "\r\n\r\n": a head ending at 60 with a body of 5 is complete
        // at 69 bytes.
        if (headEnd != std::string::npos && in.size() >= headEnd + 4 + need) break;
        if (!Readable(fd, 20)) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        in.append(buf, static_cast<size_t>(n));
        // The search covers everything received so far, so an end of head split over two reads is
        // still found.
        if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
            std::string head = in.substr(0, headEnd);
            // Header names ignore case, so a lowered copy is searched; the path and body are later
            // cut from the untouched input.
            for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t cl = head.find("content-length:");
            if (cl != std::string::npos) need = std::stoul(head.substr(cl + 15));
        }
    }
    if (stop_) {
        ::close(fd);
        return;
    }
    HttpRequest req;
    // For "GET /ok HTTP/1.1" the spaces are at 3 and 7, which gives the method "GET" and the path
    // "/ok".
    size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
    req.method = in.substr(0, sp1);
    req.path = in.substr(sp1 + 1, sp2 - sp1 - 1);
    req.body = in.substr(headEnd + 4, need);
    {
        // Recording comes before the handler, so a test can see a request whose reply hangs or is
        // dropped.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(req);
    }
    HttpReply reply = handler_(req);
    if (reply.mode == HttpReply::Mode::Hang) {
        while (!stop_) {
            // Further bytes are read and thrown away; an end or error from the client counts as a
            // hang ended, a server stop does not.
            if (Readable(fd, 20) && ::recv(fd, buf, sizeof buf, 0) <= 0) {
                ++hangsEnded_;
                break;
            }
        }
    } else if (reply.mode == HttpReply::Mode::Answer) {
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
        if (!reply.location.empty()) out += "Location: " + reply.location + "\r\n";
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        size_t off = 0;
        while (off < out.size()) {
            // send may take part of the data, hence the offset. MSG_NOSIGNAL turns a vanished
            // client into an error instead of a SIGPIPE that would end the test process.
            ssize_t n = ::send(fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
            if (n <= 0) break;
            off += static_cast<size_t>(n);
        }
    }
    ::close(fd);
}

}  // namespace hoptest
