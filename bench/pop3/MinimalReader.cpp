// SPDX-License-Identifier: GPL-3.0-or-later
// The practical ceiling of this machine for a POP3 check: sends the same commands as the
// client (CAPA, USER, PASS, STAT, with --uidl UIDL, then RETR n or with --top TOP n 0 for 1..N
// one at a time, QUIT) and only scans each answer for its end, with no parsing, events or
// copies. Prints the check's wall time, measured as the client's is: from before the connection
// and the TLS set-up to the answer to QUIT. With --pipeline the fetches go out ahead of their
// answers, at most 8 KB of commands unanswered, as a pipelining client sends them, and the
// answers are counted as they stream in.
//
//   nuv_bench_pop3_minimal [--top] [--uidl] [--pipeline] HOST PORT USER PASSWORD [CA.pem]
//   (a CA means TLS from the start)
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <string>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

int fd = -1;
SSL* tls = nullptr;
char buffer[256 * 1024];

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "minimal reader: %s\n", what);
    std::exit(1);
}

long receive(char* into, size_t size)
{
    const long n = tls ? SSL_read(tls, into, int(size)) : read(fd, into, size);
    if (n <= 0)
        die("connection closed");
    return n;
}

void send(const std::string& command)
{
    const std::string line = command + "\r\n";
    const long n =
        tls ? SSL_write(tls, line.data(), int(line.size())) : write(fd, line.data(), line.size());
    if (n != long(line.size()))
        die("write failed");
}

// Reads until the end of an answer: a line for single-line answers, "\r\n.\r\n" (also
// straddling two reads, or right after the status line) for multi-line ones. Returns the
// first line.
std::string answer(bool multiLine)
{
    std::string first;
    std::string recent; // the last bytes seen, for an end split between two reads
    while (true) {
        const long n = receive(buffer, sizeof buffer);
        const char* data = buffer;
        long length = n;
        if (recent.empty()) {
            const char* newline = static_cast<const char*>(std::memchr(data, '\n', size_t(n)));
            first.append(data, newline ? size_t(newline - data + 1) : size_t(n));
            if (!newline)
                continue;
            if (!multiLine || first.compare(0, 4, "-ERR") == 0)
                return first;
            length = n - long(newline + 1 - data);
            data = newline + 1;
            recent = "\r\n";
        }
        const size_t edge = size_t(std::min<long>(length, 4));
        const std::string joint = recent + std::string(data, edge);
        if (joint.find("\r\n.\r\n") != std::string::npos ||
            memmem(data, size_t(length), "\r\n.\r\n", 5))
            return first;
        const std::string last = recent + std::string(data + length - long(edge), edge);
        recent = last.substr(last.size() - std::min<size_t>(4, last.size()));
    }
}

// Counts the ends of multi-line answers (or single-line -ERR ones) in a stream of answers.
class AnswerCounter
{
public:
    int feed(const char* data, size_t size)
    {
        int ended = 0;
        const char* end = data + size;
        for (const char* p = data; p < end; ++p) {
            switch (m_state) {
            case State::StatusStart:
                m_refused = *p == '-';
                m_state = *p == '\n' ? State::LineStart : State::Status;
                break;
            case State::Status:
                if (*p == '\n') {
                    m_state = m_refused ? State::StatusStart : State::LineStart;
                    ended += m_refused ? 1 : 0;
                }
                break;
            case State::LineStart:
                m_state = *p == '.' ? State::Dot : *p == '\n' ? State::LineStart : State::Line;
                break;
            case State::Line: {
                const void* newline = std::memchr(p, '\n', size_t(end - p));
                if (!newline) {
                    p = end - 1;
                    break;
                }
                p = static_cast<const char*>(newline);
                m_state = State::LineStart;
                break;
            }
            case State::Dot:
                m_state = *p == '\r' ? State::DotCr : State::Line;
                if (*p == '\n') {
                    m_state = State::StatusStart;
                    ++ended;
                }
                break;
            case State::DotCr:
                m_state = *p == '\n' ? State::StatusStart : State::Line;
                ended += *p == '\n' ? 1 : 0;
                break;
            }
        }
        return ended;
    }

private:
    enum class State
    {
        StatusStart,
        Status,
        LineStart,
        Line,
        Dot,
        DotCr,
    };
    State m_state = State::StatusStart;
    bool m_refused = false;
};

void fetchPipelined(int count, bool top)
{
    constexpr size_t window = 8192;
    AnswerCounter counter;
    std::vector<size_t> sizes(size_t(count) + 1);
    int sent = 0;
    int answered = 0;
    size_t inFlight = 0;
    while (answered < count) {
        if (inFlight <= window / 2 && sent < count) {
            std::string batch;
            while (sent < count) {
                const std::string command = (top ? "TOP " + std::to_string(sent + 1) + " 0"
                                                 : "RETR " + std::to_string(sent + 1)) +
                                            "\r\n";
                if (inFlight + command.size() > window)
                    break;
                batch += command;
                inFlight += command.size();
                sizes[size_t(sent++)] = command.size();
            }
            const long n = tls ? SSL_write(tls, batch.data(), int(batch.size()))
                               : write(fd, batch.data(), batch.size());
            if (n != long(batch.size()))
                die("write failed");
        }
        const long n = receive(buffer, sizeof buffer);
        for (int ended = counter.feed(buffer, size_t(n)); ended > 0; --ended)
            inFlight -= sizes[size_t(answered++)];
    }
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    bool top = false;
    bool uidl = false;
    bool pipeline = false;
    for (; argc > 1 && std::strncmp(argv[1], "--", 2) == 0; --argc, ++argv) {
        if (std::strcmp(argv[1], "--top") == 0)
            top = true;
        else if (std::strcmp(argv[1], "--uidl") == 0)
            uidl = true;
        else if (std::strcmp(argv[1], "--pipeline") == 0)
            pipeline = true;
        else
            die("unknown option");
    }
    if (argc < 5)
        die("usage: nuv_bench_pop3_minimal [--top] [--uidl] [--pipeline] HOST PORT USER PASSWORD "
            "[CA.pem]");
    const double start = now();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(std::atoi(argv[2])));
    if (inet_pton(AF_INET, argv[1], &address.sin_addr) != 1)
        die("HOST must be an IPv4 address");
    fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        die("cannot connect");
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (argc > 5) {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        if (SSL_CTX_load_verify_locations(context, argv[5], nullptr) != 1)
            die("cannot load the CA");
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        tls = SSL_new(context);
        SSL_set1_host(tls, argv[1]);
        SSL_set_fd(tls, fd);
        if (SSL_connect(tls) != 1)
            die("TLS handshake failed");
    }
    answer(false);
    send("CAPA");
    answer(true);
    send(std::string("USER ") + argv[3]);
    answer(false);
    send(std::string("PASS ") + argv[4]);
    if (answer(false).compare(0, 3, "+OK") != 0)
        die("log-in refused");
    send("STAT");
    const int count = std::atoi(answer(false).c_str() + 4);
    if (uidl && count > 0) {
        send("UIDL");
        answer(true);
    }
    if (pipeline) {
        fetchPipelined(count, top);
    } else {
        for (int i = 1; i <= count; ++i) {
            send(top ? "TOP " + std::to_string(i) + " 0" : "RETR " + std::to_string(i));
            answer(true);
        }
    }
    send("QUIT");
    answer(false);
    std::printf("messages=%d wall_s=%.4f\n", count, now() - start);
    return 0;
}
