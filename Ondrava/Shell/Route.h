#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// The five main tabs.
enum class AppTab { home, explore, chat, inbox, me };
inline size_t qHash(AppTab tab, size_t seed = 0) noexcept { return ::qHash(int(tab), seed); }

// A destination that can be pushed on a navigation stack. Plain value: equal when the case
// and the payload are equal.
struct Route
{
    enum class Case {
        vault, doc, docFor, people, person, finance, mood, health, diet, notes, note, reminders, goal,
        memories, persona, permissions, audit, model, data, profile, push, sync, account, dataSources,
        connectors, modelProvider, settings, family, familyCreate, familyInvite, familyJoin, familyClaim,
        familyNewPerson, familyMember, repayments, plan, planNew, planEdit, assets, assetDetail, assetEdit,
        assetGraph, assetSecurity, assetSettings
    };
    static constexpr int caseCount = 44;

    Case kind = Case::vault;
    qint64 number = 0; // record number of the numbered cases
    QString text;      // service id, member uid or plan kind key

    static Route make(Case kind) { return Route{kind, 0, {}}; }
    static Route numbered(Case kind, qint64 number) { return Route{kind, number, {}}; }
    static Route texted(Case kind, const QString &text) { return Route{kind, 0, text}; }

    static bool hasNumber(Case kind);
    static bool hasText(Case kind);
    // "doc", "modelProvider", … and back; none for an unknown name.
    static QString caseName(Case kind);
    static std::optional<Case> caseNamed(const QString &name);
    // The route of that name with the number or text its case carries; none for an unknown name.
    static std::optional<Route> named(const QString &name, qint64 number, const QString &text);

    // The list route that a home card opens.
    static Route forCardKey(const QString &key);

    // {"name", "number", "text"} for the views.
    QVariantMap toVariant() const;

    friend bool operator==(const Route &a, const Route &b)
    {
        return a.kind == b.kind && (!hasNumber(a.kind) || a.number == b.number)
            && (!hasText(a.kind) || a.text == b.text);
    }
};

size_t qHash(const Route &route, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(Route)
