#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The process's icon theme settings pointed at folders of a test's own, and put back after it.
class PrivateIconTheme
{
public:
    PrivateIconTheme(const QString &theme, const QStringList &bases, const QStringList &fallbacks)
        : m_theme(QIcon::themeName()), m_bases(QIcon::themeSearchPaths()), m_fallbacks(QIcon::fallbackSearchPaths())
    {
        QIcon::setThemeSearchPaths(bases);
        QIcon::setFallbackSearchPaths(fallbacks);
        QIcon::setThemeName(theme);
    }
    ~PrivateIconTheme()
    {
        QIcon::setThemeName(m_theme);
        QIcon::setThemeSearchPaths(m_bases);
        QIcon::setFallbackSearchPaths(m_fallbacks);
    }
    PrivateIconTheme(const PrivateIconTheme &) = delete;
    PrivateIconTheme &operator=(const PrivateIconTheme &) = delete;

private:
    QString m_theme;
    QStringList m_bases;
    QStringList m_fallbacks;
};
