// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pop3/AnswerClock.h"
#include "platform/pop3/ResponseReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>

namespace nuv::pop3 {

class Pop3Stream;

// One command and the kind of answer it expects.
struct Pop3Command
{
    enum class Answer
    {
        Line,  // a status line
        Block, // a status line, and after +OK a dot-terminated block
    };

    QByteArray text; // without its line ending; empty for the greeting, which is not sent
    Answer answer = Answer::Line;
    QString what;         // the answer as a timeout's reason names it: "the answer to STAT"
    int kind = 0;         // the sender's own tag
    quint32 number = 0;   // the message a fetch is for
    int silenceMs = 0;    // the silence bound of this answer; 0: the pipeline's
    bool discard = false; // the answer is read and dropped
};

// What the pipeline hands on, answer by answer, in the order of the commands.
class AnswerConsumer
{
public:
    // How the next part of a block is read: line by line, each at most maxLine bytes, or as
    // data, line endings kept.
    struct Read
    {
        enum class Mode
        {
            Lines,
            Data,
        };
        Mode mode = Mode::Lines;
        qsizetype maxLine = 8192;
    };

    virtual ~AnswerConsumer() = default;
    // The status line of an answer; for a block after +OK the result says how to read it.
    virtual Read answerStatus(const Pop3Command& command, const QByteArray& line) = 0;
    virtual Read blockLine(const Pop3Command& command, const QByteArray& line) = 0;
    virtual void blockData(const Pop3Command& command, QByteArray data) = 0;
    virtual void blockEnd(const Pop3Command& command) = 0;
    // A line longer than maxLine. Inside a block, true reads the rest of the block on as data,
    // from the long line's start; else the answer is read no further.
    virtual bool lineTooLong(const Pop3Command& command, qsizetype maxLine, bool inBlock) = 0;
    virtual void answerTimedOut(const Pop3Command& command, const QString& reason) = 0;
};

// Sends commands and matches the server's answers to them in order. While pipelining is on
// (the server listed PIPELINING) commands go ahead of the answers, as long as the bytes of
// the commands not yet answered stay within a bound, so that a server that reads one command
// at a time and must write its answers before it reads on is never left waiting on us; else
// one command at a time. Each answer is held to the AnswerClock's rule, its clock starting
// when the answer before it ended.
class CommandPipeline final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxInFlightBytes = 8192;

    CommandPipeline(Pop3Stream& connection, AnswerConsumer& consumer, QObject* parent = nullptr);

    void setBounds(const AnswerClock::Bounds& bounds, qsizetype maxLine);
    void setPipelining(bool pipelining) { m_pipelining = pipelining; }
    bool pipelining() const { return m_pipelining; }

    // Queues the command and sends it as soon as it may go.
    void enqueue(Pop3Command command);
    // Drops the commands not yet sent, and reads the answers of those sent, dropping them.
    void discardAll();
    // Forgets every command and every byte: the stream is abandoned.
    void clear();
    // While paused, no answer is read further, and nothing more from the connection.
    void setPaused(bool paused);

    // Bytes received and not yet taken.
    qsizetype buffered() const { return m_reader.buffered(); }
    // Commands whose answers have not ended, sent or not.
    bool hasOutstanding() const { return !m_waiting.empty() || !m_queued.empty(); }
    // The answer under way has begun its block.
    bool inBlock() const { return m_inBlock; }

private:
    void received(const QByteArray& bytes);
    void process();
    bool takeStatus();
    bool takeBlock();
    // Takes the answered command off the queue.
    Pop3Command endAnswer();
    void sendMore();
    void startHeadClock();
    void armTimer();
    void timedOut();
    int silenceOf(const Pop3Command& command) const;

    Pop3Stream& m_connection;
    AnswerConsumer& m_consumer;
    ResponseReader m_reader;
    std::deque<Pop3Command> m_queued;  // not sent yet
    std::deque<Pop3Command> m_waiting; // sent, their answers not ended; the first is being read
    qsizetype m_inFlightBytes = 0;
    bool m_pipelining = false;
    bool m_inBlock = false;
    bool m_paused = false;
    bool m_processing = false;
    quint64 m_epoch = 0; // counts clear(), after which nothing of the stream is read on
    AnswerConsumer::Read m_read;
    AnswerClock::Bounds m_bounds;
    qsizetype m_maxLine = 8192;
    AnswerClock m_clock;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    qint64 m_deadline = 0; // where m_timer is armed for
};

} // namespace nuv::pop3
