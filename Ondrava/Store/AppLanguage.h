#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QTranslator;

// The context that code-built texts are looked up in: such texts are keyed by their
// Chinese wording alone, so they share one context across every role's translations.
inline constexpr const char kTextContext[] = "Ondrava";

// The texts of one interface language. Chinese is the source language, so the Chinese
// bundle answers every key with the key itself; the English one holds every role's
// compiled English translations.
class LanguageBundle
{
public:
    ~LanguageBundle();

    // The rendering of `key` in this language, or `key` itself when there is none.
    QString text(const QString &key, const char *context = kTextContext) const;
    // The form of `key` for `count` (English: one, other), its "%n" replaced by the count.
    QString text(const QString &key, qint64 count, const char *context = kTextContext) const;
    QString name() const { return m_name; }

private:
    friend std::shared_ptr<const LanguageBundle> bundleForLanguage(const QString &);
    friend std::shared_ptr<const LanguageBundle> localizationBundle();
    LanguageBundle(QString name, bool main);

    QString m_name;
    bool m_main = false; // the application's installed translators
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

// "zh" or "en" from the user's preferred languages, unless an override is bound on
// this thread, which is returned exactly as bound.
QString currentLanguage();

// The interface language for a list of preferred languages, first entry deciding.
QString interfaceLanguageFor(const QStringList &preferred);

// The override bound on this thread, if any.
std::optional<QString> languageOverride();

// Binds a language for the current scope: texts built inside render in `language`.
// Coroutines share the GUI thread, so hold it only around code that does not suspend.
class LanguageOverride
{
public:
    explicit LanguageOverride(const QString &language);
    ~LanguageOverride();
    LanguageOverride(const LanguageOverride &) = delete;
    LanguageOverride &operator=(const LanguageOverride &) = delete;

private:
    std::optional<QString> m_previous;
};

// "en" for "en" exactly, "zh-Hans" for every other code.
QString bundleName(const QString &language);

// The bundle of a language, loaded once per process; null when it is missing.
std::shared_ptr<const LanguageBundle> bundleForLanguage(const QString &language);

// The override's bundle when one is bound and present, else the installed translations.
std::shared_ptr<const LanguageBundle> localizationBundle();

// `key` rendered in `language`, the key itself when there is no bundle or entry.
QString localizedText(const QString &key, const QString &language, const char *context = kTextContext);
// `key` rendered in the current interface language.
QString localizedText(const QString &key, const char *context = kTextContext);
// A text about `count` things: `key` in the form for `count`, its "%n" replaced by the count
// as digits only, the way "%1" takes an integer.
QString localizedCount(const QString &key, qint64 count, const QString &language, const char *context = kTextContext);
QString localizedCount(const QString &key, qint64 count, const char *context = kTextContext);

// Sentences one after another in the current interface language: Chinese ones run on,
// English ones are set apart by a space.
QString joinSentences(const QStringList &sentences);

// Mar 7 / 3月7日
QString monthDayText(int month, int day, const QString &language);
// March / 3 月
QString monthText(int month, const QString &language);

// Installs the English translations into the application when the interface is English.
void installInterfaceTranslators();

// Where the compiled translations ("<Role>_en.qm") are looked for; empties the bundle cache.
void setLanguageResourceDirectory(const QString &directory);
