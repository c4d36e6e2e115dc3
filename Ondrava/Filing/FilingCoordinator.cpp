/*
 * Takes dropped or chosen local files through a queue and turns each into a sheet or a document
 * draft. file() filters and queues, fileAll() works through the queue, and fileOne() branches on
 * the extension: statements are parsed on a worker, PDFs are read for an itinerary first, images
 * go straight to a draft. A draft is handed over with its stored images and a callback that runs
 * recognize(), which reads the fields by fixed patterns, may ask a model for the gaps, and matches
 * the owner. The coroutines hold a QPointer to the coordinator, because it can be destroyed while
 * they wait.
 */
#include "FilingCoordinator.h"

#include "ChosenFiles.h"
#include "ItineraryParser.h"

#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "DataStore.h"
#include "DocTypes.h"
#include "Document.h"
#include "Person.h"
#include "RegularFile.h"
#include "SelfIdentity.h"
#include "SelfPerson.h"
#include "TextOfFile.h"
#include "TextRecognizer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>
#include <qcorosignal.h>


namespace {

QString filingText(const char *text)
{
    return QCoreApplication::translate("FilingCoordinator", text);
}

// The words are compared case-sensitively with a lowered name, so Latin entries in these lists
// must be lower case: "ALIPAY.csv" becomes "alipay.csv" and matches "alipay".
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

// Only the part after the last slash counts, and in it only what follows the last dot:
// "a/b.tar.GZ" gives "gz", "dir.d/README" gives an empty string.
QString extensionOf(const QString &name)
{
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot >= 0 ? last.mid(dot + 1).toLower() : QString();
}

// For a statement extension only statement words count, so "机票.csv" gives no guess. For other
// names itinerary words are tried before document words: "酒店保险.pdf" is an itinerary. The extension
// itself is not judged here, so callers filter it.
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
    const QString lower = extension.toLower();
    if (StatementFile::extensions().contains(lower))
        return FileKind::statement;
    if (lower == u"pdf" || imageExtensions().contains(lower)) {
        // Looking like an itinerary is not enough: at least one trip segment must parse. A text
        // that yields none is kept as a document instead of leading to an empty sheet.
        if (ItineraryParser::looksLikeItinerary(text) && !ItineraryParser::parse(text).isEmpty())
            return FileKind::itinerary;
        return FileKind::document;
    }
    return FileKind::unsupported;
}

} // namespace FileKinds

// toasts, windows, clock, region and selfPerson are used without a null check where they are
// needed, so they must be set. The store, preferences, service settings, recognizer, handOver,
// saveImage and askJSON may be absent, and the step that needs them is then skipped or replaced.
FilingCoordinator::FilingCoordinator(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

// A file still being read is read to its end first. Its recognizer then goes with this
// coordinator, and the recognizer's engines are ended before the program ends. An engine still
// loaded as Tesseract's own globals go can corrupt the heap.
FilingCoordinator::~FilingCoordinator()
{
    TextOfFile::pool().waitForDone();
}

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

// Signals without comparing, so setting an equal sheet again still reaches listeners.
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
    m_deps.toasts->show(text);
}

// URLs that are not local are skipped silently. A refused file does not hold back the others: its
// reason is shown and the rest are filed. With several refusals only the last reason is shown, and
// the list of supported kinds appears only when nothing was kept and nothing refused.
void FilingCoordinator::file(const QList<QUrl> &urls)
{
    QList<QUrl> kept;
    QString refusal;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // Before anything opens it: a close of the store's files drops its locks.
        if (const QString why = ChosenFiles::readRefusal(url.toLocalFile()); !why.isEmpty())
            refusal = why;
        else if (acceptedExtension(FileKinds::extensionOf(url.toLocalFile())))
            kept << url;
    }
    if (!refusal.isEmpty())
        toast(refusal);
    if (kept.isEmpty()) {
        if (refusal.isEmpty())
            toast(filingText("支持证件或保单照片、PDF，以及账单 CSV、XLSX、ZIP"));
        return;
    }
    m_deps.windows->showMainWindow();
    // A later drop waits for the files before it, so that files are filed strictly in turn.
    m_queue << kept;
    // One loop at a time works on the queue. While it runs, appending is enough, because the loop
    // looks at the queue again after each file. The returned task can be dropped: a QCoro task
    // starts at once and runs on without its handle.
    if (!m_running)
        fileAll();
}

QCoro::Task<> FilingCoordinator::fileAll()
{
    m_running = true;
    QPointer<FilingCoordinator> self(this);
    while (self && !m_queue.isEmpty()) {
        // Taken off the queue before the wait, so URLs appended meanwhile cannot disturb the one
        // in hand.
        const QUrl next = m_queue.takeFirst();
        co_await fileOne(next);
    }
    if (!self)
        co_return;
    m_running = false;
}

// The URL is taken by value because a coroutine copies its parameters into its frame; a reference
// could dangle once the caller has gone on.
QCoro::Task<> FilingCoordinator::fileOne(QUrl url)
{
    const QString path = url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    const QString extension = FileKinds::extensionOf(name);
    QPointer<FilingCoordinator> self(this);
    setWorking(name);

    if (StatementFile::extensions().contains(extension)) {
        QFuture<std::optional<QByteArray>> reading =
            QtConcurrent::run([path] { return RegularFile::read(path, StatementFile::maxFileSize); });
        // The store is read on the GUI thread in short slices while the worker reads the file;
        // the bytes are parsed on a worker.
        QList<ExistingExpense> existing;
        if (m_deps.store) {
            QCoro::Task<QList<ExistingExpense>> entries = StatementFile::existingEntries(m_deps.store);
            existing = co_await entries;
        }
        const std::optional<QByteArray> bytes = co_await reading;
        if (!self)
            co_return;
        if (!bytes) {
            QFileInfo info(path);
            // An empty result does not say why the read failed, so the size is looked up again to
            // choose the message.
            toast(info.isFile() && info.size() > StatementFile::maxFileSize
                      ? filingText("文件太大：账单文件不能超过 64 MB")
                      : filingText("暂不支持这种文件"));
        } else {
            // The worker gets its own copies of the bytes, name and entries and does not touch the
            // coordinator, which may go away while it parses.
            QFuture<StatementFile::Outcome> parsing = QtConcurrent::run(
                [data = *bytes, name, existing] { return StatementFile::read(data, name, std::nullopt, existing); });
            const StatementFile::Outcome outcome = co_await parsing;
            if (!self)
                co_return;
            switch (outcome.kind) {
            case StatementFile::Outcome::Case::statement:
                setSheet(Sheet{QStringLiteral("statement"), name, outcome.statement, {}, {}});
                break;
            case StatementFile::Outcome::Case::needsPassword:
            case StatementFile::Outcome::Case::wrongPassword:
                // The sheet carries the bytes, so the locked file can be tried again without
                // another read from disk.
                setSheet(Sheet{QStringLiteral("locked"), name, {}, *bytes, {}});
                break;
            case StatementFile::Outcome::Case::notStatement:
                toast(filingText("没认出账单格式：需要有日期和金额两列"));
                break;
            case StatementFile::Outcome::Case::unsupported:
                toast(filingText("暂不支持这种文件"));
                break;
            case StatementFile::Outcome::Case::tooLarge:
                toast(filingText("账单内容太多：解压后超过 64 MB，或表格里的文字太多。请导出较短时间段的账单"));
                break;
            case StatementFile::Outcome::Case::cancelled:
                break;
            }
        }
    } else if (extension == u"pdf") {
        // The text is read once here; a document keeps it so the PDF is not recognised again.
        const QString text = co_await TextOfFile::textOfFile(path, recognizer());
        if (!self)
            co_return;
        // An itinerary sheet takes the place of a draft. Otherwise the text goes along with the
        // draft, and recognize() then skips both reading and the itinerary check.
        if (!showItinerary(name, QStringLiteral("pdf"), text))
            co_await openDocumentDraft(url, text);
    } else {
        // Only images get here, since file() let through nothing but statements, PDFs and images.
        // With no text passed, recognition reads the image later, after the draft has been handed
        // over.
        co_await openDocumentDraft(url, std::nullopt);
    }
    // The early returns above happen only when the coordinator is gone, so a living one always
    // gets its working name cleared.
    if (self)
        setWorking(QString());
}

bool FilingCoordinator::showItinerary(const QString &name, const QString &extension, const QString &text)
{
    if (FileKinds::fromContent(extension, text) != FileKind::itinerary)
        return false;
    QList<TripSegment> trip = ItineraryParser::parse(text);
    if (trip.isEmpty())
        return false;
    setSheet(Sheet{QStringLiteral("itinerary"), name, {}, {}, std::move(trip)});
    return true;
}

std::shared_ptr<TextRecognizer> FilingCoordinator::recognizer() const
{
    static const std::shared_ptr<TextRecognizer> none = std::make_shared<NullTextRecognizer>();
    return m_deps.recognizer ? m_deps.recognizer : none;
}

QCoro::Task<QStringList> FilingCoordinator::storeImages(QUrl url)
{
    const QString path = url.toLocalFile();
    // Copied so that the worker does not reach into the coordinator. The function is called on a
    // worker thread and must allow that.
    auto save = m_deps.saveImage;
    if (!save)
        co_return QStringList();
    // Decoding, drawing pages and encoding run on a worker; only names come back.
    QFuture<QStringList> storing = QtConcurrent::run([path, save] {
        // A PDF gives up to kStoredPages pages, other files one image. Images that cannot be
        // decoded or saved are left out, so the list of names may be empty and the draft still
        // goes ahead.
        const QList<QImage> sources = FileKinds::extensionOf(path) == u"pdf"
                                          ? TextOfFile::pdfPages(path, TextOfFile::kStoredPages)
                                          : QList<QImage>{TextOfFile::loadFirstImage(path)};
        QStringList names;
        for (const QImage &image : sources) {
            if (image.isNull())
                continue;
            if (const std::optional<QString> name = save(image))
                names << *name;
        }
        return names;
    });
    co_return co_await storing;
}

namespace {

QCoro::Task<DocumentRecognition> recognizeLater(QPointer<FilingCoordinator> coordinator, QUrl url,
                                                std::optional<QString> text)
{
    // The callback may be run long after the hand-over, so the coordinator is tested before it is
    // used.
    if (!coordinator)
        co_return DocumentRecognition::failed();
    co_return co_await coordinator->recognize(url, text);
}

} // namespace

QCoro::Task<> FilingCoordinator::openDocumentDraft(QUrl url, std::optional<QString> text)
{
    QPointer<FilingCoordinator> self(this);
    const QStringList images = co_await storeImages(url);
    if (!self)
        co_return;
    DocumentDraft draft;
    draft.images = images;
    // Not a coroutine lambda: its captures would die with the function object before the task ends.
    if (!m_deps.handOver)
        co_return;
    // The draft is put in place before the signal, so whoever answers newDocumentReady finds it
    // there.
    m_deps.handOver->put(std::move(draft), [self, url, text] { return recognizeLater(self, url, text); });
    emit newDocumentReady();
}

QCoro::Task<DocumentRecognition> FilingCoordinator::recognize(QUrl url, std::optional<QString> known)
{
    QPointer<FilingCoordinator> self(this);
    QString text;
    // Known text comes from a PDF that fileOne() has already checked for an itinerary. Only text
    // read here, from an image, still needs that check, and a hit ends the draft's recognition as
    // redirected.
    if (known) {
        text = *known;
    } else {
        const QString path = url.toLocalFile();
        text = co_await TextOfFile::textOfFile(path, recognizer());
        if (!self)
            co_return DocumentRecognition::failed();
        const QString name = QFileInfo(path).fileName();
        if (showItinerary(name, FileKinds::extensionOf(name), text))
            co_return DocumentRecognition::redirected();
    }
    DocFields fields = DocumentExtractor::extract(text);
    // The model is asked only with an API key, the user's consent, a function to ask with and some
    // text; otherwise the offline fields are used as they are.
    const bool mayAsk = m_deps.serviceSettings && m_deps.preferences && m_deps.serviceSettings->hasApiKey()
                        && m_deps.preferences->aiConsent()
                        && m_deps.askJSON && !text.isEmpty();
    if (!completeEnough(fields) && mayAsk) {
        fields = co_await enrichWithModel(fields, text);
        if (!self)
            co_return DocumentRecognition::failed();
    }
    QList<OwnerMatcher::Candidate> candidates;
    if (m_deps.store) {
        // The user is left out of the candidates because the user's own names go to the matcher
        // separately, through ownNames().
        const std::optional<qint64> selfId = m_deps.selfPerson->id();
        for (const auto &person : peopleExcludingSelf(m_deps.store->all<Person>(), selfId))
            candidates << OwnerMatcher::Candidate::of(*person);
    }
    co_return makeRecognition(fields, OwnerMatcher::match(fields.holder, candidates, ownNames()));
}

// Decides whether the model is needed. A type and a number suffice only with an expiry, a
// long-term mark or a kind that has no expiry. A missing holder, issue date or note does not by
// itself cause a request.
bool FilingCoordinator::completeEnough(const DocFields &fields)
{
    return fields.type && !fields.number.isEmpty()
           && (fields.expiry || fields.longTerm || DocumentExtractor::noExpiryTypes().contains(*fields.type));
}

// Numbers are masked before the text is cut to 3000 characters; cutting first could leave part of
// a number that masking no longer recognises. The placeholders stay here and are used to put the
// numbers back into the reply.
QCoro::Task<DocFields> FilingCoordinator::enrichWithModel(DocFields offline, QString text)
{
    const SelfIdentity::Masked masked = SelfIdentity::maskNumbers(text);
    const Day today = m_deps.clock->today();
    std::optional<JSONObject> reply;
    // An exception in the awaited task is thrown again at co_await, so the wait itself has to be
    // inside the try block.
    try {
        QCoro::Task<std::optional<JSONObject>> asking =
            m_deps.askJSON(extractionPrompt(m_deps.region->current()), masked.text.left(3000));
        reply = co_await asking;
    } catch (...) {
        // No network, a service error or a reply that is no JSON: the offline fields stand.
        co_return offline;
    }
    if (!reply)
        co_return offline;
    co_return mergeModelFields(offline, *reply, masked.placeholders, today);
}

// The JSON keys named here must match those mergeModelFields() reads, and the [号码N] form must
// match the placeholders, or the answers are lost.
QString FilingCoordinator::extractionPrompt(Region region)
{
    return QStringLiteral("你是证件与保单信息抽取助手。下面是证件或保单的文字识别结果，其中的号码已替换为 [号码N] 占位符。只输出 JSON：")
           + QStringLiteral("{\"type\":\"") + DocTypes::keyList(region)
           + QStringLiteral("\",\"number\":\"证件号码或保单号（照抄占位符）\",\"holder\":\"持有人或被保险人姓名\","
                            "\"issued_at\":\"yyyy-MM-dd\",\"expiry\":\"yyyy-MM-dd，长期有效填空字符串\","
                            "\"note\":\"签发机关或保险公司等一句话\"}")
           + QStringLiteral("。类型说明：") + DocTypes::promptList(region)
           + QStringLiteral("。看不出的字段填空字符串，不要猜测。");
}

// The reply only fills gaps; a field read offline is not overwritten. If the map holds [号码1] for
// "AB12", a reply of "[号码1]" gives "AB12", while "[号码9]" without an entry leaves the number empty.
DocFields FilingCoordinator::mergeModelFields(const DocFields &offline, const JSONObject &reply,
                                              const QMap<QString, QString> &placeholders, const Day &today)
{
    const auto restored = [&](QString value) {
        for (auto it = placeholders.begin(); it != placeholders.end(); ++it)
            value.replace(it.key(), it.value());
        return value;
    };
    DocFields out = offline;
    if (!out.type) {
        // Only a type listed in DocTypes is taken, so a made-up kind, or the whole key list echoed
        // back, leaves the type unset.
        if (const auto type = argString(reply, QStringLiteral("type")); type && DocTypes::byKey().contains(*type))
            out.type = *type;
    }
    if (out.number.isEmpty()) {
        if (const auto number = argString(reply, QStringLiteral("number"))) {
            // A placeholder the map does not hold stays behind: such a number is no number.
            const QString value = restored(*number);
            if (!value.contains(QStringLiteral("[号码")))
                out.number = value;
        }
    }
    if (out.holder.isEmpty())
        out.holder = argString(reply, QStringLiteral("holder")).value_or(QString());
    if (!out.issued)
        out.issued = Day::parse(argString(reply, QStringLiteral("issued_at")), today);
    if (!out.expiry)
        out.expiry = Day::parse(argString(reply, QStringLiteral("expiry")), today);
    if (out.note.isEmpty()) {
        if (const auto note = argString(reply, QStringLiteral("note")))
            out.note = restored(*note);
    }
    return out;
}

// Besides the real name and nickname, the holders of documents already filed under the user count
// as the user's names. A document without an owner counts as the user's too, so a spelling used on
// an earlier paper can be matched again.
QStringList FilingCoordinator::ownNames() const
{
    QStringList names;
    if (!m_deps.store)
        return names;
    if (m_deps.preferences) {
        const auto [nickname, realName] = SelfIdentity::userName(*m_deps.store, *m_deps.preferences);
        names << realName << nickname;
    }
    const std::optional<qint64> selfId = m_deps.selfPerson->id();
    for (const auto &document : m_deps.store->all<Document>()) {
        const std::optional<qint64> owner = document->personId();
        if (!owner || (selfId && owner == selfId))
            names << document->holder();
    }
    // Blank names and holders are dropped, so they cannot take part in the match; duplicates stay.
    names.removeAll(QString());
    return names;
}

DocumentRecognition FilingCoordinator::makeRecognition(const DocFields &fields, const OwnerMatcher::Verdict &verdict)
{
    // A note or a long-term mark alone is not a result: without a type, number, holder or date the
    // recognition counts as failed.
    if (!fields.type && fields.number.isEmpty() && fields.holder.isEmpty() && !fields.issued && !fields.expiry)
        return DocumentRecognition::failed();
    DocumentDraft draft;
    draft.type = fields.type;
    draft.number = fields.number;
    draft.holder = fields.holder;
    draft.issued = fields.issued;
    draft.expiry = fields.expiry;
    draft.note = fields.note;
    // Owner 0 stands for the user, another value for the matched person. For an unknown holder
    // ownerId keeps the draft's default.
    switch (verdict.kind) {
    case OwnerMatcher::Verdict::Kind::user:
        draft.ownerId = 0;
        break;
    case OwnerMatcher::Verdict::Kind::person:
        draft.ownerId = verdict.personId;
        break;
    case OwnerMatcher::Verdict::Kind::unknown:
        break;
    }
    return DocumentRecognition::filled(std::move(draft));
}
