// The plain header of a backup file and the manifest it carries (the key derivation behind
// the header is not run: it costs seconds by design).
#include "EncryptedBackup.h"
#include "FuzzInput.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = FuzzInput::bytes(data, size);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    try {
        EncryptedBackup::Reader reader(in);
    } catch (const std::exception &) {
    }
    try {
        EncryptedBackup::Manifest::decode(bytes);
    } catch (const std::exception &) {
    }
    return 0;
}
