// glib's headers name members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libebook-contacts/libebook-contacts.h>
#pragma pop_macro("signals")

#include "AddressBook.h"

#include "FolderAccess.h"
#include "VdirFolderWatch.h"

#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Stands for an escaped comma between markEscapedCommas, which puts it in, and cardOf, which turns
// it back into a comma after splitting the nicknames.
constexpr QChar escapedComma(0xFDD0);

QString text(const char *value)
{
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

// Takes ownership of a glib string and frees it; null gives an empty string, as g_free accepts
// null.
QString takeString(gpointer value)
{
    const QString out = text(static_cast<const char *>(value));
    g_free(value);
    return out;
}

QString attributeValue(EVCardAttribute *attribute)
{
    gchar *value = e_vcard_attribute_get_value(attribute);
    return takeString(value);
}

// vCard 4 quotes a list of types as one value (TYPE="voice,cell"), which the parser keeps whole.
bool hasType(EVCardAttribute *attribute, const char *type)
{
    if (e_vcard_attribute_has_type(attribute, type))
        return true;
    // The list belongs to the attribute and is only read here, so it is not freed.
    for (GList *value = e_vcard_attribute_get_param(attribute, EVC_TYPE); value; value = value->next) {
        const QString types = QString::fromUtf8(static_cast<const char *>(value->data));
        for (const QString &one : types.split(u','))
            if (one.trimmed().compare(QLatin1String(type), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// "_$!<Mobile>!$_" → "Mobile"; a label that only looks like one keeps what it has.
QString bareLabel(const QString &label)
{
    static const QLatin1String open("_$!<"), close(">!$_");
    if (!label.startsWith(open))
        return label;
    // The opening goes even when the closing is absent: "_$!<Gym" gives "Gym".
    QString bare = label.mid(open.size());
    if (bare.endsWith(close))
        bare.chop(close.size());
    return bare;
}

// The label of a phone: the card's own label of its group, else the first known type.
QString phoneLabel(EVCardAttribute *tel, const QHash<QString, QString> &groupLabels)
{
    // Lower case here and where cardOf fills the table, so "ITEM1.TEL" finds the label of
    // "item1.X-ABLabel".
    const QString group = text(e_vcard_attribute_get_group(tel)).toLower();
    const QString own = groupLabels.value(group);
    if (!own.isEmpty()) {
        const QString bare = bareLabel(own);
        if (bare.compare(QLatin1String("Mobile"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("cell");
        if (bare.compare(QLatin1String("iPhone"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("iphone");
        if (bare.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("main");
        if (bare.compare(QLatin1String("Home"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("home");
        if (bare.compare(QLatin1String("Work"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("work");
        // A label outside the known five is returned in its own words and takes precedence over
        // the TYPE parameters.
        return bare;
    }
    // The order decides when a phone has several types: the specific ones come before the places,
    // so HOME with FAX gives "fax", and CELL with IPHONE gives "iphone".
    if (hasType(tel, "IPHONE"))
        return QStringLiteral("iphone");
    if (hasType(tel, "CELL"))
        return QStringLiteral("cell");
    if (hasType(tel, "MAIN"))
        return QStringLiteral("main");
    if (hasType(tel, "FAX"))
        return QStringLiteral("fax");
    if (hasType(tel, "PAGER"))
        return QStringLiteral("pager");
    if (hasType(tel, "HOME"))
        return QStringLiteral("home");
    if (hasType(tel, "WORK"))
        return QStringLiteral("work");
    if (hasType(tel, "OTHER"))
        return QStringLiteral("other");
    return {};
}

// "1990-03-07", "19900307", "--0307", "--03-07", with or without a time part; an
// impossible date reads as none. A year of 1604 or X-APPLE-OMIT-YEAR means no year.
void readBirthday(EVCardAttribute *bday, AddressCard &card)
{
    // Anchored at the start only, so a time part after the day is ignored: "19900307T101500"
    // yields 1990, 03 and 07.
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})"));
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})-?(\\d{2})"));
    const QString value = attributeValue(bday);
    int year = 0, month = 0, day = 0;
    if (const auto m = noYear.match(value); m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
    } else if (const auto m = full.match(value); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        return;
    }
    // Only the presence of the parameter counts, not its value.
    GList *omit = e_vcard_attribute_get_param(bday, "X-APPLE-OMIT-YEAR");
    if (omit || year == 1604)
        year = 0;
    // Checked in a leap year when the year is unknown, so 29 February stays.
    if (!QDate(year ? year : 2000, month, day).isValid())
        return;
    // Written together and only after the check, so a bad date leaves the card's birthday
    // untouched. Year 0 means unknown: "--0229" is stored as 0, 2, 29.
    card.birthYear = year;
    card.birthMonth = month;
    card.birthDay = day;
}

// Copies what it needs into Qt strings, so the result does not depend on the parsed vCard, which
// stays the caller's to release.
AddressCard cardOf(EVCard *vcard)
{
    AddressCard card;
    QHash<QString, QString> groupLabels;
    // Labels are gathered in a pass of their own because a group's X-ABLabel may come after the
    // TEL line it names.
    for (GList *item = e_vcard_get_attributes(vcard); item; item = item->next) {
        auto *attribute = static_cast<EVCardAttribute *>(item->data);
        if (g_ascii_strcasecmp(e_vcard_attribute_get_name(attribute), "X-ABLabel") == 0)
            groupLabels.insert(text(e_vcard_attribute_get_group(attribute)).toLower(), attributeValue(attribute));
    }
    for (GList *item = e_vcard_get_attributes(vcard); item; item = item->next) {
        auto *attribute = static_cast<EVCardAttribute *>(item->data);
        const char *name = e_vcard_attribute_get_name(attribute);
        if (g_ascii_strcasecmp(name, "FN") == 0) {
            card.fullName = attributeValue(attribute);
        } else if (g_ascii_strcasecmp(name, "N") == 0) {
            // N is a structured value with the family name first and the given name second:
            // "Zhou;Wei;;;" gives family "Zhou" and given "Wei". The list may be shorter, so each
            // part is checked.
            GList *parts = e_vcard_attribute_get_values(attribute);
            card.familyName = parts ? text(static_cast<const char *>(parts->data)) : QString();
            card.givenName = parts && parts->next ? text(static_cast<const char *>(parts->next->data)) : QString();
        } else if (g_ascii_strcasecmp(name, "NICKNAME") == 0) {
            // NICKNAME is a comma-separated list; the parser splits only on semicolons, and
            // escaped commas were marked before it unescaped them.
            for (GList *part = e_vcard_attribute_get_values(attribute); part; part = part->next)
                for (QString nick : text(static_cast<const char *>(part->data)).split(u','))
                    if (!nick.replace(escapedComma, u',').trimmed().isEmpty())
                        card.nicknames << nick.trimmed();
        } else if (g_ascii_strcasecmp(name, "ORG") == 0) {
            // Only the first component, the organisation itself, is kept; "Library;Loans" gives
            // "Library".
            GList *parts = e_vcard_attribute_get_values(attribute);
            card.org = parts ? text(static_cast<const char *>(parts->data)) : QString();
        } else if (g_ascii_strcasecmp(name, "TEL") == 0) {
            QString value = attributeValue(attribute);
            // vCard 4 may write a phone as a URI; "tel:+123" becomes "+123".
            if (value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                value = value.mid(4);
            // Phones and emails add up over repeated lines, whereas FN, N and ORG keep the last
            // one read.
            if (!value.isEmpty())
                card.phones.append({phoneLabel(attribute, groupLabels), value});
        } else if (g_ascii_strcasecmp(name, "EMAIL") == 0) {
            if (const QString mail = attributeValue(attribute); !mail.isEmpty())
                card.emails << mail;
        } else if (g_ascii_strcasecmp(name, "BDAY") == 0) {
            readBirthday(attribute, card);
        }
    }
    return card;
}

// The escaped commas of NICKNAME lines ("老周\\,周哥" is one name) as a noncharacter, which the
// parser keeps as it is; other lines and folding are left as written.
QString markEscapedCommas(const QString &card)
{
    // An optional group prefix is allowed, as in "item1.NICKNAME:", and the name must end in ";"
    // or ":" so that longer property names do not match.
    static const QRegularExpression nickname(QStringLiteral("^(?:[A-Za-z0-9-]+\\.)?NICKNAME[;:]"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Splitting at the line feed leaves any carriage return on its line, so joining again restores
    // the lines that were not touched.
    QStringList lines = card.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!nickname.match(lines[i]).hasMatch())
            continue;
        // The property's continuation lines join it, so an escape folded across lines is seen.
        QString line = lines[i];
        while (i + 1 < lines.size() && (lines[i + 1].startsWith(u' ') || lines[i + 1].startsWith(u'\t'))) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            // Unfolding drops just the one leading space or tab; further blanks belong to the
            // value.
            line += lines[i + 1].mid(1);
            // Removing the joined line keeps the next candidate at i + 1, which is why the index
            // does not move.
            lines.removeAt(i + 1);
        }
        // Finds the colon that ends the parameters. A colon inside quotes does not count: in
        // NICKNAME;X="a:b":Wei the search stops before "Wei". Without such a colon, `at` reaches
        // the end and the text stays as it is.
        qsizetype at = 0;
        for (bool quoted = false; at < line.size() && (quoted || line[at] != u':'); ++at)
            quoted ^= line[at] == u'"';
        QString value;
        for (qsizetype k = at; k < line.size(); ++k) {
            // A backslash is taken together with the character after it. In "A\\,B" the first
            // backslash uses up the second, so the comma stays a separator; in "A\,B,C" the first
            // comma is marked, and cardOf yields "A,B" and "C".
            if (line[k] == u'\\' && k + 1 < line.size()) {
                value += line[k + 1] == u',' ? QString(escapedComma) : line.mid(k, 2);
                ++k;
            } else {
                value += line[k];
            }
        }
        // The value part begins with the colon itself, so nothing is lost at the seam.
        lines[i] = line.left(at) + value;
    }
    return lines.join(u'\n');
}

bool isUtf8Card(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts only when its result becomes a string, so this otherwise unneeded
    // variable must exist before the error state is asked for.
    const QString decoded = decoder(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

} // namespace

// The folder is kept as a function and asked again on each use, so a changed setting takes effect
// without a new object.
VcardAddressBook::VcardAddressBook(std::function<QString()> folder)
    : m_folder(std::move(folder))
    , m_files(std::make_unique<VdirFileCache<QList<AddressCard>>>(QStringLiteral("*.vcf"), true, maxFiles,
                                                                  [](const QString &path) {
                                                                      QFile file(path);
                                                                      // The size is tested before opening, so a file over
                                                                      // the limit is never read into memory; it counts as
                                                                      // a file without cards, as does one that cannot be
                                                                      // opened.
                                                                      if (file.size() > maxFileSize
                                                                          || !file.open(QIODevice::ReadOnly))
                                                                          return QList<AddressCard>();
                                                                      return parse(file.readAll());
                                                                  }))
{
}

VcardAddressBook::~VcardAddressBook() = default;

int VcardAddressBook::status() const
{
    return FolderAccess::status(m_folder());
}

QList<AddressCard> VcardAddressBook::parse(const QByteArray &bytes)
{
    QList<AddressCard> out;
    // Invalid UTF-8 anywhere rejects the whole file, not just the card it occurs in.
    if (!isUtf8Card(bytes))
        return out;
    // A file may hold several cards; each is parsed on its own so one bad card costs only itself.
    static const QRegularExpression begin(QStringLiteral("^BEGIN:VCARD\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QString all = QString::fromUtf8(bytes);
    QList<qsizetype> starts;
    for (auto it = begin.globalMatch(all); it.hasNext();)
        starts << it.next().capturedStart();
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // Each slice runs from one BEGIN to the next, the last to the end of the text: starts 0
        // and 120 in 200 characters give 0–119 and 120–199. Text before the first BEGIN is
        // ignored.
        const QString one = all.mid(starts[i], (i + 1 < starts.size() ? starts[i + 1] : all.size()) - starts[i]);
        // A card cut off before its END line is skipped rather than read in part.
        if (!one.contains(QLatin1String("END:VCARD"), Qt::CaseInsensitive))
            continue;
        EVCard *vcard = e_vcard_new_from_string(markEscapedCommas(one).toUtf8().constData());
        if (!vcard)
            continue;
        AddressCard card = cardOf(vcard);
        // Each parsed vCard is a GObject owned here; it is released once cardOf has copied its
        // contents.
        g_object_unref(vcard);
        // A card needs some name or organisation to be listed; one with only a nickname, phone or
        // email is dropped.
        if (!card.fullName.isEmpty() || !card.familyName.isEmpty() || !card.givenName.isEmpty() || !card.org.isEmpty())
            out << card;
    }
    return out;
}

QList<AddressCard> VcardAddressBook::cards() const
{
    // Without granted access the result is empty, even if cards were collected earlier.
    if (status() != FolderAccess::granted)
        return {};
    const auto &files = m_files->files(m_folder());
    // The flat list is rebuilt only when the file cache reports another generation than the one it
    // was built from; otherwise the previous list is returned.
    if (m_files->generation() != m_cardsGeneration) {
        m_cards.clear();
        for (const auto &[path, cards] : files)
            m_cards << cards;
        m_cardsGeneration = m_files->generation();
    }
    return m_cards;
}
