// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/Pop3Session.h"

#include "platform/pop3/HeaderCache.h"
#include "platform/pop3/Ipopct.h"
#include "platform/pop3/SaslResponse.h"

#include <QPointer>
#include <QStringBuilder>
#include <QStringDecoder>
#include <limits>

namespace nuv::pop3 {

namespace {

// Messages fetched ahead of the caller's requests, and the data held for them, at most; the
// bytes of the commands in flight are bounded by the pipeline.
constexpr qsizetype maxFetchesAhead = 1024;
// The bound is tested after a chunk has been stored, so the held data can pass it by that last
// chunk. releaseAhead lets reading go on once the total is down to half of it.
constexpr qint64 maxAheadBytes = qint64{1024} * 1024;

// Invalid UTF-8 makes the whole line be read again as Latin-1, which has a character for each byte
// value, so nothing the server wrote is lost. A lone byte 0xE9 comes out as é.
QString serverText(const QByteArray& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

// A CR or LF inside a user id would end the command early and let the rest go out as a command of
// its own: "bob\r\nDELE 1" would delete a message. NUL is turned away too.
bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// The message count of a STAT answer ("+OK count size"), or -1 when it is not one.
qint64 messageCount(const QByteArray& line)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    // At most ten digits fit a qint64, so the conversion further down can't overflow. "+OK 3 1200"
    // gives 3; "+OK 3" has two words and gives -1; 4294967295 has ten digits but is above the
    // qint32 maximum, so it gives -1 as well. The size only has to consist of digits.
    if (words.size() < 3 || words[1].isEmpty() || words[1].size() > 10)
        return -1;
    for (const QByteArray& word : {words[1], words[2]}) {
        for (char c : word) {
            if (c < '0' || c > '9')
                return -1;
        }
    }
    const qint64 count = words[1].toLongLong();
    return count <= std::numeric_limits<qint32>::max() ? count : -1;
}

// A command line, its CRLF included, is at most this long (RFC 2449).
constexpr qsizetype maxCommandLine = 255;

// The space matters: "+OK" also starts with a plus sign and must not be taken for a continuation.
bool isContinuation(const QByteArray& line)
{
    return line == "+" || line.startsWith("+ ");
}

} // namespace

namespace {

std::unique_ptr<Pop3Stream> connectionUnlessGiven(std::unique_ptr<Pop3Stream> stream)
{
    return stream ? std::move(stream) : std::make_unique<Pop3Connection>();
}

} // namespace

// m_connection is null when the given stream is not a Pop3Connection, and the certificate setters
// then do nothing. m_noHeaders is one shared empty collection, so that document events have a
// collection to point to before any headers were read.
Pop3Session::Pop3Session(SessionEvents& events, HeaderCache& cache,
                         std::unique_ptr<Pop3Stream> stream, QObject* parent)
    : QObject(parent), m_events(events), m_cache(cache),
      m_stream(connectionUnlessGiven(std::move(stream))),
      m_connection(qobject_cast<Pop3Connection*>(m_stream.get())), m_pipeline(*m_stream, *this),
      m_noHeaders(std::make_shared<const HeaderCollection>())
{
    connect(m_stream.get(), &Pop3Stream::hostResolved, this, [this] {
        if (m_phase == Phase::Connecting)
            m_events.sessionState(StateHostResolved);
    });
    connect(m_stream.get(), &Pop3Stream::ready, this, &Pop3Session::connectionReady);
    connect(m_stream.get(), &Pop3Stream::secured, this, [this] {
        // What the server offered before the handshake may have been altered on the way.
        if (m_phase == Phase::StlsHandshake)
            askCapabilities();
    });
    connect(m_stream.get(), &Pop3Stream::closedByPeer, this, &Pop3Session::connectionClosedByPeer);
    // A failure the stream reports leaves nothing to send QUIT over, so it always ends in Abort.
    connect(m_stream.get(), &Pop3Stream::failed, this,
            [this](Pop3Error error, const QStringList& reasons, ErrorCause cause) {
                fail(error, reasons, Ending::Abort, cause);
            });
}

// Overwrites the password and any unsent token response, and outdates a token request still on its
// way.
Pop3Session::~Pop3Session()
{
    wipePassword();
}

void Pop3Session::setCertificateStore(const PinnedCertificates& store)
{
    if (m_connection)
        m_connection->setPinned(store);
}

void Pop3Session::setExtraTrust(const QList<QSslCertificate>& certificates)
{
    if (m_connection)
        m_connection->setExtraTrust(certificates);
}

// --- Operations ------------------------------------------------------------------------

void Pop3Session::open(const QString& remoteHost)
{
    // The phase has to be set before the stream is opened: the handlers of hostResolved and ready
    // ignore their signals in any other phase.
    m_phase = Phase::Connecting;
    m_deferred.reset();
    m_connectionGone = false;
    clearFetches();
    m_open = false;
    m_events.sessionState(StateConnecting);
    const auto server = parseServerName(remoteHost);
    if (!server) {
        fail(ErrorBadServerName, {remoteHost}, Ending::Abort);
        return;
    }
    m_server = *server;
    m_events.sessionState(StateResolvingHost);
    m_stream->open(m_server, m_timeBounds.connect, m_timeBounds.response);
}

// Starts one of two log-ins. Without a token source it sends USER, and the answer to that triggers
// PASS; with one it picks a SASL mechanism and waits for a token. Either way a +OK leads to
// startListing.
void Pop3Session::authenticate(const QString& user, const QString& password,
                               AccessTokenSource* tokens)
{
    if (m_phase != Phase::AwaitingAuthenticate)
        return; // the session has ended; its events are on their way
    if (hasLineBreak(user) || hasLineBreak(password)) {
        fail(ErrorInvalidCredentials, {}, Ending::SendQuit);
        return;
    }
    // The cache is tied to this server, port and user before the listing or any lookup uses it, so
    // that one mailbox's headers are not taken for another's.
    m_cache.useFor(hostAndPort(m_server.host, m_server.port), user);
    m_phase = Phase::LoggingIn;
    if (!tokens) {
        m_password8 = password.toUtf8();
        send(User, "USER " + user.toUtf8(), Pop3Command::Answer::Line);
        return;
    }
    m_sasl = SaslLogIn{};
    m_sasl.user = user;
    // OAUTHBEARER wins when both mechanisms are offered; an empty name means neither was, and the
    // log-in ends there.
    m_sasl.mechanism = m_oauthBearerOffered ? "OAUTHBEARER" : m_xoauth2Offered ? "XOAUTH2" : "";
    if (m_sasl.mechanism.isEmpty()) {
        fail(ErrorSignIn, {}, Ending::SendQuit, ErrorCause::NoSaslMechanism);
        return;
    }
    m_tokens = tokens;
    askForToken(false);
}

// Each request gets a new number and an answer counts only while its number is the latest. If
// request 1 is pending when wipePassword raises the counter to 2, the late answer to 1 is dropped.
// The QPointer covers an answer that comes after the session is destroyed.
void Pop3Session::askForToken(bool fresh)
{
    const quint64 request = ++m_tokenRequest;
    m_tokens->requestAccessToken(
        fresh, [session = QPointer<Pop3Session>(this), request](const AccessTokenAnswer& answer) {
            if (session && session->m_tokenRequest == request)
                session->tokenAnswered(answer);
        });
}

void Pop3Session::tokenAnswered(const AccessTokenAnswer& answer)
{
    if (m_phase != Phase::LoggingIn)
        return;
    if (answer.token.isEmpty()) {
        fail(ErrorSignIn, answer.reasons, Ending::SendQuit, answer.failure);
        return;
    }
    const QByteArray message =
        m_sasl.mechanism == "OAUTHBEARER"
            ? oauthBearerMessage(m_sasl.user, m_server.host, m_server.port, answer.token)
            : xoauth2Message(m_sasl.user, answer.token);
    const QByteArray response = message.toBase64();
    const QByteArray withResponse = "AUTH " + m_sasl.mechanism + " " + response;
    // Cleared for every attempt, so that a retry with a new token may again be told an error as a
    // challenge.
    m_sasl.challenged = false;
    m_sasl.reasons.clear();
    // A response too long for the command line follows the server's empty challenge.
    if (withResponse.size() + 2 <= maxCommandLine) {
        send(Auth, withResponse, Pop3Command::Answer::Line);
    } else {
        // "AUTH OAUTHBEARER " takes 17 bytes and CRLF 2, so a response of up to 236 bytes goes on
        // the command line. A longer one is kept here until saslAnswer sees the server's
        // continuation.
        m_sasl.pendingResponse = response;
        send(Auth, "AUTH " + m_sasl.mechanism, Pop3Command::Answer::Line);
    }
}

// Handles the answers to both AUTH and the lines sent after it. A first continuation may fetch the
// pending response, a later one is an error challenge, and +OK or -ERR ends the exchange. The
// order of the checks decides which of these a "+" line means.
AnswerConsumer::Read Pop3Session::saslAnswer(const QByteArray& line)
{
    if (isContinuation(line)) {
        if (!m_sasl.pendingResponse.isEmpty()) {
            // The exchange empties pendingResponse, so the next continuation is not answered with
            // the token again but taken as an error challenge.
            send(AuthResponse, std::exchange(m_sasl.pendingResponse, {}),
                 Pop3Command::Answer::Line);
            return {};
        }
        // The error challenge has already been answered once; another one would keep the exchange
        // going without end.
        if (m_sasl.challenged) {
            fail(ErrorBadResponse, {serverText(line)}, Ending::Abort);
            return {};
        }
        // An error, told as a challenge: the client's answer ends the exchange, and the
        // server's refusal follows. OAUTHBEARER answers with a single %x01, XOAUTH2 with
        // nothing.
        m_sasl.challenged = true;
        m_sasl.reasons = saslErrorReasons(line.mid(1));
        send(AuthResponse, m_sasl.mechanism == "OAUTHBEARER" ? QByteArray("AQ==") : QByteArray(),
             Pop3Command::Answer::Line);
        return {};
    }
    if (line.startsWith("+OK")) {
        m_tokens = nullptr;
        m_events.sessionProtocolState(ProtocolTransaction);
        startListing();
        return {};
    }
    if (line.startsWith("-ERR") && !m_sasl.retried) {
        // The token may have been revoked or have expired early: once more with a new one.
        m_sasl.retried = true;
        // True asks the source for a fresh token. The phase stays LoggingIn, which tokenAnswered
        // requires, and retried makes a second -ERR final.
        askForToken(true);
        return {};
    }
    if (!line.startsWith("-ERR")) {
        fail(ErrorBadResponse, {serverText(line)}, Ending::Abort);
        return {};
    }
    fail(ErrorLoginRefused, QStringList{serverText(line)} + m_sasl.reasons, Ending::SendQuit,
         ErrorCause::TokenRefused);
    return {};
}

void Pop3Session::retrieve(quint16 n)
{
    // Draining means a fault happened while no request was open. Messages that arrived whole are
    // still handed out one by one, and the fault is reported at the first request they can't meet.
    if (m_phase == Phase::Draining) {
        const bool predicted = !m_fetches.empty() && m_fetches.front().number == n;
        m_open = true;
        // Complete, so it is delivered like any other message, and the fault waits for a later
        // request.
        if (predicted && m_fetches.front().stage == Fetch::Stage::Ended) {
            m_fetches.front().requested = true;
            deliverSoFar();
            return;
        }
        // The request that would have met the fault: what came of it, then the fault.
        if (predicted)
            replay(m_fetches.front());
        else
            clearFetches();
        // Copied before the reset, since the events below still need it. The order is error, end
        // of the request, then clearing: endOpenRequest reads the front fetch for its headers and
        // byte count.
        const Fault fault = *m_deferred;
        m_deferred.reset();
        m_events.sessionError(fault.error, fault.reasons, fault.cause);
        endOpenRequest();
        clearFetches();
        // With the connection already gone, the disconnect that closeConnection held back is told
        // now. Otherwise QUIT is still under way, and its end reports the disconnect through the
        // Quitting phase.
        if (m_connectionGone) {
            m_phase = Phase::Closed;
            m_events.sessionState(StateDisconnected);
        } else {
            m_phase = Phase::Quitting;
        }
        return;
    }
    if (m_phase != Phase::Transaction) {
        // The session has ended and its events are on their way; the request still ends.
        endEmptyRequest();
        return;
    }
    m_open = true;
    // The front fetch is the next message in sequence. Any other number throws away what was
    // fetched ahead and starts again from there.
    if (m_fetches.empty() || m_fetches.front().number != n)
        restartFetchesAt(n);
    m_fetches.front().requested = true;
    deliverSoFar();
}

// Returns false when the session is already closed or closing, and true when this call ended it or
// set its end going.
bool Pop3Session::quit()
{
    switch (m_phase) {
    case Phase::Closed:
    case Phase::Quitting:
        return false;
    case Phase::Draining:
        // The request that would have met the fault never came, so the fault is dropped without an
        // error event.
        m_deferred.reset();
        clearFetches();
        if (m_connectionGone) {
            m_phase = Phase::Closed;
            m_events.sessionState(StateDisconnected);
        } else {
            m_phase = Phase::Quitting;
        }
        return true;
    case Phase::AwaitingAuthenticate:
        sendQuit();
        return true;
    case Phase::Transaction:
        // Inside a message the QUIT answer would come after the whole of it; between
        // messages, QUIT goes behind the answers fetched ahead, which are dropped.
        if (m_open) {
            endOpenRequest();
            closeConnection();
        } else {
            sendQuit();
        }
        return true;
    default:
        // In the phases before the mailbox is open, apart from the wait for authenticate, the
        // connection is closed without QUIT.
        closeConnection();
        return true;
    }
}

// --- Connecting, capabilities, log-in --------------------------------------------------

void Pop3Session::connectionReady()
{
    if (m_phase != Phase::Connecting)
        return;
    // The pipeline is emptied, set to one command at a time and given its bounds before the
    // greeting is awaited, so nothing of an earlier connection carries over.
    m_pipeline.clear();
    m_pipeline.setPipelining(false);
    m_pipeline.setBounds(
        {m_timeBounds.response, m_timeBounds.floorBytesPerSecond, m_timeBounds.floorWindowMs},
        m_sizeBounds.maxResponseLine);
    m_phase = Phase::Greeting;
    // This entry has no command text: the server speaks first, and the entry only gives its line
    // something to be matched to.
    Pop3Command greeting;
    greeting.what = QStringLiteral("the greeting");
    greeting.kind = Greeting;
    m_pipeline.enqueue(std::move(greeting));
}

// After QUIT the server is expected to close. At other times it is a failure, which fail may still
// hold back while fetched messages wait to be asked for.
void Pop3Session::connectionClosedByPeer()
{
    if (m_phase == Phase::Quitting) {
        closeConnection();
        return;
    }
    fail(ErrorConnectionClosed, {}, Ending::Abort);
}

void Pop3Session::send(Kind kind, const QByteArray& text, Pop3Command::Answer answer,
                       quint32 number)
{
    Pop3Command command;
    command.text = text;
    command.answer = answer;
    command.kind = kind;
    command.number = number;
    // Tells an empty answer that must go out as a bare line, as XOAUTH2 needs, from an entry with
    // nothing to send, such as the greeting.
    command.emptyLine = kind == AuthResponse && text.isEmpty();
    // The password and the token are no part of what a timeout's reason shows.
    const bool secret = kind == Pass || kind == User || kind == Auth || kind == AuthResponse;
    // A timeout on "TOP 5 0" names the full command, one on PASS only the word PASS. A SASL
    // response has no verb of its own and is shown as AUTH. The byte array behind the view lives
    // until the end of this statement, by which time the string has been built.
    command.what = QStringLiteral("the answer to ") %
                   QLatin1StringView(kind == AuthResponse ? QByteArray("AUTH")
                                     : secret             ? text.split(' ').first()
                                                          : text);
    if (kind == Quit)
        command.silenceMs = m_timeBounds.quit;
    m_pipeline.enqueue(std::move(command));
}

// Runs after the greeting and again after the TLS handshake. All flags are cleared first, so an
// offer made in plain text does not outlive the handshake.
void Pop3Session::askCapabilities()
{
    m_stlsOffered = false;
    m_topOffered = false;
    m_uidlOffered = false;
    m_pipeliningOffered = false;
    m_oauthBearerOffered = false;
    m_xoauth2Offered = false;
    m_pipeline.setPipelining(false);
    m_phase = Phase::Capabilities;
    send(Capa, "CAPA", Pop3Command::Answer::Block);
}

// Flags are only ever switched on here, so repeated lines add up. "SASL PLAIN XOAUTH2" sets just
// the XOAUTH2 flag, as PLAIN is not used. The line is put in upper case first, so the server's
// spelling doesn't matter.
void Pop3Session::noteCapability(const QByteArray& line)
{
    const QList<QByteArray> words = line.simplified().toUpper().split(' ');
    const QByteArray& name = words.first();
    if (name == "SASL") {
        m_oauthBearerOffered = m_oauthBearerOffered || words.contains("OAUTHBEARER");
        m_xoauth2Offered = m_xoauth2Offered || words.contains("XOAUTH2");
    }
    m_stlsOffered = m_stlsOffered || name == "STLS";
    m_topOffered = m_topOffered || name == "TOP";
    m_uidlOffered = m_uidlOffered || name == "UIDL";
    m_pipeliningOffered = m_pipeliningOffered || name == "PIPELINING";
}

// Reached at the end of the CAPA block and also when CAPA is refused. On a plain connection STLS
// leads back here through a second CAPA, this time encrypted, and that pass goes on to
// sessionReady.
void Pop3Session::afterCapabilities()
{
    // A plain session goes over to TLS wherever the server offers it.
    if (!m_stream->isEncrypted() && m_stlsOffered) {
        m_phase = Phase::Stls;
        send(Stls, "STLS", Pop3Command::Answer::Line);
    } else if (m_stream->isEncrypted() || plainTextAllowed()) {
        sessionReady();
    } else {
        fail(ErrorNoEncryption, {m_server.host}, Ending::SendQuit);
    }
}

void Pop3Session::sessionReady()
{
    // Set before the events, because authenticate does nothing in any other phase and may be
    // called in response to them.
    m_phase = Phase::AwaitingAuthenticate;
    m_useTop = m_topOffered && !m_wholeMessages;
    // Only what the server offered after the handshake counts, as for every capability.
    m_pipeline.setPipelining(m_pipeliningOffered);
    m_events.sessionState(StateConnected);
    m_events.sessionProtocolState(ProtocolAuthorization);
}

// The test is on the address actually connected to, not on the name. Plain text is also accepted
// when the server name asked for it; m_loopbackIsRemote switches off the exception for this
// machine.
bool Pop3Session::plainTextAllowed() const
{
    if (m_server.plainTextAsked)
        return true;
    return !m_loopbackIsRemote && m_stream->peerIsLoopback();
}

// Besides clearing the secrets it raises the request number, which is what makes askForToken's
// callback ignore a late answer.
void Pop3Session::wipePassword()
{
    // A token on its way is no longer wanted either.
    ++m_tokenRequest;
    m_tokens = nullptr;
    m_sasl.pendingResponse.fill('\0');
    m_sasl.pendingResponse.clear();
    m_password8.fill('\0');
    m_password8.clear();
}

// --- The listing -----------------------------------------------------------------------

void Pop3Session::startListing()
{
    m_phase = Phase::Listing;
    m_count = 0;
    m_ids.clear();
    m_sizes.clear();
    // Counts the listing answers still due. Pipelined, it is 3 from the start. Otherwise it starts
    // at 1, and each answer that sends another command adds one before it is counted itself: STAT
    // goes 1, 2, 1, then UIDL 2, 1, and LIST brings it to 0.
    m_listingLeft = 1;
    m_fetchingFromCount = false;
    send(Stat, "STAT", Pop3Command::Answer::Line);
    // The ids and sizes name the messages the cache knows; with pipelining they cost no
    // round trip of their own.
    m_listingAhead = m_pipeline.pipelining() && m_uidlOffered;
    if (m_listingAhead) {
        m_listingLeft = 3;
        send(Uidl, "UIDL", Pop3Command::Answer::Block);
        send(List, "LIST", Pop3Command::Answer::Block);
    }
}

// Call once for each finished or refused listing answer; the last one opens the mailbox. A
// follow-up command must be added to m_listingLeft before this call, or the count would reach zero
// too early.
void Pop3Session::listingAnswered()
{
    if (--m_listingLeft > 0)
        return;
    m_phase = Phase::Transaction;
    // With only one of the two lists nothing can be matched, so the cache is left as it is.
    if (!m_ids.isEmpty() && !m_sizes.isEmpty())
        m_cache.keepOnlyListed(m_ids, m_sizes);
    // Fetches that were started from the count are already in flight; starting over would drop
    // them while their answers are still to come.
    if (!m_fetchingFromCount)
        startFetching();
    m_events.sessionCount(m_count, m_ids);
    prefetch();
}

// An empty mailbox leaves m_predicted at 1 and m_lastPredicted at 0, so prefetch has nothing to
// send. The count is also capped at the highest number the size list handles.
void Pop3Session::startFetching()
{
    clearFetches();
    m_open = false;
    m_aheadBytes = 0;
    m_predicted = 1;
    m_lastPredicted = quint32(std::min<qint64>(m_count, MessageSizeList::maxMessageNumber));
}

// --- Answers ---------------------------------------------------------------------------

AnswerConsumer::Read Pop3Session::answerStatus(const Pop3Command& command, const QByteArray& line)
{
    const bool ok = line.startsWith("+OK");
    const bool refused = line.startsWith("-ERR");
    // Has to come before the status check below: a "+ " continuation is neither +OK nor -ERR and
    // would be reported as a bad response.
    if (command.kind == Auth || command.kind == AuthResponse)
        return saslAnswer(line);
    // The server's text is shown only when something fails: the +OK of each of the thousands
    // of messages a check may fetch is not decoded for nothing.
    if (ok && command.kind == Message)
        return fetchStatus(ok, {});
    const QStringList text{serverText(line)};
    // QUIT is exempt because any answer to it leads to the same end, closing the connection.
    if (!ok && !refused && command.kind != Quit) {
        fail(ErrorBadResponse, text, Ending::Abort);
        return {};
    }
    const Read lines{Read::Mode::Lines, m_sizeBounds.maxResponseLine};
    switch (command.kind) {
    case Greeting:
        if (refused)
            fail(ErrorServerRefused, text, Ending::Abort);
        else
            askCapabilities();
        return {};
    case Capa:
        // A server without CAPA simply has no capabilities to offer.
        if (refused)
            afterCapabilities();
        return lines;
    case Stls:
        if (refused) {
            fail(ErrorSecureConnection, text, Ending::SendQuit); // never falls back to plain text
        } else if (m_pipeline.buffered() > 0) {
            // Bytes sent before the handshake would be read as if they came over TLS.
            fail(ErrorSecureConnection,
                 {QStringLiteral("The server sent data before the secure connection was up")},
                 Ending::Abort);
        } else {
            m_phase = Phase::StlsHandshake;
            m_stream->startTls();
        }
        return {};
    case User:
        if (refused) {
            wipePassword();
            fail(ErrorLoginRefused, text, Ending::SendQuit);
            return {};
        }
        // PASS is built first and the stored password wiped straight after, so the session keeps
        // it no longer than the log-in needs.
        send(Pass, "PASS " + m_password8, Pop3Command::Answer::Line);
        wipePassword();
        return {};
    case Pass:
        if (refused) {
            fail(ErrorLoginRefused, text, Ending::SendQuit);
            return {};
        }
        m_events.sessionProtocolState(ProtocolTransaction);
        startListing();
        return {};
    case Stat: {
        const qint64 count = refused ? -1 : messageCount(line);
        if (count < 0) {
            fail(refused ? ErrorServerRefused : ErrorBadResponse, text, Ending::SendQuit);
            return {};
        }
        m_count = count;
        // Without pipelining, UIDL is sent only now that STAT has shown the mailbox isn't empty,
        // and LIST follows once UIDL ends.
        if (!m_listingAhead && m_uidlOffered && count > 0) {
            ++m_listingLeft;
            send(Uidl, "UIDL", Pop3Command::Answer::Block);
        } else if (m_listingAhead && m_cache.size() == 0) {
            // Nothing is known of this mailbox, so every message is fetched whatever the
            // listing says: the fetches go now, behind UIDL and LIST, and the server answers
            // them without waiting for the listing to be read here.
            m_fetchingFromCount = true;
            startFetching();
            prefetch();
        }
        listingAnswered();
        return {};
    }
    case Uidl:
        // Without the ids the check still runs: they are only offered to the caller.
        if (refused) {
            listingAnswered();
            return {};
        }
        // STAT is answered before UIDL even when pipelined, so m_count is known here and bounds
        // the number of lines accepted.
        m_uidlListing.emplace(m_count);
        return lines;
    case List:
        if (refused) {
            listingAnswered();
            return {};
        }
        m_sizeListing.emplace(m_count);
        return lines;
    case Message:
        return fetchStatus(ok, text);
    case Quit:
        closeConnection();
        return {};
    case Auth:
    case AuthResponse:
        return {};
    }
    return {};
}

AnswerConsumer::Read Pop3Session::blockLine(const Pop3Command& command, const QByteArray& line)
{
    const Read lines{Read::Mode::Lines, m_sizeBounds.maxResponseLine};
    switch (command.kind) {
    case Capa:
        noteCapability(line);
        return lines;
    case Uidl:
        if (m_uidlListing->addLine(line) == UniqueIdList::Result::TooMany)
            fail(ErrorLimitExceeded,
                 {QStringLiteral("The unique-id listing has more lines than the %1 messages of "
                                 "the mailbox")
                      .arg(m_count)},
                 Ending::Abort);
        return lines;
    case List:
        if (m_sizeListing->addLine(line) == MessageSizeList::Result::TooMany)
            fail(ErrorLimitExceeded,
                 {QStringLiteral("The size listing has more lines than the %1 messages of the "
                                 "mailbox")
                      .arg(m_count)},
                 Ending::Abort);
        return lines;
    case Message:
        return headerLine(line);
    default:
        return lines;
    }
}

void Pop3Session::blockData(const Pop3Command& command, QByteArray data)
{
    if (command.kind != Message)
        return;
    if (Fetch* fetch = reading()) {
        // Counted before the data is passed on, so each document event carries the total including
        // its own chunk.
        fetch->bytes += data.size();
        // A body where only headers were asked for, and the rest of a cut message, are read
        // to their end and dropped.
        if (fetch->headersOnly || !fetch->cut.isEmpty())
            checkHeadersOnlyBound(*fetch);
        else
            bodyData(*fetch, std::move(data));
    }
}

void Pop3Session::blockEnd(const Pop3Command& command)
{
    switch (command.kind) {
    case Capa:
        afterCapabilities();
        return;
    case Uidl:
        // The list is taken over before the counter can reach zero, since listingAnswered hands
        // m_ids to the cache and to the caller.
        m_ids = m_uidlListing->finish();
        m_uidlListing.reset();
        if (!m_listingAhead) {
            ++m_listingLeft;
            send(List, "LIST", Pop3Command::Answer::Block);
        }
        listingAnswered();
        return;
    case List:
        m_sizes = m_sizeListing->finish();
        m_sizeListing.reset();
        listingAnswered();
        return;
    case Message:
        fetchEnded();
        return;
    default:
        return;
    }
}

// Returns true only where the message is cut and the session goes on. That needs a parser, meaning
// the fetch is still in its headers; any other overlong line ends the session and returns false.
bool Pop3Session::lineTooLong(const Pop3Command& command, qsizetype maxLine, bool inBlock)
{
    Fetch* fetch = inBlock && command.kind == Message ? reading() : nullptr;
    if (fetch && m_parser) {
        // A header line longer than the whole block: the block is cut where the line starts.
        cutHeaders(*fetch, QStringLiteral("The header block is larger than %1 bytes").arg(maxLine));
        return true;
    }
    QString reason = QStringLiteral("A response line is longer than %1 bytes");
    if (inBlock && command.kind == Capa)
        reason = QStringLiteral("A capability line is longer than %1 bytes");
    else if (inBlock && command.kind == Uidl)
        reason = QStringLiteral("A unique-id line is longer than %1 bytes");
    else if (inBlock && command.kind == List)
        reason = QStringLiteral("A size line is longer than %1 bytes");
    fail(ErrorLimitExceeded, {reason.arg(maxLine)}, Ending::Abort);
    return false;
}

void Pop3Session::answerTimedOut(const Pop3Command& command, const QString& reason)
{
    if (command.kind == Quit) {
        closeConnection(); // a server that never answers QUIT is no error
        return;
    }
    fail(ErrorTimeout, {reason}, Ending::Abort);
}

// --- Messages --------------------------------------------------------------------------

Pop3Session::Fetch* Pop3Session::reading()
{
    // Answers end in order, so the search goes on from the last one found.
    for (auto i = std::min(m_readingIndex, m_fetches.size()); i < m_fetches.size(); ++i) {
        Fetch& fetch = m_fetches[i];
        // Entries from the cache have no answer on the wire, so they are passed over; counting one
        // would give a message's lines to the wrong entry.
        if (!fetch.fromCache && fetch.stage != Fetch::Stage::Ended) {
            m_readingIndex = i;
            return &fetch;
        }
    }
    // Left at the end, so that the next fetch appended is where the search starts.
    m_readingIndex = m_fetches.size();
    return nullptr;
}

void Pop3Session::clearFetches()
{
    m_fetches.clear();
    m_readingIndex = 0;
}

// The entries move up by one, and the index must move with them to stay on the same fetch.
void Pop3Session::popFrontFetch()
{
    m_fetches.pop_front();
    if (m_readingIndex > 0)
        --m_readingIndex;
}

// Opens the message whose answer is next on the wire. An unrequested one only records its stage
// here, and replay emits the events when the caller asks for it.
AnswerConsumer::Read Pop3Session::fetchStatus(bool ok, const QStringList& text)
{
    Fetch* fetch = reading();
    if (!fetch)
        return {};
    if (!ok && fetch->headersOnly) {
        // TOP is optional: a server that refuses it gets RETR from now on.
        fallBackToRetr();
        return {};
    }
    if (!ok) {
        fail(ErrorServerRefused, text, Ending::SendQuit);
        return {};
    }
    fetch->stage = Fetch::Stage::Begun;
    m_parser.emplace(m_sizeBounds.headerBlock);
    if (fetch->requested)
        emitDoc(DocStateBegin, *fetch, 0);
    // A single header line may be as long as the whole block, so a longer one reaches lineTooLong
    // and cuts the message instead of failing the session.
    return {Read::Mode::Lines, m_sizeBounds.headerBlock.maxBlockSize};
}

AnswerConsumer::Read Pop3Session::headerLine(const QByteArray& line)
{
    Fetch* fetch = reading();
    if (!fetch || !m_parser)
        return {Read::Mode::Data};
    // Lines come without their CRLF; the 2 puts it back into the count.
    fetch->bytes += line.size() + 2;
    switch (m_parser->addLine(line)) {
    case HeaderBlockParser::Result::Added:
        return {Read::Mode::Lines, m_sizeBounds.headerBlock.maxBlockSize};
    case HeaderBlockParser::Result::TooLarge:
        cutHeaders(*fetch, QStringLiteral("The header block is larger than %1 bytes")
                               .arg(m_sizeBounds.headerBlock.maxBlockSize));
        return {Read::Mode::Data};
    case HeaderBlockParser::Result::TooMany:
        cutHeaders(*fetch, QStringLiteral("The message has more than %1 header lines")
                               .arg(m_sizeBounds.headerBlock.maxCount));
        return {Read::Mode::Data};
    case HeaderBlockParser::Result::EndOfHeaders:
        headersDone(*fetch);
        return {Read::Mode::Data};
    case HeaderBlockParser::Result::NotAHeader:
        // No empty line before the body: this line is the body's first.
        headersDone(*fetch);
        // The line was consumed as a possible header, so it is passed on as data with its line end
        // restored.
        if (fetch->headersOnly)
            checkHeadersOnlyBound(*fetch);
        else
            bodyData(*fetch, line + "\r\n");
        return {Read::Mode::Data};
    }
    return {Read::Mode::Data};
}

// Shared by the normal end of the headers, a cut, and a message that ends within them. Dropping
// the parser marks the header part as over.
void Pop3Session::headersDone(Fetch& fetch)
{
    fetch.headers = std::make_shared<const HeaderCollection>(m_parser->finish());
    m_parser.reset();
    fetch.headerBytes = fetch.bytes;
    fetch.stage = Fetch::Stage::HeadersDone;
    if (fetch.requested)
        emitHeaders(fetch);
}

void Pop3Session::cutHeaders(Fetch& fetch, const QString& reason)
{
    // One sender's message costs only itself: it is shown with what was read of it.
    fetch.cut = reason;
    // The reason is set first: headersDone may emit the headers at once, and emitHeaders reports
    // the cut only if it finds one. It also makes blockData drop the rest of the message.
    headersDone(fetch);
}

void Pop3Session::emitHeaders(const Fetch& fetch)
{
    emitDoc(DocStateHeaders, fetch, fetch.headerBytes);
    if (!fetch.cut.isEmpty())
        m_events.sessionError(ErrorMessageCut, {fetch.cut}, ErrorCause::General);
}

void Pop3Session::checkHeadersOnlyBound(const Fetch& fetch)
{
    // Twice the header bound leaves room beyond a full block: with a bound of 65536 bytes, the
    // answer fails once it passes 131072. It is widened before multiplying so it can't overflow an
    // int.
    const qint64 bound = 2 * qint64(m_sizeBounds.headerBlock.maxBlockSize);
    if (fetch.headersOnly && fetch.bytes > bound)
        fail(ErrorLimitExceeded,
             {QStringLiteral("The answer to TOP %1 0 goes on past %2 bytes")
                  .arg(fetch.number)
                  .arg(bound)},
             Ending::Abort);
}

// For an open request the data goes straight to the caller. Otherwise it is stored with the
// running total, so that replay reports the same byte counts as live delivery.
void Pop3Session::bodyData(Fetch& fetch, QByteArray data)
{
    if (fetch.requested) {
        emitDoc(DocStateData, fetch, fetch.bytes, std::move(data));
        return;
    }
    m_aheadBytes += data.size();
    fetch.chunks.push_back({fetch.bytes, std::move(data)});
    // Held back until the caller asks: the server's bytes wait in the kernel meanwhile.
    if (m_aheadBytes > maxAheadBytes)
        m_pipeline.setPaused(true);
}

void Pop3Session::fetchEnded()
{
    Fetch* fetch = reading();
    if (!fetch)
        return;
    // No empty line and no body came, so the headers are finished here.
    if (fetch->stage != Fetch::Stage::HeadersDone && m_parser)
        headersDone(*fetch);
    fetch->stage = Fetch::Stage::Ended;
    if (fetch->headersOnly) {
        // Message numbers start at 1 and list positions at 0. Headers are kept only when both id
        // and size are known, since the cache is searched by the two together.
        const auto index = qsizetype(fetch->number) - 1;
        if (index >= 0 && index < m_ids.size() && index < m_sizes.size())
            m_cache.keep(m_ids[index], m_sizes[index], {fetch->headers, fetch->bytes, fetch->cut});
    }
    if (fetch->requested) {
        // The End event needs the fetch, and popFrontFetch destroys it, so the order can't be
        // swapped. A requested fetch is at the front, which is why the front is popped.
        emitDoc(DocStateEnd, *fetch, fetch->bytes);
        m_open = false;
        popFrontFetch();
    }
    prefetch();
}

void Pop3Session::prefetch()
{
    if (m_phase != Phase::Transaction && !(m_phase == Phase::Listing && m_fetchingFromCount))
        return;
    // Messages waiting to be asked for count towards the limit too, so the window moves on only as
    // the caller takes them.
    while (qsizetype(m_fetches.size()) < maxFetchesAhead && m_predicted <= m_lastPredicted)
        addFetch(m_predicted++);
}

void Pop3Session::addFetch(quint32 number)
{
    Fetch fetch;
    fetch.number = number;
    fetch.headersOnly = m_useTop;
    const auto index = qsizetype(number) - 1;
    if (m_useTop && index >= 0 && index < m_ids.size() && index < m_sizes.size()) {
        // A cache hit becomes a finished fetch without any command, and is delivered in its turn
        // like one that was read from the server.
        if (const HeaderCache::Entry* kept = m_cache.find(m_ids[index], m_sizes[index])) {
            fetch.fromCache = true;
            fetch.stage = Fetch::Stage::Ended;
            fetch.headers = kept->headers;
            fetch.cut = kept->cut;
            fetch.headerBytes = kept->bytes;
            fetch.bytes = kept->bytes;
            m_fetches.push_back(std::move(fetch));
            return;
        }
    }
    // Queued before the command is sent, so that reading finds the entries in the order of their
    // answers.
    m_fetches.push_back(std::move(fetch));
    const QByteArray digits = QByteArray::number(number);
    if (m_useTop)
        send(Message, "TOP " % digits % " 0", Pop3Command::Answer::Block, number);
    else
        send(Message, "RETR " % digits, Pop3Command::Answer::Block, number);
}

void Pop3Session::restartFetchesAt(quint32 number)
{
    // Not the message predicted: what was fetched ahead is dropped.
    m_pipeline.discardAll();
    // Reading may have been paused for data that is now dropped; left paused, the new answer would
    // not be read.
    m_pipeline.setPaused(false);
    clearFetches();
    m_parser.reset();
    m_aheadBytes = 0;
    addFetch(number);
    // With 10 messages, asking for 4 predicts 5 next. Asking for 10, or for a number outside 1 to
    // 10, gives 11, which is past the end and stops prefetching.
    m_predicted = number >= 1 && number < m_lastPredicted ? number + 1 : m_lastPredicted + 1;
}

void Pop3Session::fallBackToRetr()
{
    m_useTop = false;
    // The refused message is asked for again, whole, and every one after it.
    const Fetch* refused = reading();
    // Number and request flag are copied because the entry itself is removed below. The flag has
    // to carry over, or the caller's open request would get no events from the new fetch.
    const quint32 from = refused->number;
    const bool requested = refused->requested;
    m_pipeline.discardAll();
    m_pipeline.setPaused(false);
    while (!m_fetches.empty() && &m_fetches.back() != refused)
        m_fetches.pop_back();
    m_fetches.pop_back();
    m_parser.reset();
    // Whatever stays in the queue came from TOP or the cache and holds no body data, so zero is
    // the true total.
    m_aheadBytes = 0;
    addFetch(from);
    m_fetches.back().requested = requested;
    m_predicted = from + 1;
    prefetch();
}

// Emits what was held back in the order it arrived, as far as the fetch has got; the comparisons
// rely on the stages being declared in that order. Returns the number of body bytes handed over,
// for releaseAhead.
qint64 Pop3Session::replay(Fetch& fetch)
{
    if (fetch.stage >= Fetch::Stage::Begun)
        emitDoc(DocStateBegin, fetch, 0);
    if (fetch.stage >= Fetch::Stage::HeadersDone)
        emitHeaders(fetch);
    qint64 released = 0;
    for (Fetch::Chunk& chunk : fetch.chunks) {
        released += chunk.data.size();
        emitDoc(DocStateData, fetch, chunk.bytesAfter, std::move(chunk.data));
    }
    fetch.chunks.clear();
    return released;
}

// Needs a front fetch already marked as requested. What has arrived goes out now; if the message
// is still being read, the rest is emitted live by the answer handlers.
void Pop3Session::deliverSoFar()
{
    Fetch& fetch = m_fetches.front();
    const qint64 released = replay(fetch);
    // Remembered by value, because popFrontFetch destroys the entry that fetch refers to.
    const bool ended = fetch.stage == Fetch::Stage::Ended;
    if (ended) {
        emitDoc(DocStateEnd, fetch, fetch.bytes);
        m_open = false;
        popFrontFetch();
    }
    releaseAhead(released);
    if (ended)
        prefetch();
}

void Pop3Session::releaseAhead(qint64 bytes)
{
    m_aheadBytes -= bytes;
    // Reading stops above 1048576 held bytes and goes on at 524288 or fewer; the gap keeps it from
    // switching with every chunk.
    if (m_aheadBytes <= maxAheadBytes / 2 && m_phase == Phase::Transaction)
        m_pipeline.setPaused(false);
}

void Pop3Session::emitDoc(short state, const Fetch& fetch, qint64 bytes, QByteArray data)
{
    // The Begin event carries the empty collection even if the headers are already there, so
    // replayed messages look the same as live ones.
    const bool withHeaders = state != DocStateBegin && fetch.headers;
    m_events.sessionDocOutput(state, withHeaders ? fetch.headers : m_noHeaders, bytes,
                              std::move(data));
}

// Closes a request the session can't complete, so the caller still gets its End. The flag is
// cleared before the event, which keeps a second call from ending the request twice.
void Pop3Session::endOpenRequest()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_fetches.empty()) {
        m_events.sessionDocOutput(DocStateEnd, m_noHeaders, 0, {});
        return;
    }
    const Fetch& fetch = m_fetches.front();
    emitDoc(DocStateEnd, fetch, fetch.bytes);
}

void Pop3Session::endEmptyRequest()
{
    m_events.sessionDocOutput(DocStateEnd, m_noHeaders, 0, {});
}

// --- Ending ----------------------------------------------------------------------------

void Pop3Session::fail(Pop3Error error, const QStringList& reasons, Ending ending, ErrorCause cause)
{
    // Only the first failure is reported. While draining, a further one just closes the
    // connection, and the fault already recorded stays the one to be told.
    if (m_phase == Phase::Closed || m_phase == Phase::Draining) {
        if (m_phase == Phase::Draining)
            closeConnection();
        return;
    }
    m_parser.reset();
    m_uidlListing.reset();
    m_sizeListing.reset();
    wipePassword();
    if (m_phase == Phase::Transaction && !m_open && !m_fetches.empty()) {
        // Messages before the failing one arrived whole; they are handed over as asked for,
        // and the failing one's beginning and the fault at the request for it.
        if (const Fetch* failing = reading()) {
            // Everything behind the failing message is dropped, leaving it last in the queue. If
            // no answer was being read, all entries are complete and stay.
            while (&m_fetches.back() != failing)
                m_fetches.pop_back();
        }
        m_aheadBytes = 0;
        m_pipeline.setPaused(false);
        m_deferred = Fault{error, reasons, cause};
        m_phase = Phase::Draining;
        // Cleared before endConnection, which may close the connection and set it again.
        m_connectionGone = false;
        endConnection(ending);
        return;
    }
    // The error comes before the End of the open request, and the fetches are cleared last because
    // endOpenRequest takes its headers and count from the front one.
    m_events.sessionError(error, reasons, cause);
    endOpenRequest();
    clearFetches();
    endConnection(ending);
}

void Pop3Session::endConnection(Ending ending)
{
    if (ending == Ending::SendQuit && m_stream->isOpen())
        sendQuit();
    else
        closeConnection();
}

void Pop3Session::sendQuit()
{
    if (!m_stream->isOpen()) {
        closeConnection();
        return;
    }
    m_pipeline.discardAll();
    m_pipeline.setPaused(false);
    // Draining is kept so that retrieve can go on handing out messages while QUIT is answered.
    if (m_phase != Phase::Draining)
        m_phase = Phase::Quitting;
    // Its answer, its timeout and the server closing the connection all lead to closeConnection.
    send(Quit, "QUIT", Pop3Command::Answer::Line);
}

void Pop3Session::closeConnection()
{
    m_pipeline.clear();
    m_stream->close();
    m_parser.reset();
    m_uidlListing.reset();
    m_sizeListing.reset();
    wipePassword();
    // The fetched messages must survive for later requests, so only the loss is noted; retrieve or
    // quit announces the disconnect.
    if (m_phase == Phase::Draining) {
        m_connectionGone = true;
        return;
    }
    clearFetches();
    m_aheadBytes = 0;
    // Set before the event, so that a quit called in response finds the session closed and returns
    // false.
    m_phase = Phase::Closed;
    m_events.sessionState(StateDisconnected);
}

} // namespace nuv::pop3
