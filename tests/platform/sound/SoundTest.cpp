// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/Sound.h"
#include "FifoGuard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace nuv;

namespace {

constexpr int sampleRate = 44100;
constexpr int windowMs = 50;
constexpr int windowSamples = sampleRate * windowMs / 1000;
// Far above the null sink's silence (exact zeros), far below the test tone and the bell.
constexpr double soundFloor = 0.02;

void runEventLoopFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// How many 50 ms windows of a recording hold sound.
int soundingWindows(const QByteArray& recording)
{
    std::vector<qint16> samples(recording.size() / 2);
    std::memcpy(samples.data(), recording.constData(), samples.size() * 2);
    int sounding = 0;
    for (size_t start = 0; start + windowSamples <= samples.size(); start += windowSamples) {
        double sum = 0;
        for (size_t i = start; i < start + windowSamples; ++i)
            sum += double(samples[i]) * samples[i];
        if (std::sqrt(sum / windowSamples) / 32768.0 > soundFloor)
            ++sounding;
    }
    return sounding;
}

// Records the test's own null sink through its monitor, straight into a file, so that
// the file's size at any moment tells how much has been recorded so far. One recording
// serves all tests: a monitor takes a second or two to deliver its first samples.
class MonitorRecording
{
public:
    MonitorRecording(const QString& monitor, const QString& fileName) : m_fileName(fileName)
    {
        m_parec.setStandardOutputFile(fileName);
        m_parec.start("parec",
                      {"--raw", "-d", monitor, "--format=s16le",
                       QString("--rate=%1").arg(sampleRate), "--channels=1", "--latency-msec=20"});
        m_parec.waitForStarted();
        QElapsedTimer clock;
        clock.start();
        while (bytesSoFar() == 0 && clock.elapsed() < 10000)
            QThread::msleep(10);
    }
    ~MonitorRecording()
    {
        m_parec.terminate();
        m_parec.waitForFinished(5000);
    }

    bool isRecording() const { return bytesSoFar() > 0; }
    qsizetype bytesSoFar() const { return QFile(m_fileName).size() & ~qsizetype(1); }

    QByteArray since(qsizetype offset) const
    {
        QFile file(m_fileName);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
            return {};
        return file.read(bytesSoFar() - offset);
    }

private:
    QString m_fileName;
    QProcess m_parec;
};

class SoundTest : public ::testing::Test
{
protected:
    // One null sink per test process: tests running side by side must not hear each other.
    static void SetUpTestSuite()
    {
        if (qgetenv("NUV_TEST_PULSE") != "1")
            return;
        const QString sinkName =
            QString("nuv_sound_test_%1").arg(QCoreApplication::applicationPid());
        sinkModule = run("pactl", {"load-module", "module-null-sink", "sink_name=" + sinkName,
                                   "rate=44100", "channels=1"});
        if (sinkModule.isEmpty())
            return;
        // Read when the process's sound context connects, which is at the first sound.
        qputenv("PULSE_SINK", sinkName.toUtf8());
        suiteDir = new QTemporaryDir;
        recording = new MonitorRecording(sinkName + ".monitor", suiteDir->filePath("rec.raw"));
    }
    static void TearDownTestSuite()
    {
        delete recording;
        recording = nullptr;
        delete suiteDir;
        suiteDir = nullptr;
        if (!sinkModule.isEmpty())
            run("pactl", {"unload-module", sinkModule});
    }

    void SetUp() override
    {
        if (qgetenv("NUV_TEST_PULSE") != "1") {
            if (qgetenv("NUV_TEST_SERVICES") == "1")
                FAIL() << "NUV_TEST_PULSE is not set: no PulseAudio null sink to listen to";
            GTEST_SKIP() << "needs PulseAudio (NUV_TEST_PULSE=1, from tests/support/sound)";
        }
        ASSERT_FALSE(sinkModule.isEmpty()) << "could not load a null sink with pactl";
        ASSERT_TRUE(recording->isRecording()) << "parec delivers nothing from the monitor";
        ASSERT_TRUE(dir.isValid());
    }

    static bool themeHasBell()
    {
        return !QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                       "sounds/freedesktop/stereo/bell.oga")
                    .isEmpty();
    }

    static inline QString sinkModule;
    static inline QTemporaryDir* suiteDir = nullptr;
    static inline MonitorRecording* recording = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(SoundTest, PlaySoundReturnsAtOnceAndTheFilePlaysAfterwards)
{
    const QString tone = dir.filePath("tone.wav");
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", tone, "synth",
                                        "1.0", "sine", "440", "vol", "0.5"}),
              0);
    const qsizetype start = recording->bytesSoFar();

    PlaySound(tone);
    const qsizetype recordedBeforeReturn = recording->bytesSoFar();
    runEventLoopFor(2000);

    // A call that played the file before returning would leave only silence after it;
    // the beep instead of the file would sound for a fraction of a second.
    EXPECT_GE(soundingWindows(recording->since(recordedBeforeReturn)), 800 / windowMs)
        << "windows with sound after PlaySound returned";
    EXPECT_LE(soundingWindows(recording->since(start)), 1200 / windowMs);
}

TEST_F(SoundTest, MessageBeepSoundsTheThemesBell)
{
    if (!themeHasBell())
        GTEST_SKIP() << "the freedesktop sound theme (sound-theme-freedesktop) is not installed";
    const qsizetype start = recording->bytesSoFar();
    MessageBeep();
    runEventLoopFor(1200);
    const int sounding = soundingWindows(recording->since(start));
    EXPECT_GE(sounding, 1);
    EXPECT_LE(sounding, 500 / windowMs);
}

TEST_F(SoundTest, FileThatCannotBePlayedSoundsTheBeepInstead)
{
    if (!themeHasBell())
        GTEST_SKIP() << "the freedesktop sound theme (sound-theme-freedesktop) is not installed";
    const QString notASound = dir.filePath("notes.wav");
    QFile text(notASound);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are not samples.\n");
    text.close();
    // A pipe that nobody writes to, which an open would wait on for ever.
    const QString pipe = dir.filePath("pipe.wav");
    ASSERT_TRUE(nuv::test::makeFifo(pipe));
    const nuv::test::FifoWatchdog watchdog(pipe);

    for (const QString& fileName : {dir.filePath("missing.wav"), notASound, pipe, QString()}) {
        const qsizetype start = recording->bytesSoFar();
        PlaySound(fileName);
        runEventLoopFor(1200);
        const int sounding = soundingWindows(recording->since(start));
        EXPECT_GE(sounding, 1) << "no beep for '" << fileName.toStdString() << "'";
        EXPECT_LE(sounding, 500 / windowMs) << fileName.toStdString();
    }
    EXPECT_FALSE(watchdog.fired()) << "the sound waited on the pipe";
}
