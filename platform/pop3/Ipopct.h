// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QSslCertificate;

namespace nuv::pop3 {

// Connection states reported by State().
enum ConnectionState : short
{
    StateConnecting = 1,
    StateResolvingHost = 2,
    StateHostResolved = 3,
    StateConnected = 4,
    StateDisconnected = 6, // also before the first connection
};

// Protocol states reported by ProtocolState().
enum ProtocolStateValue : short
{
    ProtocolAuthorization = 1,
    ProtocolTransaction = 2,
};

// Phases of one message transfer reported through OnDocOutput.
enum DocOutputState : short
{
    DocStateBegin = 1,
    DocStateHeaders = 2,
    DocStateData = 3,
    DocStateEnd = 5,
};

// One header of a message: the name as received, the value unfolded and decoded to one line
// of text, without controls (shown as spaces) and bidi embedding, override or isolate
// characters.
struct DocHeader
{
    QString Name;
    QString Value;
};

// Header collection of a DocOutput; Item is 1-based.
class DocHeaders
{
public:
    virtual ~DocHeaders() = default;
    virtual int Count() const = 0;
    virtual const DocHeader& Item(int i) const = 0;
};

// The object handed to OnDocOutput for each phase of a message transfer.
class DocOutput
{
public:
    virtual ~DocOutput() = default;
    virtual short State() const = 0;
    virtual const DocHeaders& Headers() const = 0;
    // Bytes of the message received so far.
    virtual qint32 BytesTransferred() const = 0;
    // Hands over the pending data chunk; the next call gives the next chunk.
    virtual QByteArray GetData() = 0;
};

// One entry of the Errors collection: the server's own text or a lower-level reason.
struct ErrorEntry
{
    QString Description;
};

// Errors collected for the error being reported; Item is 1-based.
class ErrorCollection
{
public:
    virtual ~ErrorCollection() = default;
    virtual int Count() const = 0;
    virtual const ErrorEntry& Item(int i) const = 0;
};

// Arguments of OnError. Description and CancelDisplay may be changed by the handler.
struct ErrorEvent
{
    short Number = 0;
    QString Description;
    qint32 Scode = 0;
    QString Source;
    QString HelpFile;
    qint32 HelpContext = 0;
    bool CancelDisplay = false;
};

// A server certificate that no authority the system trusts vouches for, handed to
// OnCertificateUntrusted so that the user can be asked whether to trust it.
class UntrustedCertificate
{
public:
    virtual ~UntrustedCertificate() = default;
    // "host:port", as the certificate would be kept for.
    virtual QString Server() const = 0;
    virtual const QSslCertificate& Certificate() const = 0;
    // Keeps exactly this certificate for this server, so that later sessions there accept it
    // (its dates and name still checked). Throws nuv::FrameworkError when it cannot be kept.
    virtual void Trust() = 0;
};

// A POP3 client as the main window drives it: properties written before Connect,
// asynchronous operations, and events. Every event is emitted from the event loop,
// never from inside the call that caused it, and handlers connect directly.
// An operation the client refuses throws nuv::FrameworkError.
class Ipopct : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Ipopct() override = default;

    virtual QString RemoteHost() const = 0;
    virtual void setRemoteHost(const QString& host) = 0;
    virtual QString UserId() const = 0;
    virtual void setUserId(const QString& user) = 0;
    virtual QString Password() const = 0;
    virtual void setPassword(const QString& password) = 0;

    virtual short State() const = 0;
    virtual short ProtocolState() const = 0;
    virtual bool Busy() const = 0;
    virtual const ErrorCollection& Errors() const = 0;
    // The server's unique id of message n (UIDL), empty when the server gave none. Known at
    // least from the message's begin event to its end event.
    virtual QString UniqueId(quint16 n) const = 0;

    virtual void Connect() = 0;
    virtual void Authenticate(const QString& user, const QString& password) = 0;
    virtual void RetrieveMessage(quint16 n) = 0;
    virtual void Quit() = 0;

Q_SIGNALS:
    void OnError(nuv::pop3::ErrorEvent& event);
    void OnStateChanged(short State);
    void OnProtocolStateChanged(short ProtocolState);
    void OnRefreshMessageCount(qint32 Number);
    void OnDocOutput(nuv::pop3::DocOutput& DocOutput);
    // Right after the handlers of the OnError it caused have returned, so that a question
    // comes after the error's boxes have closed.
    void OnCertificateUntrusted(nuv::pop3::UntrustedCertificate& Certificate);
};

} // namespace nuv::pop3
