/*
 * Translates between picture files in m_imageDir and the "sha256:" references that records carry
 * while they travel. On export, imageField and imageReference turn a file name into its hash,
 * using the blob rows of SyncState and an in-memory map before reading any file. On arrival,
 * storeImage writes the bytes and raises a counter, prepareResolving then searches off the thread
 * for lists still naming hashes, and resolveExtraImages swaps in the file names that search made
 * possible. The counters m_picturesStored and m_picturesResolved keep the search from running when
 * no picture has come in.
 */
#include "RecordSyncSource.h"

#include "DataStore.h"
#include "Document.h"
#include "MessageRecord.h"
#include "RecordSyncSourceInternals.h"
#include "SyncKeys.h"
#include "SyncState.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

using namespace RecordSyncSourceInternals;

std::optional<QByteArray> RecordSyncSource::imageData(const QString &name)
{
    QFile file;
    if (!openImage(name, file))
        return std::nullopt;
    return file.readAll();
}

bool RecordSyncSource::hasImage(const QString &name)
{
    // Opens the file rather than only looking for it, so one that exists but cannot be read counts
    // as missing.
    QFile file;
    return openImage(name, file);
}

bool RecordSyncSource::openImage(const QString &name, QFile &file) const
{
    // Only a bare file name is accepted: "a/b.jpg" or ".." would lead out of the picture folder,
    // and an empty name would stand for the folder itself.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..")
        || name == QLatin1String("."))
        return false;
    file.setFileName(m_imageDir + u'/' + name);
    return file.open(QIODevice::ReadOnly);
}

std::optional<QString> RecordSyncSource::storeImage(const QByteArray &bytes)
{
    if (!QDir().mkpath(m_imageDir))
        return std::nullopt;
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
    // QSaveFile puts the bytes under the final name only at commit, so a short write or a full
    // disk leaves no half picture there.
    QSaveFile file(m_imageDir + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    // Makes the two counters differ, which is what sends the next prepareResolving looking.
    // Counted only after the commit, when the file can be found.
    ++m_picturesStored;
    return name;
}

std::optional<QString> RecordSyncSource::localImage(const QString &hash)
{
    if (!m_state)
        return std::nullopt;
    const auto name = m_state->blobName(hash);
    if (!name.ok || !name.value)
        return std::nullopt;
    // The row alone is not enough: its file may be gone, and a record pointed at it would lose the
    // hash it still needs to get the picture.
    if (!hasImage(*name.value))
        return std::nullopt;
    return *name.value;
}

// Asks the cheapest source first: the in-memory map, then the blob row, then the file's own bytes.
// A name with a row gets its reference even when the file can no longer be read.
std::optional<QString> RecordSyncSource::imageReference(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    if (m_nameHashes.contains(name))
        return QStringLiteral("sha256:") + m_nameHashes.value(name);
    if (m_state) {
        const auto known = m_state->blobHash(name);
        if (known.ok && known.value)
            return QStringLiteral("sha256:") + *known.value;
    }
    const auto bytes = imageData(name);
    if (!bytes)
        return std::nullopt;
    const QString hash = sha256Hex(*bytes);
    // Another file with the same bytes keeps its row and its upload: rewriting the row for
    // each name in turn would upload the same blob on every pass.
    if (localImage(hash))
        m_nameHashes.insert(name, hash);
    else if (m_state)
        m_state->setBlob(hash, name, false);
    return QStringLiteral("sha256:") + hash;
}

SyncValue RecordSyncSource::imageField(const QString &entity, const QString &uid, const QString &name)
{
    if (name.isEmpty()) {
        if (!m_state)
            return SyncValue::null();
        // An empty name may mean that the picture is still on its way. Exporting the waiting
        // reference keeps this device from sending "no picture" over the one it has not received;
        // a failed read stops the export for the same reason.
        const auto waiting = m_state->pendingTarget(entity, uid, QStringLiteral("imagePath"));
        if (!waiting.ok)
            unreadable();
        return waiting.value ? SyncValue::string(*waiting.value) : SyncValue::null();
    }
    const auto reference = imageReference(name);
    return reference ? SyncValue::string(*reference) : SyncValue::null();
}

// Uses only the context handed in, because prepareResolving runs it on another thread's reader.
// One failed table discards the whole result: a partial list would let resolveExtraImages mark
// pictures as done that it never looked at.
std::optional<QList<RecordSyncSource::PictureHolder>> RecordSyncSource::pictureHoldersOf(ModelContext &context)
{
    QList<PictureHolder> out;
    for (const auto &table : descriptors())
        for (const auto &field : table.fields) {
            if (field.kind != SyncFieldKind::imageList)
                continue;
            const int index = table.schema->fieldIndex(field.modelField);
            const int idIndex = table.schema->fieldIndex(QStringLiteral("id"));
            if (index < 0 || idIndex < 0)
                continue;
            const QueryField list(table.schema->fields.at(index));
            // Values come back in the order asked for, the id at 0 and the list at 1. The filter
            // merely narrows the rows; imageHash decides whether an entry really is a reference.
            const bool ok = context.visitValues(
                *table.schema, {idIndex, index},
                FetchDescriptor{list.contains(QStringLiteral("sha256:")), {}, std::nullopt, 0}, [&](const QVariantList &row) {
                    const QStringList entries = row.value(1).toStringList();
                    if (std::any_of(entries.cbegin(), entries.cend(),
                                    [](const QString &entry) { return imageHash(entry).has_value(); }))
                        out.append({&table, &field, row.value(0).toLongLong()});
                });
            if (!ok)
                return std::nullopt;
        }
    return out;
}

QFuture<void> RecordSyncSource::prepareResolving()
{
    // Looked for once a picture was stored (and once after each start): every message of
    // years of use is looked through for the few lists that still hold a hash.
    if (m_picturesStored == m_picturesResolved)
        return QtFuture::makeReadyFuture();
    // Taken before the read starts. If it is 3 and another picture is stored meanwhile, the
    // counter stands at 4, so finishing this search settles only 3 and the next call searches
    // again.
    m_holdersUpTo = m_picturesStored;
    m_holdersReading = m_store.readOffThread([](DataStore &reader) { return pictureHoldersOf(reader.context()); });
    return m_holdersReading.then([](const std::optional<QList<PictureHolder>> &) {});
}

bool RecordSyncSource::resolveExtraImages()
{
    // Only the records `prepareResolving` found are made: every message of years of use made
    // into a record after each pulled batch held the interface for seconds and half a
    // gigabyte. A picture that arrives is stored first, then resolved after its download.
    if (!m_holdersReading.isValid() || !m_holdersReading.isFinished())
        return false;
    // Takes the result out, so one search serves one pass. When the search failed, the counters
    // stay as they are and the next prepareResolving starts over.
    const auto holders = m_holdersReading.takeResult();
    m_holdersReading = {};
    if (!holders)
        return false;
    bool changed = false;
    bool allRead = true;
    ModelContext &context = m_store.context();
    for (const PictureHolder &holder : *holders) {
        const SyncEntityDescriptor &table = *holder.table;
        const QueryField id(table.schema->fields.at(table.schema->fieldIndex(QStringLiteral("id"))));
        bool ok = false;
        // Read afresh by id, since the record may have been changed or deleted after the search; a
        // deleted one simply yields no records.
        const auto records = context.fetchRecords(*table.schema, FetchDescriptor{id == holder.id, {}, 1, 0}, &ok);
        allRead &= ok;
        for (const auto &record : records) {
            const QStringList entries = record->field(holder.field->modelField).toStringList();
            // Entries are replaced in place and keep their order. One whose picture has not
            // arrived keeps its hash, and the storeImage that brings it causes another search.
            QStringList updated = entries;
            for (auto &entry : updated)
                if (const auto hash = imageHash(entry))
                    if (const auto local = localImage(*hash))
                        entry = *local;
            if (updated != entries) {
                record->setField(holder.field->modelField, updated);
                changed = true;
            }
        }
    }
    // Done once what it wrote is kept (settleApplied); a failed read looks again next time.
    if (allRead && !changed)
        m_picturesResolved = m_holdersUpTo;
    else if (allRead)
        m_resolvingUpTo = m_holdersUpTo;
    return changed;
}

// Despite the name these are hashes, of pictures that lists still name by reference; entries that
// already are local file names are left out. The set holds a hash once however many records name
// it.
QSet<QString> RecordSyncSource::imageNames()
{
    return imageNamesOf(m_store);
}

QFuture<QSet<QString>> RecordSyncSource::imageNamesOffThread()
{
    return m_store.readOffThread([](DataStore &reader) { return imageNamesOf(reader); });
}

// Static and working on the store passed in, so the same code serves the direct call and the
// off-thread reader.
QSet<QString> RecordSyncSource::imageNamesOf(DataStore &store)
{
    QSet<QString> out;
    for (const auto &table : descriptors())
        for (const auto &field : table.fields) {
            if (field.kind != SyncFieldKind::imageList)
                continue;
            // Only the lists that name a picture, read as values: every message of years of use
            // made into a record held the interface for seconds after each pass.
            const int index = table.schema->fieldIndex(field.modelField);
            if (index < 0)
                continue;
            const QueryField list(table.schema->fields.at(index));
            store.context().visitValues(*table.schema, {index}, FetchDescriptor{list != QStringList(), {}, std::nullopt, 0},
                                          [&](const QVariantList &row) {
                                              for (const auto &entry : row.value(0).toStringList())
                                                  if (const auto hash = imageHash(entry))
                                                      out.insert(*hash);
                                          });
        }
    return out;
}
