// SPDX-License-Identifier: GPL-3.0-or-later
#include "GenerationValues.h"
#include "IniTestFiles.h"
#include "platform/ini/IniFile.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace generation_values;

// A writer killed at any moment leaves one complete file: every key holds one whole value,
// the keys written so far hold the new generation and the rest the one before, and what the
// writer never touches is still there. Each kill comes a random number of keys into the
// writer's work, as the writer reports them, and a random moment after that. 300 rounds in
// all, in shards of their own that ctest can run side by side.
constexpr int Shards = 3;
constexpr int RoundsPerShard = 100;

class IniCrashSafety : public ::testing::TestWithParam<int>
{
};

TEST_P(IniCrashSafety, KilledWriterLeavesACompleteFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pop3c.ini");
    writeBytes(path, "; kept\n[Other]\nx=1\n");
    nuv::IniFile ini(path);
    for (int key = 0; key < KeyCount; ++key)
        ini.WriteString("POP3Client", keyName(key), valueFor(0, key));

    int killedBetweenKeys = 0;
    int lastGeneration = 0;
    const int firstRound = GetParam() * RoundsPerShard;
    for (int round = firstRound; round < firstRound + RoundsPerShard; ++round) {
        QProcess writer;
        writer.start(iniWriterProgram(), {"loop", path});
        ASSERT_TRUE(writer.waitForStarted());
        const int keysToSee = QRandomGenerator::global()->bounded(1, 2 * KeyCount + 1);
        int keysSeen = 0;
        while (keysSeen < keysToSee) {
            // Only a writer that stopped writing takes this long.
            ASSERT_TRUE(writer.waitForReadyRead(60000)) << "round " << round;
            keysSeen += int(writer.readAllStandardOutput().count('\n'));
        }
        QThread::usleep(QRandomGenerator::global()->bounded(0, 2000));
        writer.kill();
        writer.waitForFinished();

        std::vector<int> generations;
        for (int key = 0; key < KeyCount; ++key) {
            const std::optional<int> generation =
                generationOf(ini.ReadString("POP3Client", keyName(key), {}), key);
            ASSERT_TRUE(generation) << "round " << round << ", key " << key;
            generations.push_back(*generation);
        }
        const int newest = generations.front();
        const int oldest = generations.back();
        ASSERT_TRUE(std::is_sorted(generations.rbegin(), generations.rend()) &&
                    newest - oldest <= 1)
            << "round " << round;
        ASSERT_GE(oldest, lastGeneration);
        lastGeneration = oldest;
        killedBetweenKeys += newest != oldest;
        ASSERT_EQ(ini.ReadString("Other", "x", {}), "1");
        ASSERT_TRUE(readBytes(path).startsWith("; kept\n"));
    }
    // Otherwise the kills never hit a writer at work and the test proved nothing.
    EXPECT_GT(killedBetweenKeys, 0);
}

INSTANTIATE_TEST_SUITE_P(Rounds, IniCrashSafety, ::testing::Range(0, Shards));

} // namespace
