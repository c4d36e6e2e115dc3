#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// Archives and workbooks made by the tests, in memory.
namespace ZipFixtures {

enum class Cipher { none, traditional, aes128, aes256 };

struct Item
{
    Item(const QByteArray &name, const QByteArray &data, bool deflate = true, Cipher cipher = Cipher::none,
         const QByteArray &password = {})
        : name(name), data(data), deflate(deflate), cipher(cipher), password(password)
    {
    }
    QByteArray name; // raw name bytes, as stored
    QByteArray data;
    bool deflate;
    Cipher cipher;
    QByteArray password;
};

QByteArray makeZip(const QList<Item> &items, const QByteArray &comment = {});
// A workbook package from its parts (path, XML text).
QByteArray makeWorkbook(const QList<std::pair<QString, QString>> &parts);
// The simplest workbook: one sheet of the given rows, inline strings, no shared strings.
QByteArray workbookOfRows(const QList<QStringList> &rows);

// Little-endian fields patched into an archive, to make the damaged ones.
void put16(QByteArray &bytes, qsizetype at, uint16_t value);
void put32(QByteArray &bytes, qsizetype at, uint32_t value);
// Offsets of the first local header and of the first central record.
qsizetype centralOffset(const QByteArray &zip);

// Runs an archiver from a clean temporary folder; empty bytes when it is not installed.
QByteArray runArchiver(const QString &program, const QStringList &arguments, const QString &fileName,
                       const QByteArray &fileData, const QByteArray &stdinData = {});

} // namespace ZipFixtures
