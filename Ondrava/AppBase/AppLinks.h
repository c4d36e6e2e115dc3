#pragma once

#include <QString>

#include <functional>
#include <vector>

// The handler of links opened with the program's "ondrava" scheme. Each subsystem that
// owns a kind of link (pairing, device link, family invite) adds its parser here, in
// that order; the first parser that accepts a link takes it, and a link that none
// accepts is ignored without a message.
class AppLinks
{
public:
    // Takes the link's full text; true when it accepted the link and stored its request.
    using Parser = std::function<bool(const QString &link)>;

    // Longer texts are no link of ours; they are dropped before any parser sees them.
    static constexpr int MaxLinkLength = 8192;

    void addParser(Parser parser);
    // True when a parser took the link.
    bool routeURL(const QString &link) const;

    static bool isOwnScheme(const QString &link);

private:
    std::vector<Parser> m_parsers;
};
