// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/CommandPipeline.h"

#include "platform/pop3/Pop3Stream.h"

#include <algorithm>

namespace nuv::pop3 {

namespace {

// Drops needless decimals: 60000 gives 60, and 1500 gives 1.5.
QString seconds(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000.0);
}

} // namespace

CommandPipeline::CommandPipeline(Pop3Stream& connection, AnswerConsumer& consumer, QObject* parent)
    : QObject(parent), m_connection(connection), m_consumer(consumer)
{
    // The one time base for m_clock and m_deadline; it is never restarted, so their times stay
    // comparable.
    m_elapsed.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CommandPipeline::timedOut);
    connect(&m_connection, &Pop3Stream::received, this, &CommandPipeline::received);
}

// A clock already running keeps the bounds it was started with; the new ones apply from the next
// startHeadClock(). The line limit applies from the next status line read.
void CommandPipeline::setBounds(const AnswerClock::Bounds& bounds, qsizetype maxLine)
{
    m_bounds = bounds;
    m_maxLine = maxLine;
}

int CommandPipeline::silenceOf(const Pop3Command& command) const
{
    return command.silenceMs > 0 ? command.silenceMs : m_bounds.silenceMs;
}

void CommandPipeline::enqueue(Pop3Command command)
{
    m_queued.push_back(std::move(command));
    // A consumer may enqueue from inside a callback. Sending is then left to process(), which
    // writes such commands together after its loop.
    if (!m_processing) {
        sendMore();
        m_connection.flush();
    }
}

// Commands not yet sent are simply dropped. Those already sent will still be answered, so they
// keep their places and are only marked; removing them would match their answers to later
// commands.
void CommandPipeline::discardAll()
{
    m_queued.clear();
    for (Pop3Command& command : m_waiting)
        command.discard = true;
}

void CommandPipeline::clear()
{
    // Tells a process() or takeBlock() further up the call stack that the state it was working on
    // is gone.
    ++m_epoch;
    m_queued.clear();
    m_waiting.clear();
    m_reader.clear();
    m_inFlightBytes = 0;
    m_inBlock = false;
    m_paused = false;
    m_timer.stop();
}

void CommandPipeline::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    m_connection.setReading(!paused);
    if (paused) {
        m_timer.stop();
        return;
    }
    // The server was not at fault while we held it back: the answer's clock starts afresh.
    startHeadClock();
    // The reader may hold bytes that came before the pause, and no new arrival need follow to get
    // them parsed. Inside process() its own loop goes on.
    if (!m_processing)
        process();
}

void CommandPipeline::sendMore()
{
    // Commands go out in batches, so a long pipeline costs one write for many of them.
    if (m_pipelining && !m_waiting.empty() && m_inFlightBytes > maxInFlightBytes / 2)
        return;
    while (!m_queued.empty()) {
        // The two extra bytes are the line's CRLF; endAnswer() must take off the same amount.
        const qsizetype size = m_queued.front().text.size() + 2;
        // With nothing waiting a command goes out whatever its size, so one longer than the limit
        // cannot block the queue. Without pipelining each waits for the answer before it.
        if (!m_waiting.empty() && (!m_pipelining || m_inFlightBytes + size > maxInFlightBytes))
            return;
        const bool first = m_waiting.empty();
        m_waiting.push_back(std::move(m_queued.front()));
        m_queued.pop_front();
        const Pop3Command& command = m_waiting.back();
        // An empty text writes nothing, yet the entry still waits for an answer from the server.
        if (!command.text.isEmpty()) {
            m_connection.write(command.text + "\r\n");
            m_inFlightBytes += size;
        }
        // Only the head of m_waiting is timed. A command sent behind others gets its clock when
        // endAnswer() brings it to the front.
        if (first)
            startHeadClock();
    }
}

void CommandPipeline::startHeadClock()
{
    if (m_waiting.empty()) {
        m_timer.stop();
        return;
    }
    AnswerClock::Bounds bounds = m_bounds;
    bounds.silenceMs = silenceOf(m_waiting.front());
    m_clock.start(bounds, m_elapsed.elapsed());
    armTimer();
}

void CommandPipeline::armTimer()
{
    if (m_waiting.empty() || m_paused) {
        m_timer.stop();
        return;
    }
    // Armed for the earliest moment the verdict may change, and moved only when that comes
    // sooner: a later start of an answer's clock makes it fire early and be armed again.
    const qint64 deadline = m_clock.nextCheckAt();
    if (m_timer.isActive() && deadline >= m_deadline)
        return;
    m_deadline = deadline;
    // A deadline already past gives 0, so the timer fires on the next turn of the event loop.
    m_timer.start(int(std::max<qint64>(0, deadline - m_elapsed.elapsed())));
}

void CommandPipeline::timedOut()
{
    if (m_waiting.empty() || m_paused)
        return;
    const Pop3Command& head = m_waiting.front();
    const QString what = m_inBlock ? QStringLiteral("the rest of ") + head.what : head.what;
    switch (m_clock.check(m_elapsed.elapsed())) {
    case AnswerClock::Verdict::Running:
        // The timer fired for an earlier deadline than the current one, so it is armed again.
        armTimer();
        return;
    case AnswerClock::Verdict::Silent: {
        // Copied, because the consumer may call clear() while handling the timeout, which would
        // destroy the entry that head refers to.
        const Pop3Command command = head;
        m_consumer.answerTimedOut(command,
                                  QStringLiteral("No progress for %1 seconds while waiting for %2")
                                      .arg(seconds(m_clock.bounds().silenceMs), what));
        return;
    }
    case AnswerClock::Verdict::TooSlow: {
        const Pop3Command command = head;
        m_consumer.answerTimedOut(
            command,
            QStringLiteral("Fewer than %1 bytes a second over %2 seconds while waiting for %3")
                .arg(m_clock.bounds().floorBytesPerSecond)
                .arg(seconds(m_clock.bounds().floorWindowMs), what));
        return;
    }
    }
}

void CommandPipeline::received(const QByteArray& bytes)
{
    if (m_waiting.empty()) {
        // Nothing is asked: what the server sends unasked is dropped.
        m_reader.clear();
        return;
    }
    // Counted before parsing: process() may finish this answer and start the next one's clock,
    // which must not be credited with these bytes.
    m_clock.received(bytes.size(), m_elapsed.elapsed());
    armTimer(); // the first byte of an answer starts its floor's window
    m_reader.append(bytes);
    process();
}

// Takes complete pieces from the reader until it needs more bytes, the consumer pauses, or no
// command waits. After a clear() in a callback the loop ends and nothing is sent from here.
void CommandPipeline::process()
{
    m_processing = true;
    const quint64 epoch = m_epoch;
    while (!m_paused && !m_waiting.empty()) {
        if (!(m_inBlock ? takeBlock() : takeStatus()) || epoch != m_epoch)
            break;
    }
    if (epoch == m_epoch) {
        sendMore();
        m_connection.flush();
    }
    m_processing = false;
}

// Each returns whether to go on reading.
bool CommandPipeline::takeStatus()
{
    Pop3Command& head = m_waiting.front();
    QByteArray line;
    switch (m_reader.readLine(line, m_maxLine)) {
    case ResponseReader::Result::NeedMore:
        return false;
    case ResponseReader::Result::TooLong: {
        const Pop3Command command = head;
        // The answer stays unfinished and reading stops; what happens to the connection is up to
        // the consumer.
        m_consumer.lineTooLong(command, m_maxLine, false);
        return false;
    }
    default:
        break;
    }
    // A block follows only +OK. A refusal is a single line even for a command that expects a
    // block, and takes the path below.
    if (head.answer == Pop3Command::Answer::Block && line.startsWith("+OK")) {
        m_inBlock = true;
        m_reader.beginMultiLine();
        // The consumer's return value chooses how the block is read. A discarded command is not
        // reported; its block is read as data and dropped.
        m_read = head.discard ? AnswerConsumer::Read{AnswerConsumer::Read::Mode::Data}
                              : m_consumer.answerStatus(head, line);
        return true;
    }
    // Ended before the consumer is told, so its callback finds the pipeline already moved on to
    // the next command. head must not be used after this.
    const Pop3Command command = endAnswer();
    if (!command.discard)
        m_consumer.answerStatus(command, line);
    return true;
}

bool CommandPipeline::takeBlock()
{
    Pop3Command& head = m_waiting.front();
    // A command discarded in the middle of a block leaves line mode here, and the rest is skipped
    // as data.
    if (m_read.mode == AnswerConsumer::Read::Mode::Lines && !head.discard) {
        QByteArray line;
        switch (m_reader.readMultiLineLine(line, m_read.maxLine)) {
        case ResponseReader::Result::NeedMore:
            return false;
        case ResponseReader::Result::TooLong: {
            const Pop3Command command = head;
            const quint64 epoch = m_epoch;
            // The consumer decides whether to go on. If so, the rest of the block reaches it as
            // raw data, where no line limit applies.
            if (!m_consumer.lineTooLong(command, m_read.maxLine, true) || epoch != m_epoch)
                return false;
            m_read = AnswerConsumer::Read{AnswerConsumer::Read::Mode::Data};
            return true;
        }
        case ResponseReader::Result::End:
            m_consumer.blockEnd(endAnswer());
            return true;
        default:
            // The mode is chosen anew after each line, so a consumer can take some lines singly
            // and then the rest as data.
            m_read = m_consumer.blockLine(head, line);
            return true;
        }
    }
    QByteArray data;
    const auto result = m_reader.readMultiLineData(data);
    const quint64 epoch = m_epoch;
    // One read can bring both the last data and the end, so the data is handed over before
    // blockEnd().
    if (!data.isEmpty() && !head.discard)
        m_consumer.blockData(head, std::move(data));
    // Without the end, what has arrived is used up and reading waits for more. A changed epoch
    // means that the callback cleared the pipeline and there is no answer left to end.
    if (result != ResponseReader::Result::End || epoch != m_epoch)
        return false;
    const Pop3Command command = endAnswer();
    if (!command.discard)
        m_consumer.blockEnd(command);
    return true;
}

Pop3Command CommandPipeline::endAnswer()
{
    Pop3Command command = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_inFlightBytes -= command.text.isEmpty() ? 0 : command.text.size() + 2;
    m_inBlock = false;
    // The next command's silence bound counts from here, not from when it was sent, so a long
    // answer ahead of it costs it nothing.
    startHeadClock();
    return command;
}

} // namespace nuv::pop3
