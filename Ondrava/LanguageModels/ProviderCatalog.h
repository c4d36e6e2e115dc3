#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// How a service searches the web.
enum class SearchKind { arkResponses, kimiTools, zhipuSearch, probe, none };

QString searchKindText(SearchKind kind);
std::optional<SearchKind> searchKindFromText(const QString &text);

struct ProviderModel
{
    QString id;
    QString label;
    std::optional<bool> vision;
    std::optional<QString> labelEn;

    bool operator==(const ProviderModel &) const = default;
};

// One model service: a catalogue row, or a row the settings build for a user-added service.
struct Provider
{
    QString id;
    QString name;
    QString nameEn;
    QString baseURL;
    QString defaultModel;
    QList<ProviderModel> models;
    bool listModels = false;
    SearchKind search = SearchKind::none;
    QString keyURL;
    QString region;
    QStringList aliases;

    bool operator==(const Provider &) const = default;

    // The built-in services, in lookup and picker order. The cloud service follows the
    // setting "cloud_base_url" (its address plus "/v1/ai") and is left out while it is unset.
    static QList<Provider> catalog();
    static std::optional<Provider> find(const QString &id);
    // The row as built in, whatever the settings say (names and models).
    static std::optional<Provider> builtIn(const QString &id);
    static std::optional<Provider> matching(const QString &baseURL);
    // The catalogue without the account's own cloud service.
    static QList<Provider> pickable();

    // The name in the interface language ("en" gives the English name).
    QString displayName(const QString &language) const;
};

inline constexpr char16_t kCloudProviderId[] = u"ondrava_cloud";
// The cloud model service's address, empty while no cloud address is set.
QString cloudModelBase();

// Address rules shared by every request of the model layer.
QString removingWhitespace(const QString &text);
QString trimmedText(const QString &text); // white space and line breaks at both ends
QString normalizedBase(const QString &base);
QString strippedBase(const QString &base);
bool hasVersionSegment(const QString &address);
QString chatCompletionsURL(const QString &base);
QString modelsURL(const QString &base);
QString responsesURL(const QString &base);
QString baseMatchKey(const QString &base);

// Sections of a service picker.
enum class PickerGroup { setUp, cn, intl, other };

QString pickerGroupText(PickerGroup group);
QString pickerGroupTitle(PickerGroup group);

using PickerSection = std::pair<PickerGroup, QList<Provider>>;

// Search and grouping of a service picker.
QList<PickerSection> pickerSections(const QList<Provider> &rows, const QSet<QString> &configured,
                                    const std::optional<QString> &currentId, const QString &query,
                                    bool chinaFirst);
