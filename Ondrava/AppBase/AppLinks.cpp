/*
 * Filters an opened text by length and scheme, then offers it to the stored parsers until one
 * accepts.
 */
#include "AppLinks.h"

void AppLinks::addParser(Parser parser)
{
    if (parser)
        m_parsers.push_back(std::move(parser));
}

bool AppLinks::isOwnScheme(const QString &link)
{
    const QString trimmed = link.trimmed();
    return trimmed.size() <= MaxLinkLength && trimmed.startsWith(QLatin1String("ondrava:"));
}

bool AppLinks::routeURL(const QString &link) const
{
    if (!isOwnScheme(link))
        return false;
    // Parsers receive the link untrimmed, although the check above ignored surrounding whitespace.
    for (const auto &parser : m_parsers) {
        if (parser(link))
            return true;
    }
    return false;
}
