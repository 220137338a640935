// HTTP GET against a server on 127.0.0.1 that the test runs itself.
#if defined(QUORANE_HAS_DESKTOP)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "backends/common/lazy_http.h"
#include "backends/common/pool_tasks.h"
#include "backends/network/curl_http.h"
#include "services_support.h"

namespace quorane::backend {
namespace {

using platform::HttpResult;
using testing_desktop::waitFor;

// Answers every connection with `respond(fd)` on its own thread; a respond that returns early closes it.
class TestServer {
public:
    // The accept thread starts on the last line, once the socket listens and port_ is known, so
    // url() is valid as soon as the constructor returns. A client that connects before the first
    // accept waits in the listen backlog. connections_ is declared after thread_, so starting the
    // thread from the initializer list would let it touch a vector that does not exist yet.
    explicit TestServer(std::function<void(int, const std::atomic<bool>&)> respond) : respond_(std::move(respond)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so servers in parallel test runs do not
        // collide. getsockname below reads back the number it chose.
        addr.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { acceptLoop(); });
    }
    // The order matters: stop_ ends the accept loop and the waiting handlers, and the accept
    // thread is joined before connections_ is walked because that thread is the one appending to
    // it. A respond that neither returns nor watches its stop argument would block the join here
    // forever.
    ~TestServer() {
        stop_ = true;
        thread_.join();
        for (auto& t : connections_) t.join();
        ::close(listen_);
    }
    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Reads the request head.
    static std::string readRequest(int fd) {
        std::string head;
        char buf[1024];
        // The head may arrive in several pieces, so it is searched again after each one. A closed
        // or failed connection ends the loop and returns what came so far.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, std::size_t(n));
        }
        return head;
    }
    static void sendAll(int fd, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            // MSG_NOSIGNAL turns a write to a client that has hung up into an error return;
            // otherwise SIGPIPE would end the whole test process. send may also take only part of
            // the data, hence the running offset.
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += std::size_t(n);
        }
    }

private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // The 20 ms limit brings the loop back to check stop_ even when nobody connects. A
            // plain blocking accept would leave the destructor waiting in join.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            // One thread per connection keeps a silent client from holding up the next one. The
            // close after respond_ also marks the end of the body for answers that carry no
            // Content-Length.
            connections_.emplace_back([this, fd] {
                respond_(fd, stop_);
                ::close(fd);
            });
        }
    }
    std::function<void(int, const std::atomic<bool>&)> respond_;
    int listen_ = -1;
    int port_ = 0;
    // Set by the destructor while the accept thread and the handlers read it, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::thread> connections_;
};

// A fixed answer to any request.
std::function<void(int, const std::atomic<bool>&)> answering(std::string response) {
    // The response is copied into the closure because the server calls it after this function has
    // returned. The request is read first: closing a socket with unread input can reset the
    // connection and lose the answer.
    return [response](int fd, const std::atomic<bool>&) {
        TestServer::readRequest(fd);
        TestServer::sendAll(fd, response);
    };
}

// Accepts and never answers, until the server stops.
void silent(int fd, const std::atomic<bool>& stop) {
    // Holding the connection open leaves the client to its own timeout. The flag is checked every
    // 10 ms, so the server's destructor is not held up.
    TestServer::readRequest(fd);
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string text(const platform::Bytes& b) {
    return std::string(b.begin(), b.end());
}

// One second keeps the case that never answers short, and the 1024-byte cap is far below the
// 4096-byte bodies used to exceed it.
HttpLimits shortLimits() {
    HttpLimits l;
    l.connectTimeoutMs = 1000;
    l.totalTimeoutMs = 1000;
    l.maxBodyBytes = 1024;
    return l;
}

struct Case {
    const char* name;
    std::string response;  // empty: the server never answers
    HttpResult result;
    // 0 in the rows that end in ConnectionError, even where the server did send a status line.
    long status;
    std::string body;
    std::string contentType;
    // Must occur somewhere in error(); empty means no particular wording is expected. An empty
    // contentType is likewise not compared.
    std::string errorPart;
};

TEST(DesktopHttp, AnswersSeenOnTheMainThread) {
    const std::string big(4096, 'x');
    const std::vector<Case> cases = {
        {"good answer", "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 5\r\n\r\nhello",
         HttpResult::Success, 200, "hello", "text/plain; charset=utf-8", ""},
        {"404 keeps its body", "HTTP/1.1 404 Not Found\r\nContent-Length: 8\r\n\r\nnot here", HttpResult::ProtocolError,
         404, "not here", "", "404"},
        {"500", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", HttpResult::ProtocolError, 500, "", "", "500"},
        {"declared size over the cap", "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + big,
         HttpResult::ConnectionError, 0, "", "", "response too large"},
        {"undeclared size over the cap", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big,
         HttpResult::ConnectionError, 0, "", "", "response too large"},
        {"redirect to a local file is not followed",
         "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n", HttpResult::ConnectionError,
         0, "", "", ""},
        {"server that never answers", "", HttpResult::ConnectionError, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty response selects the handler that stays silent; otherwise the fixed answer is
        // sent. Each row gets its own server and client, so nothing carries over between rows.
        TestServer server(c.response.empty() ? std::function<void(int, const std::atomic<bool>&)>(silent)
                                             : answering(c.response));
        CurlHttp http(shortLimits());
        auto request = http.get(server.url("/file"));
        ASSERT_TRUE(waitFor([&] { return request->done(); }, 15));
        EXPECT_EQ(request->result(), c.result);
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(text(request->body()), c.body);
        if (!c.contentType.empty()) {
            EXPECT_EQ(request->contentType(), c.contentType);
        }
        // Checked apart from errorPart, so a failure without expected wording still has to explain
        // itself.
        if (c.result == HttpResult::ConnectionError) {
            EXPECT_FALSE(request->error().empty());
        }
        if (!c.errorPart.empty()) {
            EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << request->error();
        }
        if (c.result == HttpResult::Success) {
            EXPECT_DOUBLE_EQ(request->progress(), 1.0);
        }
    }
}

// A request may carry a body cap of its own below the service's; it never raises the service's cap.
TEST(DesktopHttp, ARequestCapsItsOwnBody) {
    const std::string declared = "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + std::string(4096, 'x');
    const std::string undeclared = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(4096, 'x');
    struct CapCase {
        const char* name;
        std::string response;
        std::size_t cap;
        HttpResult result;
    };
    // The first two rows fix the boundary: a 4096-byte body passes a cap of 4096 and fails one of
    // 4095, so the cap itself is still allowed. A cap of 0 means the request sets none.
    const CapCase cases[] = {
        {"a body at the request's cap", declared, 4096, HttpResult::Success},
        {"declared size over the request's cap", declared, 4095, HttpResult::ConnectionError},
        {"undeclared size over the request's cap", undeclared, 4095, HttpResult::ConnectionError},
        {"no cap of its own: the service's", declared, 0, HttpResult::Success},
        {"a cap above the service's does not raise it", declared + std::string(8192, 'x'), 1u << 30,
         HttpResult::Success},
    };
    HttpLimits limits = shortLimits();
    // Twice the 4096-byte body, so a row that fails does so because of the request's own cap.
    limits.maxBodyBytes = 8192;
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server(answering(c.response));
        CurlHttp http(limits);
        platform::HttpOptions options;
        options.maxBodyBytes = c.cap;
        auto request = http.get(server.url("/file"), options);
        ASSERT_TRUE(waitFor([&] { return request->done(); }, 15));
        EXPECT_EQ(request->result(), c.result);
        if (c.result == HttpResult::Success) {
            EXPECT_EQ(request->body().size(), 4096u);
        } else {
            // The part received before the cap was passed is not handed out: the body is empty,
            // not cut short.
            EXPECT_TRUE(request->body().empty());
            EXPECT_NE(request->error().find("response too large"), std::string::npos) << request->error();
        }
    }
}

// A body far over a request's cap is not downloaded whole: the transfer stops soon after the cap.
TEST(DesktopHttp, ABodyOverTheCapStopsTheTransfer) {
    // 60 MiB, or 960 chunks of 64 KiB. The final check allows a quarter of it, 15 MiB, which
    // leaves ample room above the 64 KiB cap for data already in flight.
    const std::size_t total = 60u << 20;
    // Added to on the connection's thread and read by the test, hence atomic. Declared before the
    // server, so it is still alive when the server's destructor joins that thread.
    std::atomic<std::size_t> sent{0};
    TestServer server([&](int fd, const std::atomic<bool>& stop) {
        TestServer::readRequest(fd);
        TestServer::sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        const std::string chunk(64 * 1024, 'x');
        while (!stop && sent < total) {
            const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            // Once the client drops the connection, send fails here and the count stops growing.
            if (n <= 0) return;
            sent += std::size_t(n);
        }
    });
    CurlHttp http;
    platform::HttpOptions options;
    options.maxBodyBytes = 64 * 1024;
    auto request = http.get(server.url("/avisos.txt"), options);
    ASSERT_TRUE(waitFor([&] { return request->done(); }, 15));
    EXPECT_EQ(request->result(), HttpResult::ConnectionError);
    EXPECT_TRUE(request->body().empty());
    // The kernel's socket buffers take a few megabytes at most once the reader is gone.
    EXPECT_LT(sent.load(), total / 4);
}

// The window's HTTP opens the network library in a task at the first request: the request is in progress
// meanwhile, then answers as the library's own; later requests go straight to it.
TEST(DesktopHttp, TheNetworkLibraryIsOpenedAtTheFirstRequest) {
    TestServer server(answering("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
    PoolTasks tasks(1);
    LazyHttp http(tasks);
    auto first = http.get(server.url("/a"));
    // Sent before any pump(), so two requests are waiting when the library opens, and both must be
    // answered.
    auto second = http.get(server.url("/b"));
    EXPECT_EQ(first->result(), HttpResult::InProgress);
    ASSERT_TRUE(waitFor(
        [&] {
            // Pumped inside the condition because the opening runs as a task of this pool.
            tasks.pump();
            return first->done() && second->done();
        },
        15));
    for (const auto& r : {first, second}) {
        EXPECT_EQ(r->result(), HttpResult::Success) << r->error();
        EXPECT_EQ(text(r->body()), "hello");
    }
    auto third = http.get(server.url("/c"));
    // No pump() in this wait: with the library open, an answer no longer depends on the task
    // queue.
    ASSERT_TRUE(waitFor([&] { return third->done(); }, 15));
    EXPECT_EQ(text(third->body()), "hello");
}

TEST(DesktopHttp, RefusedConnectionIsAConnectionError) {
    // A port that was just free and has no listener.
    int port = 0;
    {
        TestServer server(answering(""));
        port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
    }
    CurlHttp http(shortLimits());
    auto request = http.get("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(waitFor([&] { return request->done(); }));
    EXPECT_EQ(request->result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->status(), 0);
    EXPECT_FALSE(request->error().empty());
}

TEST(DesktopHttp, InProgressUntilTheAnswerComes) {
    TestServer server(silent);
    HttpLimits limits = shortLimits();
    // Far longer than the 100 ms pause below, so a timeout cannot be what ends the request.
    limits.totalTimeoutMs = 30'000;
    CurlHttp http(limits);
    auto request = http.get(server.url());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(request->done());
    EXPECT_EQ(request->result(), HttpResult::InProgress);
    EXPECT_TRUE(request->body().empty());
}

TEST(DesktopHttp, DroppingRequestsBeforeTheyFinishIsHarmless) {
    TestServer server(silent);
    HttpLimits limits = shortLimits();
    limits.totalTimeoutMs = 30'000;
    // Declared outside the block so the request outlives the service that made it.
    std::shared_ptr<platform::HttpRequest> kept;
    {
        CurlHttp http(limits);
        for (int i = 0; i < 4; ++i) http.get(server.url());  // each request is dropped at once
        kept = http.get(server.url());
        // Gives the transfers time to start, so the service is destroyed with work under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The service goes away while `kept` still waits: its transfer stops.
    }
    // Checked without waiting: the request must already be finished when the service's destructor
    // returns.
    ASSERT_TRUE(kept->done());
    EXPECT_EQ(kept->result(), HttpResult::ConnectionError);
}

}  // namespace
}  // namespace quorane::backend
#endif
