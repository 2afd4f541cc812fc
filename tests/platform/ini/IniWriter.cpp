// SPDX-License-Identifier: GPL-3.0-or-later
#include "GenerationValues.h"
#include "platform/core/FrameworkError.h"
#include "platform/ini/IniFile.h"

#include <QString>
#include <cstdio>

// nuv_ini_writer write FILE SECTION KEY VALUE
//   one WriteString; a refusal prints its message on stderr and exits with 1.
// nuv_ini_writer loop FILE
//   writes generation after generation of the crash-safety keys, until killed, going on
//   from the generation of the last key in the file; prints a line after each key written.
int main(int argc, char** argv)
{
    using namespace generation_values;
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    try {
        if (mode == u"write" && argc == 6) {
            nuv::IniFile(QString::fromLocal8Bit(argv[2]))
                .WriteString(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                             QString::fromLocal8Bit(argv[5]));
            return 0;
        }
        if (mode == u"loop" && argc == 3) {
            nuv::IniFile file(QString::fromLocal8Bit(argv[2]));
            const int last = KeyCount - 1;
            int generation =
                generationOf(file.ReadString("POP3Client", keyName(last), {}), last).value_or(0);
            for (;;) {
                ++generation;
                for (int key = 0; key < KeyCount; ++key) {
                    file.WriteString("POP3Client", keyName(key), valueFor(generation, key));
                    std::printf("%d\n", key);
                    std::fflush(stdout);
                }
            }
        }
    } catch (const nuv::FrameworkError& error) {
        std::fprintf(stderr, "%s", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: nuv_ini_writer write FILE SECTION KEY VALUE | loop FILE\n");
    return 2;
}
