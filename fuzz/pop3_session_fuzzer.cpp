// SPDX-License-Identifier: GPL-3.0-or-later
// Drives whole POP3 sessions through TPOP from arbitrary server bytes, as the main window drives
// them (authenticate, messages 1..N one at a time, quit after the last, stop after an error),
// from the greeting to QUIT, with and without PIPELINING, and holds the client to what the
// window relies on: events only from the event loop, each message's events in the order
// begin, headers, data, end, a cut message's report right after its headers, nothing after
// the disconnected state, only reading commands sent, and every session reaching the
// disconnected state once the server has closed.
//
// The first byte chooses the piece size the server's bytes come in, and whether a canned
// opening (greeting, CAPA with TOP, UIDL and, by another bit, PIPELINING, and +OK to USER and
// PASS) comes before them, so that short inputs reach the transaction.
#include "platform/core/FrameworkError.h"
#include "platform/pop3/TPOP.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>

using namespace nuv::pop3;

namespace {

void fault(const char* what)
{
    std::fprintf(stderr, "session fuzzer: %s\n", what);
    std::abort();
}

// The server side: the bytes of the input, handed over piece by piece while reading is on.
class ScriptedServer final : public Pop3Stream
{
public:
    void open(const ServerName&, int, int) override
    {
        m_open = true;
        Q_EMIT hostResolved();
        Q_EMIT ready();
    }
    void startTls() override
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_encrypted = true;
                Q_EMIT secured();
            },
            Qt::QueuedConnection);
    }
    void write(const QByteArray& bytes) override
    {
        m_written += bytes;
        qsizetype end = 0;
        while ((end = m_written.indexOf("\r\n")) >= 0) {
            const QByteArray verb = m_written.first(end).split(' ').first();
            static const QList<QByteArray> reading{"CAPA", "STLS", "USER", "PASS", "STAT",
                                                   "UIDL", "LIST", "TOP",  "RETR", "QUIT"};
            if (!reading.contains(verb))
                fault("the client sent a command that is not a reading one");
            m_written.remove(0, end + 2);
        }
    }
    void flush() override {}
    void close() override { m_open = false; }
    void setReading(bool reading) override { m_reading = reading; }
    bool isOpen() const override { return m_open; }
    bool isEncrypted() const override { return m_encrypted; }
    bool peerIsLoopback() const override { return true; }

    // Hands over the next piece; false when nothing was handed over.
    bool send(const QByteArray& piece)
    {
        if (!m_open || !m_reading)
            return false;
        Q_EMIT received(piece);
        return true;
    }
    void hangUp()
    {
        if (!m_open)
            return;
        m_open = false;
        Q_EMIT closedByPeer();
    }

private:
    QByteArray m_written;
    bool m_open = false;
    bool m_encrypted = false;
    bool m_reading = true;
};

// The window's part, with the checks.
class Window
{
public:
    explicit Window(TPOP& pop) : m_pop(pop)
    {
        QObject::connect(&pop, &Ipopct::OnStateChanged, [this](short state) {
            seen();
            m_disconnected = state == StateDisconnected;
        });
        QObject::connect(&pop, &Ipopct::OnProtocolStateChanged, [this](short state) {
            seen();
            if (state == ProtocolAuthorization)
                call([this] { m_pop.Authenticate("alice", "secret"); });
        });
        QObject::connect(&pop, &Ipopct::OnRefreshMessageCount, [this](qint32 count) {
            seen();
            m_left = count;
            m_next = 1;
            if (count <= 0)
                call([this] { m_pop.Quit(); });
            else
                request();
        });
        QObject::connect(&pop, &Ipopct::OnDocOutput, [this](DocOutput& doc) {
            seen();
            document(doc);
        });
        QObject::connect(&pop, &Ipopct::OnError, [this](ErrorEvent& event) {
            seen();
            // A cut message costs only itself: it comes right after its headers, and the
            // session goes on.
            if (event.Number != ErrorMessageCut) {
                m_error = true;
                return;
            }
            if (!m_open || m_stage != DocStateHeaders || m_cut)
                fault("a cut message reported outside its headers");
            m_cut = true;
        });
    }

    bool disconnected() const { return m_disconnected; }

private:
    void seen()
    {
        if (m_inCall)
            fault("an event came from inside a call");
        if (m_disconnected)
            fault("an event came after the disconnected state");
    }

    void call(const std::function<void()>& operation)
    {
        m_inCall = true;
        try {
            operation();
        } catch (const nuv::FrameworkError&) {
            fault("the client refused a call the window makes");
        }
        m_inCall = false;
    }

    void request()
    {
        const auto number = quint16(m_next++);
        --m_left;
        m_stage = DocStateBegin - 1;
        m_cut = false;
        m_open = true;
        call([this, number] { m_pop.RetrieveMessage(number); });
    }

    void document(DocOutput& doc)
    {
        if (!m_open)
            fault("a message event without a request");
        const short state = doc.State();
        // begin, headers, data..., end; the end may come at any point.
        const bool inOrder = state == DocStateEnd ||
                             (state == DocStateBegin && m_stage < DocStateBegin) ||
                             (state == DocStateHeaders && m_stage == DocStateBegin) ||
                             (state == DocStateData && m_stage >= DocStateHeaders);
        if (!inOrder)
            fault("message events out of order");
        if (state == DocStateData && m_cut)
            fault("data of a cut message");
        m_stage = state;
        for (int i = 1; i <= doc.Headers().Count(); ++i)
            (void)doc.Headers().Item(i).Value.size();
        (void)doc.GetData();
        if (state != DocStateEnd)
            return;
        m_open = false;
        if (m_error)
            return;
        if (m_left > 0)
            request();
        else if (m_pop.State() == StateConnected)
            call([this] { m_pop.Quit(); });
    }

    TPOP& m_pop;
    bool m_inCall = false;
    bool m_disconnected = false;
    bool m_error = false;
    bool m_open = false;
    short m_stage = 0;
    bool m_cut = false;
    int m_left = 0;
    int m_next = 1;
};

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "pop3_session_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QByteArray opening(bool pipelining)
{
    return "+OK ready\r\n+OK\r\nTOP\r\nUIDL\r\n" + QByteArray(pipelining ? "PIPELINING\r\n" : "") +
           ".\r\n+OK\r\n+OK logged in\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    application();
    const size_t piece = 1 + data[0] % 64;
    QByteArray bytes = (data[0] & 0x40) != 0 ? opening((data[0] & 0x80) != 0) : QByteArray();
    bytes.append(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    auto owned = std::make_unique<ScriptedServer>();
    ScriptedServer* server = owned.get();
    TPOP pop(std::move(owned));
    pop.setSizeBounds({512, {4096, 64}});
    Window window(pop);
    pop.setRemoteHost("127.0.0.1");
    pop.setUserId("alice");
    pop.setPassword("secret");
    pop.Connect();

    qsizetype at = 0;
    int turns = 0;
    while (at < bytes.size() && !window.disconnected() && ++turns < 100000) {
        QCoreApplication::processEvents();
        if (server->send(bytes.mid(at, qsizetype(piece))))
            at += qsizetype(piece);
    }
    server->hangUp();
    for (turns = 0; !window.disconnected() && turns < 1000; ++turns)
        QCoreApplication::processEvents();
    if (!window.disconnected())
        fault("the session did not end after the server closed");
    return 0;
}
