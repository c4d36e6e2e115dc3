#include "FilingCoordinator.h"

#include "DataStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>
#include <qcorosignal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString filingText(const char *text)
{
    return QCoreApplication::translate("FilingCoordinator", text);
}

const QStringList kStatementWords = {"账单", "支付宝", "微信支付", "alipay", "wechat", "流水", "statement", "交易明细"};
const QStringList kItineraryWords = {"行程单", "电子客票", "机票",    "火车票", "12306", "itinerary", "e-ticket",
                                     "eticket", "boarding", "酒店", "hotel",  "booking", "预订确认"};
const QStringList kDocumentWords = {"保单", "保险", "policy", "身份证", "护照", "passport",
                                    "驾驶证", "行驶证", "签证", "visa", "通行证", "证件"};

bool containsAny(const QString &text, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString &w) { return text.contains(w); });
}

bool acceptedExtension(const QString &extension)
{
    return StatementFile::extensions().contains(extension) || extension == u"pdf"
           || FileKinds::imageExtensions().contains(extension);
}

} // namespace

namespace FileKinds {

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> set = {"jpg", "jpeg", "png", "heic", "heif", "tif", "tiff", "webp", "bmp"};
    return set;
}

QString extensionOf(const QString &name)
{
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot >= 0 ? last.mid(dot + 1).toLower() : QString();
}

std::optional<FileKind> guess(const QString &name)
{
    const QString lower = name.toLower();
    if (StatementFile::extensions().contains(extensionOf(lower))) {
        if (containsAny(lower, kStatementWords))
            return FileKind::statement;
        return std::nullopt;
    }
    if (containsAny(lower, kItineraryWords))
        return FileKind::itinerary;
    if (containsAny(lower, kDocumentWords))
        return FileKind::document;
    return std::nullopt;
}

FileKind fromContent(const QString &extension, const QString &text)
{
    Q_UNUSED(text);
    const QString lower = extension.toLower();
    if (StatementFile::extensions().contains(lower))
        return FileKind::statement;
    if (lower == u"pdf" || imageExtensions().contains(lower))
        return FileKind::document;
    return FileKind::unsupported;
}

} // namespace FileKinds

FilingCoordinator::FilingCoordinator(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

void FilingCoordinator::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    emit dropTargetedChanged();
}

void FilingCoordinator::clearSheet()
{
    setSheet(std::nullopt);
}

void FilingCoordinator::setSheet(std::optional<Sheet> sheet)
{
    m_sheet = std::move(sheet);
    emit sheetChanged();
}

void FilingCoordinator::setWorking(const QString &working)
{
    if (m_working == working)
        return;
    m_working = working;
    emit workingChanged();
}

void FilingCoordinator::toast(const QString &text) const
{
    if (m_hooks.toast)
        m_hooks.toast(text);
}

void FilingCoordinator::file(const QList<QUrl> &urls)
{
    QList<QUrl> kept;
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && acceptedExtension(FileKinds::extensionOf(url.toLocalFile())))
            kept << url;
    }
    if (kept.isEmpty()) {
        toast(filingText("支持证件或保单照片、PDF，以及账单 CSV、XLSX、ZIP"));
        return;
    }
    if (m_hooks.showMainWindow)
        m_hooks.showMainWindow();
    // A later drop waits for the files before it, so that files are filed strictly in turn.
    m_queue << kept;
    if (!m_running)
        fileAll();
}

QCoro::Task<> FilingCoordinator::idle()
{
    while (m_running)
        co_await qCoro(this, &FilingCoordinator::filed);
}

QCoro::Task<> FilingCoordinator::fileAll()
{
    m_running = true;
    QPointer<FilingCoordinator> self(this);
    while (self && !m_queue.isEmpty()) {
        const QUrl next = m_queue.takeFirst();
        co_await fileOne(next);
    }
    if (!self)
        co_return;
    m_running = false;
    emit filed();
}

std::optional<QByteArray> FilingCoordinator::readRegularFile(const QString &path, qint64 limit)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

QCoro::Task<> FilingCoordinator::fileOne(QUrl url)
{
    const QString path = url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    const QString extension = FileKinds::extensionOf(name);
    QPointer<FilingCoordinator> self(this);
    setWorking(name);

    if (StatementFile::extensions().contains(extension)) {
        QFuture<std::optional<QByteArray>> reading =
            QtConcurrent::run([path] { return readRegularFile(path, StatementFile::maxFileSize); });
        const std::optional<QByteArray> bytes = co_await reading;
        if (!self)
            co_return;
        if (!bytes) {
            QFileInfo info(path);
            toast(info.isFile() && info.size() > StatementFile::maxFileSize
                      ? filingText("文件太大：账单文件不能超过 64 MB")
                      : filingText("暂不支持这种文件"));
        } else {
            // The store is read here, on the GUI thread; the bytes are parsed on a worker.
            const QList<ExistingExpense> existing =
                m_hooks.store ? StatementFile::existingEntries(*m_hooks.store) : QList<ExistingExpense>{};
            QFuture<StatementFile::Outcome> parsing = QtConcurrent::run(
                [data = *bytes, name, existing] { return StatementFile::read(data, name, std::nullopt, existing); });
            const StatementFile::Outcome outcome = co_await parsing;
            if (!self)
                co_return;
            switch (outcome.kind) {
            case StatementFile::Outcome::Case::statement:
                setSheet(Sheet{QStringLiteral("statement"), name, outcome.statement, {}});
                break;
            case StatementFile::Outcome::Case::needsPassword:
            case StatementFile::Outcome::Case::wrongPassword:
                setSheet(Sheet{QStringLiteral("locked"), name, {}, *bytes});
                break;
            case StatementFile::Outcome::Case::notStatement:
                toast(filingText("没认出账单格式：需要有日期和金额两列"));
                break;
            case StatementFile::Outcome::Case::unsupported:
                toast(filingText("暂不支持这种文件"));
                break;
            }
        }
    } else if (m_hooks.openDocument) {
        m_hooks.openDocument(url, std::nullopt);
    } else {
        toast(filingText("暂不支持这种文件"));
    }
    setWorking(QString());
}
