/*
 * Installs each loadable English translation found in the resources for as long as the object
 * lives, and holds a language override to English for the same span. It needs an existing
 * QCoreApplication, which keeps bare pointers to the translators owned here.
 */
#pragma once

// The English interface as the program installs it (every role's English texts), taken out
// again afterwards.
#include "AppLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <memory>
#include <vector>

class EnglishInterface
{
public:
    EnglishInterface()
    {
        const QDir dir(QStringLiteral(":/i18n"));
        for (const QString &file : dir.entryList({QStringLiteral("*_en.qm")}, QDir::Files)) {
            auto translator = std::make_unique<QTranslator>();
            // Only translators that loaded and were installed are kept; one that fails is dropped
            // at once.
            if (translator->load(dir.filePath(file)) && QCoreApplication::installTranslator(translator.get()))
                m_translators.push_back(std::move(translator));
        }
    }
    ~EnglishInterface()
    {
        for (const auto &translator : m_translators)
            QCoreApplication::removeTranslator(translator.get());
    }
    EnglishInterface(const EnglishInterface &) = delete;
    EnglishInterface &operator=(const EnglishInterface &) = delete;

private:
    LanguageOverride m_language{QStringLiteral("en")};
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};
