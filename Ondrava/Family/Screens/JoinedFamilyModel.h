#pragma once

#include "FamilyScreenEngine.h"
#include "KeyedRowsModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DataStore;
class FamilyHomeScreens;
class JustJoinedTaker;

// The joined family: members with their device counts, the people section, the open
// same-person questions, and the remove and leave flows. Everything shown is built once per
// change of the store or the engine, never while the view draws.
class JoinedFamilyModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FamilyHomeScreens")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString leaveTitle READ leaveTitle NOTIFY changed)
    Q_PROPERTY(QString lastErrorText READ lastErrorText NOTIFY changed)
    Q_PROPERTY(bool needsClaim READ needsClaim NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // {uid, title, subtitle, tile, isSelf, devices}
    Q_PROPERTY(QVariantList members READ members NOTIFY membersChanged)
    // Role "row": {key, title, subtitle, tile, badge, isSelf}
    Q_PROPERTY(KeyedRowsModel *rowModel READ rowModel CONSTANT)
    // {privateUid, familyUid, question}
    Q_PROPERTY(QVariantList pairs READ pairs NOTIFY pairsChanged)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY removingChanged)
    Q_PROPERTY(bool removing READ removing NOTIFY removingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // The uid of a member who has just joined, while the list points them out.
    Q_PROPERTY(QString justJoined READ justJoined NOTIFY justJoinedChanged)

public:
    explicit JoinedFamilyModel(FamilyHomeScreens *services, QObject *parent = nullptr);

    QString title() const;
    QString leaveTitle() const;
    QString lastErrorText() const;
    bool needsClaim() const;
    bool loading() const { return m_members.isEmpty(); }
    QVariantList members() const { return m_members; }
    QVariantList rows() const { return m_rowModel.rows(); }
    KeyedRowsModel *rowModel() { return &m_rowModel; }
    QVariantList pairs() const { return m_pairs; }
    QString removeTitle() const;
    bool removing() const { return m_removing.has_value(); }
    bool busy() const { return m_busy; }
    bool shown() const { return m_shown; }
    QString justJoined() const;
    void setShown(bool shown);
    // How many times the rows were built: once per change.
    int builds() const { return m_builds; }

    Q_INVOKABLE void openRow(int index);
    Q_INVOKABLE void claim();
    Q_INVOKABLE void invite();
    Q_INVOKABLE void requestRemove(const QString &memberUid);
    Q_INVOKABLE void cancelRemove();
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void leave(bool keepCopy);
    Q_INVOKABLE void answer(int pairIndex, bool merge);
    Q_INVOKABLE void rebuild();

signals:
    void changed();
    void membersChanged();
    void pairsChanged();
    void removingChanged();
    void busyChanged();
    void shownChanged();
    void justJoinedChanged();

private:
    struct Removing
    {
        QString uid;
        // As the member list shows it.
        QString name;
    };
    struct RowTarget
    {
        std::optional<qint64> personId;
        bool isSelf = false;
        std::optional<QString> memberUid;
    };
    void setBusy(bool busy);
    // `rows`: none when the people list is as it was.
    void publish(QVariantList members, const std::optional<QVariantList> &rows, QVariantList pairs);
    void readStore(DataStore &store);
    static QCoro::Task<void> runRemove(QPointer<JoinedFamilyModel> self, Removing member);
    static QCoro::Task<void> runLeave(QPointer<JoinedFamilyModel> self, bool keepCopy);

    QPointer<FamilyHomeScreens> m_services;
    QPointer<FamilyScreenEngine> m_engine;
    QVariantList m_members;
    KeyedRowsModel m_rowModel{QStringLiteral("key")};
    // What the rows are built over, read again only after a save of people, documents or the profile.
    bool m_storeRead = false;
    QList<std::shared_ptr<Person>> m_people;
    QHash<QString, std::shared_ptr<Person>> m_byUid;
    QHash<QString, QString> m_profile;
    QHash<qint64, qsizetype> m_docsByPerson;
    qsizetype m_unowned = 0;
    QList<RowTarget> m_targets;
    // Each shown row with what it was built from: a family sync that leaves a row's person,
    // member and document count as they were reuses it instead of making its texts again.
    struct BuiltRow
    {
        FamilyScreenRow from;
        qsizetype documents = 0;
        QVariant row;
        qsizetype position = 0;
    };
    QHash<QString, BuiltRow> m_built;
    QString m_builtLanguage;
    QVariantList m_pairs;
    QList<MergePair> m_pairKeys;
    std::optional<Removing> m_removing;
    bool m_busy = false;
    bool m_shown = false;
    JustJoinedTaker *m_justJoined = nullptr;
    int m_builds = 0;
};
