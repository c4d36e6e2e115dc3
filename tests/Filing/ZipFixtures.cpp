#include "ZipFixtures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zip.h>

namespace ZipFixtures {

QByteArray makeZip(const QList<Item> &items, const QByteArray &comment)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("out.zip").toUtf8();
    int error = 0;
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return {};
    QList<QByteArray> keep; // libzip reads the buffers at close
    for (const Item &item : items) {
        keep << item.data;
        zip_source_t *source = zip_source_buffer(zip, keep.last().constData(), zip_uint64_t(item.data.size()), 0);
        const zip_int64_t index = zip_file_add(zip, item.name.constData(), source, ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return {};
        }
        zip_set_file_compression(zip, zip_uint64_t(index), item.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        if (item.cipher != Cipher::none) {
            const zip_uint16_t method = item.cipher == Cipher::traditional ? ZIP_EM_TRAD_PKWARE
                                        : item.cipher == Cipher::aes128   ? ZIP_EM_AES_128
                                                                          : ZIP_EM_AES_256;
            zip_file_set_encryption(zip, zip_uint64_t(index), method, item.password.constData());
        }
    }
    if (!comment.isEmpty())
        zip_set_archive_comment(zip, comment.constData(), zip_uint16_t(comment.size()));
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return {};
    }
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray makeWorkbook(const QList<std::pair<QString, QString>> &parts)
{
    QList<Item> items;
    for (const auto &[path, xml] : parts)
        items << Item{path.toUtf8(), xml.toUtf8()};
    return makeZip(items);
}

QByteArray workbookOfRows(const QList<QStringList> &rows)
{
    QString sheet = QStringLiteral("<worksheet><sheetData>");
    for (const QStringList &row : rows) {
        sheet += QStringLiteral("<row>");
        for (const QString &cell : row)
            sheet += QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(cell.toHtmlEscaped());
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    return makeWorkbook({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\" r:id=\"rId1\"/></sheets></workbook>"},
                         {"xl/worksheets/sheet1.xml", sheet}});
}

void put16(QByteArray &bytes, qsizetype at, uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

void put32(QByteArray &bytes, qsizetype at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

qsizetype centralOffset(const QByteArray &zip)
{
    return zip.indexOf(QByteArrayLiteral("PK\x01\x02"));
}

QByteArray runArchiver(const QString &program, const QStringList &arguments, const QString &fileName,
                       const QByteArray &fileData, const QByteArray &stdinData)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QTemporaryDir dir;
    QFile input(dir.filePath(fileName));
    input.open(QIODevice::WriteOnly);
    input.write(fileData);
    input.close();
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(program, arguments);
    process.write(stdinData);
    process.closeWriteChannel();
    process.waitForFinished(30'000);
    QFile out(dir.filePath("out.zip"));
    if (!out.open(QIODevice::ReadOnly))
        return {};
    return out.readAll();
}

} // namespace ZipFixtures
