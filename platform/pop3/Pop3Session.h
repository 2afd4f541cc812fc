// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/AccessTokenSource.h"
#include "platform/pop3/CommandPipeline.h"
#include "platform/pop3/DocOutputEvent.h"
#include "platform/pop3/HeaderBlockParser.h"
#include "platform/pop3/MessageSizeList.h"
#include "platform/pop3/Pop3Connection.h"
#include "platform/pop3/Pop3Errors.h"
#include "platform/pop3/ServerName.h"
#include "platform/pop3/UniqueIdList.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace nuv::pop3 {

class HeaderCache;

// Time without progress, in milliseconds, after which a session ends with an error (the quit
// bound ends it silently), and the floor below which an answer counts as stalled however
// many bytes trickle in.
struct SessionTimeBounds
{
    int connect = 30000;  // resolving and connecting to one address
    int response = 60000; // each answer: silence allowed between its bytes; each handshake
    int quit = 2000;      // the answer to QUIT
    int floorBytesPerSecond = 1024;
    int floorWindowMs = 60000;
};

// Bounds on what the server controls. A message's header block past its bound is cut: the
// message is reported with the headers read so far and the cut, and the rest of its answer is
// read and dropped. The answer to TOP n 0 may hold the header block's bound and as much again
// in all (what a server sends past the blank line, or past the cut); past that it is a fault.
struct SessionSizeBounds
{
    qsizetype maxResponseLine = 8192;
    HeaderBlockParser::Limits headerBlock;
};

// What a session reports, in the order the control's events are to be delivered.
class SessionEvents
{
public:
    virtual ~SessionEvents() = default;
    virtual void sessionState(short state) = 0;
    virtual void sessionProtocolState(short state) = 0;
    virtual void sessionCount(qint64 count, QList<QByteArray> uniqueIds) = 0;
    virtual void sessionDocOutput(short state, std::shared_ptr<const HeaderCollection> headers,
                                  qint64 bytes, QByteArray data) = 0;
    virtual void sessionError(Pop3Error error, const QStringList& reasons, ErrorCause cause) = 0;
};

// One POP3 session from the greeting to QUIT, as a state machine that consumes the answers
// the pipeline matches to its commands and produces the control's events. It reads the
// mailbox and never changes it: CAPA, STLS, USER, PASS or AUTH, STAT, UIDL, LIST, TOP, RETR,
// QUIT.
//
// Messages are fetched ahead of the caller's requests, in the order 1, 2, ... that the caller
// asks for them, as many at a time as the pipeline lets go (one when the server does not
// pipeline); the caller's request for message n is answered from what has arrived, with the
// same events as when it is asked for alone. Headers fetched before in this run, found in the
// cache by unique id and size, are not fetched again. A fault that comes while messages
// fetched ahead wait for their requests is reported at the request that would have met it,
// so the caller sees the events a one-at-a-time session would have given.
class Pop3Session final : public QObject, private AnswerConsumer
{
    Q_OBJECT
public:
    // Over a connection of its own, or over the given stream (a scripted server's).
    Pop3Session(SessionEvents& events, HeaderCache& cache,
                std::unique_ptr<Pop3Stream> stream = nullptr, QObject* parent = nullptr);
    ~Pop3Session() override;

    void open(const QString& remoteHost);
    // With tokens, the log-in is SASL OAUTHBEARER or XOAUTH2 (as CAPA offers, OAUTHBEARER
    // first) with an access token from there, and password is not used; else USER and PASS.
    void authenticate(const QString& user, const QString& password,
                      AccessTokenSource* tokens = nullptr);
    void retrieve(quint16 n);
    // Ends the session; false when it is closed or ending already.
    bool quit();
    // No session, and nothing of one left to report.
    bool closed() const { return m_phase == Phase::Closed; }

    const ServerName& server() const { return m_server; }
    // The connection on real sockets; null over a scripted stream.
    const Pop3Connection* connection() const { return m_connection; }

    void setTimeBounds(const SessionTimeBounds& bounds) { m_timeBounds = bounds; }
    void setSizeBounds(const SessionSizeBounds& bounds) { m_sizeBounds = bounds; }
    void setCertificateStore(const PinnedCertificates& store);
    void setExtraTrust(const QList<QSslCertificate>& certificates);
    void setLoopbackIsRemote(bool remote) { m_loopbackIsRemote = remote; }
    void setWholeMessages(bool whole) { m_wholeMessages = whole; }

private:
    enum class Phase
    {
        Closed,
        Connecting, // resolving, connecting, TLS from the first byte
        Greeting,
        Capabilities,
        Stls,
        StlsHandshake,
        AwaitingAuthenticate,
        LoggingIn,
        Listing,     // STAT, UIDL, LIST
        Transaction, // messages fetched and handed over
        Draining,    // a fault waits for the request it belongs to; messages before it are here
        Quitting,
    };

    // How a failing session ends: with a polite QUIT when the stream is still in step.
    enum class Ending
    {
        SendQuit,
        Abort,
    };

    enum Kind
    {
        Greeting,
        Capa,
        Stls,
        User,
        Pass,
        Stat,
        Uidl,
        List,
        Message, // TOP or RETR
        Quit,
        Auth,
        AuthResponse, // a line of the client's in a SASL exchange
    };

    // One message, fetched or being fetched, and what of it the caller has not been told.
    struct Fetch
    {
        enum class Stage
        {
            Asked,
            Begun,
            HeadersDone,
            Ended,
        };
        struct Chunk
        {
            qint64 bytesAfter;
            QByteArray data;
        };

        quint32 number = 0;
        bool headersOnly = false;
        bool requested = false;
        bool fromCache = false;
        Stage stage = Stage::Asked;
        std::shared_ptr<const HeaderCollection> headers;
        QString cut; // why the header block was cut; empty when it was read whole
        qint64 headerBytes = 0;
        qint64 bytes = 0;
        std::vector<Chunk> chunks; // arrived before the request; empty, it holds no memory
    };

    struct Fault
    {
        Pop3Error error;
        QStringList reasons;
        ErrorCause cause;
    };

    // AnswerConsumer
    Read answerStatus(const Pop3Command& command, const QByteArray& line) override;
    Read blockLine(const Pop3Command& command, const QByteArray& line) override;
    void blockData(const Pop3Command& command, QByteArray data) override;
    void blockEnd(const Pop3Command& command) override;
    bool lineTooLong(const Pop3Command& command, qsizetype maxLine, bool inBlock) override;
    void answerTimedOut(const Pop3Command& command, const QString& reason) override;

    void connectionReady();
    void connectionClosedByPeer();
    void send(Kind kind, const QByteArray& text, Pop3Command::Answer answer, quint32 number = 0);
    void askCapabilities();
    void noteCapability(const QByteArray& line);
    void afterCapabilities();
    void sessionReady();
    bool plainTextAllowed() const;
    void askForToken(bool fresh);
    void tokenAnswered(const AccessTokenAnswer& answer);
    Read saslAnswer(const QByteArray& line);
    void startListing();
    void listingAnswered();
    void startFetching();

    Read fetchStatus(bool ok, const QStringList& text);
    Read headerLine(const QByteArray& line);
    void headersDone(Fetch& fetch);
    void cutHeaders(Fetch& fetch, const QString& reason);
    void emitHeaders(const Fetch& fetch);
    void bodyData(Fetch& fetch, QByteArray data);
    // After bytes that are dropped: a headers-only answer past its bound is a fault.
    void checkHeadersOnlyBound(const Fetch& fetch);
    void fetchEnded();
    // The fetch whose answer is being read, or null.
    Fetch* reading();
    void clearFetches();
    void popFrontFetch();
    void prefetch();
    void addFetch(quint32 number);
    void restartFetchesAt(quint32 number);
    void fallBackToRetr();
    // Hands the caller what has come of the fetch; the bytes of data released.
    qint64 replay(Fetch& fetch);
    void deliverSoFar();
    void releaseAhead(qint64 bytes);
    void emitDoc(short state, const Fetch& fetch, qint64 bytes, QByteArray data = {});
    void endOpenRequest();
    void endEmptyRequest();

    void fail(Pop3Error error, const QStringList& reasons, Ending ending,
              ErrorCause cause = ErrorCause::General);
    void endConnection(Ending ending);
    void sendQuit();
    void closeConnection();
    void wipePassword();

    SessionEvents& m_events;
    HeaderCache& m_cache;
    std::unique_ptr<Pop3Stream> m_stream;
    Pop3Connection* m_connection = nullptr; // m_stream, when it is one
    CommandPipeline m_pipeline;
    SessionTimeBounds m_timeBounds;
    SessionSizeBounds m_sizeBounds;
    bool m_loopbackIsRemote = false;
    bool m_wholeMessages = false;

    Phase m_phase = Phase::Closed;
    ServerName m_server;
    // What the last CAPA answer offered; TOP stays in use until the server refuses it.
    bool m_stlsOffered = false;
    bool m_topOffered = false;
    bool m_uidlOffered = false;
    bool m_pipeliningOffered = false;
    bool m_useTop = false;
    bool m_oauthBearerOffered = false;
    bool m_xoauth2Offered = false;
    QByteArray m_password8; // kept from authenticate until PASS is sent

    // A log-in by token.
    struct SaslLogIn
    {
        QString user;
        QByteArray mechanism;
        QByteArray pendingResponse; // the first message, when too long for the AUTH line
        bool challenged = false;    // the server's error challenge has been answered
        bool retried = false;       // the token was refused once and a fresh one asked for
        QStringList reasons;
    };
    AccessTokenSource* m_tokens = nullptr;
    SaslLogIn m_sasl;
    quint64 m_tokenRequest = 0; // an answer to an older request is dropped

    qint64 m_count = 0;
    int m_listingLeft = 0;
    bool m_listingAhead = false;      // UIDL and LIST went with STAT
    bool m_fetchingFromCount = false; // the fetches went behind them, from the count on
    std::optional<UniqueIdList> m_uidlListing;
    std::optional<MessageSizeList> m_sizeListing;
    QList<QByteArray> m_ids;
    QList<qint64> m_sizes;

    std::deque<Fetch> m_fetches; // in the order requested or predicted; the first is the open one
    size_t m_readingIndex = 0;   // where reading() last found the fetch being read
    quint32 m_predicted = 1;     // the next message to fetch ahead
    quint32 m_lastPredicted = 0;
    bool m_open = false; // a request of the caller has not had its end yet
    std::optional<HeaderBlockParser> m_parser;
    qint64 m_aheadBytes = 0; // data held for requests not made yet
    std::shared_ptr<const HeaderCollection> m_noHeaders;

    std::optional<Fault> m_deferred;
    bool m_connectionGone = false; // while draining
};

} // namespace nuv::pop3
