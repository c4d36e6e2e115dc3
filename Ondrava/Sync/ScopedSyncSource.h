#pragma once

#include "RecordSyncBase.h"
#include "SyncDataSource.h"

#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class DataStore;
class SyncState;

enum class CircleKind { personal, family };

// The data source of one circle: wraps the record sync source over the whole store and
// gives the personal and the family circle each their own view of people and documents.
class ScopedSyncSource : public SyncDataSource
{
public:
    using ShadowReader = std::function<std::optional<SyncFields>(const QString &entity, const QString &uid)>;

    struct Deps
    {
        RecordSyncBase *base = nullptr;
        CircleKind kind = CircleKind::personal;
        SyncState *state = nullptr;
        ShadowReader shadow;
        ShadowReader familyShadow;
        std::function<bool(const QString &uid)> ownerlessInFamily; // may be empty
        std::function<void()> beforeExport;                         // may be empty
        DataStore *store = nullptr;
        // Removes the local images folder (the personal circle's erase).
        std::function<void()> removeImages;
    };

    explicit ScopedSyncSource(Deps deps);

    QStringList entities() const override;
    void assignUids() override;
    QFuture<SharedUids> sharedUids() override;
    void assignUids(const SharedUids &shared) override;
    void assignUidsFor(const QHash<QString, QSet<QString>> &named) override;
    SyncLocalSnapshot snapshot() override;
    std::unique_ptr<SyncSnapshotReader> snapshotReader() override;
    std::optional<SyncFields> fields(const QString &entity, const QString &uid) override;
    void apply(const SyncChange &change) override;
    void resolvePendingRefs() override;
    QFuture<void> prepareResolving() override;
    bool beginApplying() override;
    bool finishApplying(bool keep) override;
    bool logFolding() const override;
    std::optional<QByteArray> imageData(const QString &name) override;
    bool hasImage(const QString &name) override;
    std::optional<QString> storeImage(const QByteArray &bytes) override;
    bool eraseAll() override;
    QSet<QString> imageNames() override;
    QFuture<QSet<QString>> imageNamesOffThread() override;
    void clearApiKeys() override;
    void exportSecrets() override;
    void setKeyExportHeld(bool held) override;
    void dropDeletedKeys() override;
    void importSecrets() override;

    CircleKind kind() const { return m_deps.kind; }

    static const QSet<QString> &scopedEntities();
    static const QSet<QString> &familyOnlyEntities();
    static bool isMovedToFamily(const std::optional<SyncFields> &fields);

    struct FamilyScope
    {
        QSet<QString> people;
        QSet<QString> documents;
    };
    // None when the store could not be read.
    std::optional<FamilyScope> familyScope();
    std::optional<bool> isFamilyRecord(const QString &entity, const QString &uid);
    bool documentOwnerMissing(const QString &uid);

private:
    // Lends this circle's state to the base for its lifetime; puts the previous one back
    // on every path out.
    class StateLoan
    {
    public:
        StateLoan(RecordSyncBase &base, SyncState *state);
        ~StateLoan();
        StateLoan(const StateLoan &) = delete;
        StateLoan &operator=(const StateLoan &) = delete;

    private:
        RecordSyncBase &m_base;
        SyncState *m_previous;
        bool m_lent = false;
    };

    // The base's reader over this circle's records, finished into this circle's view.
    class ScopedReader : public SyncSnapshotReader
    {
    public:
        explicit ScopedReader(ScopedSyncSource &source) : m_source(source) {}
        QCoro::Task<void> prepare() override;
        bool next(std::chrono::milliseconds budget) override;
        bool changed() const override;
        SyncLocalSnapshot take() override { return std::exchange(m_result, {}); }
        SyncLocalSnapshot takeRead() override { return take(); }

    private:
        // A scoped entity read whole, on its way to the circle's view of it.
        struct Scoping
        {
            QString entity;
            SyncRecords rebuilt;
            SyncRecords records;
            QStringList uids;    // of `records`, still to do
            QStringList members; // of the family's, whose marks the personal circle still adds
        };
        // Takes in what the inner reader read: the scoped entities wait until they are read
        // whole, the others are ready at once.
        void absorb(SyncLocalSnapshot part);
        // Carries on with the scoped entities read whole, for about `budget`.
        void scopeFor(std::chrono::milliseconds budget);
        void makeInner();

        ScopedSyncSource &m_source;
        std::optional<FamilyScope> m_scope;
        std::unique_ptr<SyncSnapshotReader> m_inner;
        bool m_innerDone = false;
        SyncLocalSnapshot m_held;
        std::deque<Scoping> m_scoping;
        SyncLocalSnapshot m_result;
    };

    // A person or a document as this circle sees it.
    SyncFields scopedRecord(const QString &entity, const QString &uid, SyncFields fields);
    bool isFamily() const { return m_deps.kind == CircleKind::family; }
    static QSet<QString> imageNamesIn(DataStore &store, const FamilyScope &scope, bool family);
    bool ownerlessIsFamily(const QString &uid);
    std::optional<SyncFields> movedShadow(const QString &entity, const QString &uid);
    void save();

    Deps m_deps;
};
