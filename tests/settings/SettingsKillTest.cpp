// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini/IniFile.h"
#include "platform/protect/PasswordSealer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The generation that every generation-naming key of the file holds, or nullopt when they
// disagree: a save that reached the file halfway.
std::optional<int> generationOfFile(const QString& path)
{
    const nuv::IniFile file(path);
    const auto generationOf = [&](const char* key, const QString& value) {
        const QString prefix = QString::fromLatin1(key) + u'-';
        return value.startsWith(prefix) ? value.mid(prefix.size()).toInt() : -1;
    };
    const auto read = [&](const char* key) {
        return file.ReadString(QStringLiteral("POP3Client"), QString::fromLatin1(key), {});
    };
    const int generation = generationOf("server", read("Server"));
    const std::optional<QString> password = nuv::unsealPassword(read("Password"));
    if (generation < 0 || generationOf("app", read("Application")) != generation ||
        generationOf("user", read("User")) != generation || !password ||
        generationOf("password", *password) != generation)
        return std::nullopt;
    return generation;
}

// 200 rounds in all, in shards of their own that ctest can run side by side.
constexpr int Shards = 8;
constexpr int RoundsPerShard = 25;

class SettingsKill : public ::testing::TestWithParam<int>
{
};

// A save killed at any moment of an Update leaves the settings of the save before or those
// of the save under way, never a mixture, and nothing beside the file once the program has
// started again.
TEST_P(SettingsKill, AnUpdateKilledAtAnyMomentLeavesTheOldOrTheNewSettingsAndNoLeftovers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    QFile seed(path);
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    // Generation 0, so that a kill before the first save finds a whole generation too.
    seed.write("; kept\n[POP3Client]\nFrequency=5\nApplication=app-0\nServer=server-0\n"
               "User=user-0\nPassword=" +
               nuv::sealPassword("password-0").toUtf8() + "\n");
    seed.close();
    const QString saver = QCoreApplication::applicationDirPath() + "/nuv_settings_saver";

    int killedDuringASave = 0;
    int leftoversSeen = 0;
    const int firstRound = GetParam() * RoundsPerShard;
    for (int round = firstRound; round < firstRound + RoundsPerShard; ++round) {
        // The saver goes on from the settings it finds.
        int lastSaved = generationOfFile(path).value_or(0);
        QProcess process;
        process.start(saver, {path});
        ASSERT_TRUE(process.waitForStarted());
        int saving = 0;
        // The first save a round sees is one moment; later ones let kills fall after a few.
        const int savesToSee = QRandomGenerator::global()->bounded(1, 4);
        QByteArray output;
        int seen = 0;
        while (seen < savesToSee) {
            ASSERT_TRUE(process.waitForReadyRead(60000))
                << "round " << round << ": " << process.readAllStandardError().toStdString();
            output += process.readAllStandardOutput();
            seen = int(output.count("saving "));
        }
        QThread::usleep(QRandomGenerator::global()->bounded(0, 40000));
        process.kill();
        process.waitForFinished();
        output += process.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("saving "))
                saving = line.mid(7).toInt();
            if (line.startsWith("saved "))
                lastSaved = line.mid(6).toInt();
        }

        const std::optional<int> generation = generationOfFile(path);
        ASSERT_TRUE(generation) << "round " << round << ": a save reached the file halfway";
        ASSERT_TRUE(*generation == lastSaved || *generation == saving)
            << "round " << round << ": generation " << *generation << ", last saved " << lastSaved
            << ", saving " << saving;
        killedDuringASave += *generation != saving;
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        ASSERT_TRUE(kept.readAll().startsWith("; kept\n"));

        const QStringList beside =
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        leftoversSeen += int(beside.size()) - 1;
        // Anything there is a leftover the next start removes.
        nuv::IniFile(path).RemoveLeftovers();
        ASSERT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"pop3c.ini"})
            << "round " << round;
    }
    std::printf("killed during a save: %d of %d; leftovers seen before a restart: %d\n",
                killedDuringASave, RoundsPerShard, leftoversSeen);
    // Otherwise no kill fell inside a save and the test proved nothing.
    EXPECT_GT(killedDuringASave, 0);
}

INSTANTIATE_TEST_SUITE_P(Rounds, SettingsKill, ::testing::Range(0, Shards));

} // namespace
