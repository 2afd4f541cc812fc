// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/protect/KeyFileStore.h"
#include "platform/protect/PasswordSealer.h"
#include "platform/protect/SecretServiceKeyStore.h"

#include <QString>
#include <cstdio>

namespace {
nuv::PasswordSealer sealerFor(const char* item, const char* keyDirectory)
{
    std::vector<std::unique_ptr<nuv::KeyStore>> stores;
    stores.push_back(std::make_unique<nuv::SecretServiceKeyStore>(QString::fromLocal8Bit(item),
                                                                  std::chrono::seconds(1)));
    stores.push_back(std::make_unique<nuv::KeyFileStore>(QString::fromLocal8Bit(keyDirectory)));
    return nuv::PasswordSealer(std::move(stores));
}
} // namespace

// nuv_seal_tool seal|unseal|seal-again ITEM KEYDIR TEXT
//   seals or unseals TEXT over the keyring item ITEM (one second per keyring call), then the
//   key file in KEYDIR, and prints the result; exits with 1 when TEXT does not unseal.
//   seal-again prints a line, waits for one on standard input and seals again with new
//   stores, as the program does at each save.
int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: nuv_seal_tool seal|unseal|seal-again ITEM KEYDIR TEXT\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString text = QString::fromLocal8Bit(argv[4]);
    if (mode == u"seal-again") {
        std::printf("%s\n", qPrintable(sealerFor(argv[2], argv[3]).seal(text)));
        std::fflush(stdout);
        char line[8];
        if (std::fgets(line, sizeof line, stdin) == nullptr)
            return 2;
        std::printf("%s", qPrintable(sealerFor(argv[2], argv[3]).seal(text)));
        return 0;
    }
    nuv::PasswordSealer sealer = sealerFor(argv[2], argv[3]);
    if (mode == u"seal") {
        std::printf("%s", qPrintable(sealer.seal(text)));
        return 0;
    }
    const std::optional<QString> password = sealer.unseal(text);
    if (!password)
        return 1;
    std::printf("%s", qPrintable(*password));
    return 0;
}
