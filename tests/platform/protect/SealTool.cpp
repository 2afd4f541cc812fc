#include "platform/protect/KeyFileStore.h"
#include "platform/protect/PasswordSealer.h"
#include "platform/protect/SecretServiceKeyStore.h"

#include <QString>
#include <cstdio>

// nuv_seal_tool seal|unseal ITEM KEYDIR TEXT
//   seals or unseals TEXT over the keyring item ITEM (one second per keyring call), then the
//   key file in KEYDIR, and prints the result; exits with 1 when TEXT does not unseal.
int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: nuv_seal_tool seal|unseal ITEM KEYDIR TEXT\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    std::vector<std::unique_ptr<nuv::KeyStore>> stores;
    stores.push_back(std::make_unique<nuv::SecretServiceKeyStore>(QString::fromLocal8Bit(argv[2]),
                                                                  std::chrono::seconds(1)));
    stores.push_back(std::make_unique<nuv::KeyFileStore>(QString::fromLocal8Bit(argv[3])));
    nuv::PasswordSealer sealer(std::move(stores));
    const QString text = QString::fromLocal8Bit(argv[4]);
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
