/*
 * Turns document types, people and symbol names into icons: a symbol with a tint, and from these
 * an SVG path and a colour. A person's relation text is first sorted into a kind by word lists,
 * and the kind then picks the icon; parents take one more step that looks at gender. The
 * IconSystem methods wrap the free functions for QML, where a tint travels by its name. The tables
 * are built on first use and not changed afterwards. Unknown document types, relations and symbols
 * end in a default entry instead of an error.
 */
#include "IconSystem.h"

#include <QFile>
#include <QHash>

namespace {

// Indexed by the number of the IconTint value, so the order must follow the enum: teal is 0 and
// green is 7. A tint added to the enum needs an entry here, one in each colour array of
// iconTintColor, and a higher loop bound in iconTintFromName.
const char *const kTintNames[] = {"teal", "blue", "orange", "rose", "brown", "purple", "gray", "green"};

// One relation kind and the words that select it; a single matching word is enough.
struct Group
{
    RelationKind kind;
    QStringList words;
};

// The order of the groups is their precedence, because classifyRelation stops at the first match.
// 朋友的妈妈 holds a word of the friend group and one of the parent group, and comes out as parent
// since that group stands earlier.
const QList<Group> &relationGroups()
{
    // Built once, on the first call, so the reference handed out stays valid for later callers.
    static const QList<Group> groups = {
        {RelationKind::partner,
         {u"妻子"_qs, u"老婆"_qs, u"丈夫"_qs, u"老公"_qs, u"爱人"_qs, u"伴侣"_qs, u"配偶"_qs, u"wife"_qs, u"husband"_qs,
          u"spouse"_qs, u"partner"_qs, u"boyfriend"_qs, u"girlfriend"_qs}},
        {RelationKind::child,
         {u"女儿"_qs, u"儿子"_qs, u"孩子"_qs, u"宝宝"_qs, u"子女"_qs, u"daughter"_qs, u"son"_qs, u"child"_qs, u"kid"_qs,
          u"baby"_qs}},
        {RelationKind::parent,
         {u"爸爸"_qs, u"父亲"_qs, u"妈妈"_qs, u"母亲"_qs, u"爷爷"_qs, u"奶奶"_qs, u"外公"_qs, u"外婆"_qs, u"公公"_qs,
          u"婆婆"_qs, u"岳父"_qs, u"岳母"_qs, u"父母"_qs, u"祖父母"_qs, u"祖父"_qs, u"祖母"_qs, u"外祖父"_qs, u"外祖母"_qs,
          u"姥姥"_qs, u"姥爷"_qs, u"dad"_qs, u"father"_qs, u"mom"_qs, u"mum"_qs, u"mother"_qs, u"grandpa"_qs,
          u"grandfather"_qs, u"grandma"_qs, u"grandmother"_qs}},
        {RelationKind::sibling,
         {u"哥哥"_qs, u"姐姐"_qs, u"弟弟"_qs, u"妹妹"_qs, u"兄弟"_qs, u"姐妹"_qs, u"brother"_qs, u"sister"_qs}},
        {RelationKind::friend_,
         {u"朋友"_qs, u"好友"_qs, u"闺蜜"_qs, u"同学"_qs, u"亲友"_qs, u"friend"_qs, u"classmate"_qs}},
        {RelationKind::work,
         {u"同事"_qs, u"领导"_qs, u"老板"_qs, u"客户"_qs, u"colleague"_qs, u"coworker"_qs, u"boss"_qs, u"client"_qs}},
    };
    return groups;
}

// The words of the parent group that name a woman, read by forPerson when no gender is given. A
// word added here has an effect only if the relation also classifies as parent. 外祖母 needs no entry
// of its own: it contains 祖母, and Chinese words match as substrings.
const QStringList &femaleElderWords()
{
    static const QStringList words = {u"妈妈"_qs, u"母亲"_qs, u"奶奶"_qs, u"外婆"_qs, u"婆婆"_qs,
                                      u"岳母"_qs, u"祖母"_qs, u"姥姥"_qs, u"mom"_qs,  u"mum"_qs,
                                      u"mother"_qs, u"grandma"_qs, u"grandmother"_qs};
    return words;
}

// QChar::isLetter would accept Chinese characters too. Here they must count as non-letters, since
// they end an ASCII word in a text and switch a list word to substring matching.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The one table from the symbol names the screens use to the bundled SVG files.
const QHash<QString, QString> &symbolTable()
{
    // Each key may stand here once, as a hash keeps a single value per key. Different symbols may
    // share a file, which is why allMappedIconFiles removes repeats.
    static const QHash<QString, QString> table = {
        // navigation and common actions
        {u"plus"_qs, u"list-add"_qs},
        {u"xmark"_qs, u"window-close"_qs},
        {u"xmark.circle"_qs, u"dialog-cancel"_qs},
        {u"xmark.circle.fill"_qs, u"dialog-cancel"_qs},
        {u"xmark.octagon.fill"_qs, u"dialog-error"_qs},
        {u"checkmark"_qs, u"dialog-ok"_qs},
        {u"checkmark.circle"_qs, u"checkmark"_qs},
        {u"checkmark.circle.fill"_qs, u"checkmark"_qs},
        {u"checkmark.square.fill"_qs, u"checkbox"_qs},
        {u"checklist"_qs, u"checkbox"_qs},
        {u"chevron.left"_qs, u"go-previous"_qs},
        {u"chevron.right"_qs, u"go-next"_qs},
        {u"chevron.up.chevron.down"_qs, u"handle-sort"_qs},
        {u"chevron.left.forwardslash.chevron.right"_qs, u"code-context"_qs},
        {u"ellipsis"_qs, u"overflow-menu"_qs},
        {u"arrow.up"_qs, u"go-up"_qs},
        {u"arrow.right"_qs, u"go-next"_qs},
        {u"arrow.up.right"_qs, u"arrow-up"_qs},
        {u"arrow.clockwise"_qs, u"view-refresh"_qs},
        {u"arrow.triangle.2.circlepath"_qs, u"view-refresh"_qs},
        {u"arrow.uturn.left"_qs, u"edit-undo"_qs},
        {u"arrow.uturn.backward"_qs, u"edit-undo"_qs},
        {u"arrow.down.circle"_qs, u"download"_qs},
        {u"arrow.up.arrow.down"_qs, u"view-sort"_qs},
        {u"arrow.up.left.and.arrow.down.right"_qs, u"view-fullscreen"_qs},
        {u"clock.arrow.circlepath"_qs, u"view-history"_qs},
        {u"magnifyingglass"_qs, u"search"_qs},
        {u"square.and.pencil"_qs, u"document-edit"_qs},
        {u"pencil"_qs, u"document-edit"_qs},
        {u"doc.on.doc"_qs, u"edit-copy"_qs},
        {u"doc.on.clipboard"_qs, u"edit-paste"_qs},
        {u"doc.on.clipboard.fill"_qs, u"edit-paste"_qs},
        {u"delete.left"_qs, u"edit-clear"_qs},
        {u"trash"_qs, u"edit-delete"_qs},
        {u"pin"_qs, u"pin"_qs},
        {u"pin.fill"_qs, u"pin"_qs},
        {u"star.fill"_qs, u"rating"_qs},
        {u"lock.fill"_qs, u"object-locked"_qs},
        {u"lock.shield"_qs, u"security-high"_qs},
        {u"checkmark.shield"_qs, u"security-high"_qs},
        {u"exclamationmark.shield"_qs, u"security-low"_qs},
        {u"eye.slash"_qs, u"view-hidden"_qs},
        {u"exclamationmark.circle"_qs, u"dialog-warning"_qs},
        {u"exclamationmark.triangle.fill"_qs, u"dialog-warning"_qs},
        {u"questionmark.circle"_qs, u"question"_qs},
        {u"minus.circle"_qs, u"list-remove"_qs},
        {u"circle.fill"_qs, u"media-record"_qs},
        {u"play.fill"_qs, u"media-playback-start"_qs},
        {u"stop.fill"_qs, u"media-playback-stop"_qs},
        {u"stop.circle.fill"_qs, u"media-playback-stop"_qs},
        {u"mic.fill"_qs, u"audio-input-microphone"_qs},
        {u"speaker.wave.2"_qs, u"audio-volume-high"_qs},
        {u"speaker.wave.2.fill"_qs, u"audio-volume-high"_qs},
        {u"text.alignleft"_qs, u"format-justify-left"_qs},
        // desk tools
        {u"curlybraces"_qs, u"code-context"_qs},
        {u"link"_qs, u"globe"_qs},
        {u"doc"_qs, u"document-new"_qs},
        {u"return"_qs, u"go-next"_qs},
        {u"command"_qs, u"pin"_qs},
        {u"arrow.right.and.line.vertical.and.arrow.left"_qs, u"view-split-left-right"_qs},
        {u"text.cursor"_qs, u"edit-select-text"_qs},
        {u"rectangle.split.2x1"_qs, u"view-split-left-right"_qs},
        {u"square.grid.3x3"_qs, u"view-grid"_qs},
        {u"line.3.horizontal.decrease.circle"_qs, u"view-filter"_qs},
        {u"wand.and.stars"_qs, u"tools-wizard"_qs},
        {u"hand.raised"_qs, u"hand"_qs},
        {u"hand.raised.fill"_qs, u"hand"_qs},
        {u"hand.tap"_qs, u"input-touchscreen"_qs},
        {u"sun.max"_qs, u"weather-clear"_qs},
        {u"face.smiling"_qs, u"smiley"_qs},
        {u"bubble.left.and.bubble.right"_qs, u"dialog-messages"_qs},
        {u"bubble.left.and.text.bubble.right"_qs, u"dialog-messages"_qs},
        {u"puzzlepiece.extension"_qs, u"plugins"_qs},
        {u"menubar.rectangle"_qs, u"window"_qs},
        {u"tray.and.arrow.down.fill"_qs, u"mail-receive"_qs},
        {u"wallet.pass"_qs, u"wallet-open"_qs},
        {u"yensign.circle"_qs, u"wallet-open"_qs},
        {u"fork.knife"_qs, u"food"_qs},
        {u"bed.double.fill"_qs, u"face-sleeping"_qs},
        {u"tram.fill"_qs, u"globe"_qs},
        {u"note.text"_qs, u"view-pim-notes"_qs},
        {u"laptopcomputer.and.iphone"_qs, u"computer-laptop"_qs},
        {u"ipad.landscape"_qs, u"tablet"_qs},
        {u"plus.forwardslash.minus"_qs, u"plus-slash-minus"_qs},
        {u"point.3.connected.trianglepath.dotted"_qs, u"network-connect"_qs},
        {u"app.dashed"_qs, u"application-x-executable"_qs},
        {u"questionmark.app.dashed"_qs, u"application-x-executable"_qs},
        {u"photo"_qs, u"image-x-generic"_qs},
        {u"photo.on.rectangle"_qs, u"insert-image"_qs},
        {u"doc.viewfinder"_qs, u"document-scan"_qs},
        // record kinds, documents and people
        {u"doc.text"_qs, u"document-multiple"_qs},
        {u"text.document"_qs, u"text-x-markdown"_qs},
        // sidebar entries that drew the fallback page
        {u"tray"_qs, u"mail-folder-inbox"_qs},
        {u"safari"_qs, u"compass"_qs},
        {u"gearshape"_qs, u"configure"_qs},
        // the steppers of the kit's style
        {u"minus"_qs, u"list-remove"_qs},
        // An identity card (a person beside lines of text); "person" is the person alone.
        {u"person.text.rectangle"_qs, u"user-properties"_qs},
        {u"person.text.rectangle.fill"_qs, u"user-properties"_qs},
        {u"person"_qs, u"user"_qs},
        {u"globe.asia.australia"_qs, u"globe"_qs},
        {u"airplane"_qs, u"network-flightmode-on"_qs},
        {u"ticket"_qs, u"bookmarks"_qs},
        {u"steeringwheel"_qs, u"games-config-options"_qs},
        {u"cross.case"_qs, u"emblem-added"_qs},
        {u"heart.text.square"_qs, u"emblem-favorite"_qs},
        {u"heart.circle"_qs, u"emblem-favorite"_qs},
        {u"book.closed"_qs, u"bookmark-new"_qs},
        {u"person.crop.square"_qs, u"user"_qs},
        {u"car.side"_qs, u"car"_qs},
        {u"car.side.and.exclamationmark"_qs, u"car"_qs},
        {u"house"_qs, u"go-home"_qs},
        {u"umbrella"_qs, u"weather-showers"_qs},
        {u"person.crop.circle.fill"_qs, u"user"_qs},
        {u"person.crop.circle"_qs, u"user"_qs},
        {u"person.crop.circle.badge.checkmark"_qs, u"user-online"_qs},
        {u"person.crop.circle.badge.plus"_qs, u"list-add-user"_qs},
        {u"person.badge.plus"_qs, u"list-add-user"_qs},
        {u"figure.and.child.holdinghands"_qs, u"system-users"_qs},
        {u"figure.stand"_qs, u"user-identity"_qs},
        {u"figure.stand.dress"_qs, u"user-identity"_qs},
        {u"person.2"_qs, u"system-users"_qs},
        {u"briefcase"_qs, u"folder-documents"_qs},
        // symbols of the tab screens, the inbox, the permissions and the composer
        {u"bell"_qs, u"preferences-desktop-notification-bell"_qs},
        {u"calendar"_qs, u"view-calendar"_qs},
        {u"alarm"_qs, u"chronometer"_qs},
        {u"lightbulb"_qs, u"help-hint"_qs},
        {u"flag"_qs, u"flag"_qs},
        {u"eye"_qs, u"view-visible"_qs},
        {u"key"_qs, u"dialog-password"_qs},
        {u"accessibility"_qs, u"preferences-desktop-accessibility"_qs},
        {u"rectangle.dashed.badge.record"_qs, u"camera-photo"_qs},
        {u"sidebar.left"_qs, u"sidebar-expand-left"_qs},
        {u"folder"_qs, u"folder"_qs},
        {u"gift"_qs, u"package"_qs},
        {u"brain"_qs, u"bookmarks"_qs},
        {u"sparkles"_qs, u"tools-wizard"_qs},
        {u"mic"_qs, u"audio-input-microphone"_qs},
        {u"waveform"_qs, u"audio-volume-high"_qs},
        {u"laptopcomputer"_qs, u"computer-laptop"_qs},
        // No phone in the bundled set: handhelds share the tablet's picture.
        {u"iphone"_qs, u"tablet"_qs},
        {u"smartphone"_qs, u"tablet"_qs},
        {u"lock"_qs, u"object-locked"_qs},
        {u"creditcard"_qs, u"view-financial-account-credit-card"_qs},
        {u"heart"_qs, u"emblem-favorite"_qs},
    };
    return table;
}

} // namespace

QString iconTintName(IconTint tint)
{
    // The value is used as an index without a check, so a tint cast from a number must lie in 0 to
    // 7.
    return QString::fromLatin1(kTintNames[int(tint)]);
}

// The comparison is exact, including case: "rose" gives a tint, "Rose" gives none. The caller
// decides what a missing tint means; tintColor takes gray.
std::optional<IconTint> iconTintFromName(const QString &name)
{
    // The bound is the length of kTintNames and has to change with it. The position found is the
    // enum value itself.
    for (int i = 0; i < 8; ++i) {
        if (name == QLatin1String(kTintNames[i]))
            return IconTint(i);
    }
    return std::nullopt;
}

// Both arrays follow the order of IconTint, so one index picks the light or the dark shade of the
// same tint: teal, index 0, is #14897A on light and #4FD1BD on dark.
QColor iconTintColor(IconTint tint, bool dark)
{
    static const char *const light[] = {"#14897A", "#2F6FD6", "#D9730D", "#D03A6E",
                                        "#8D5A3B", "#7B4FCC", "#7A7C78", "#2E5E4E"};
    static const char *const darkValues[] = {"#4FD1BD", "#7EA8F2", "#F2A05A", "#F07FA3",
                                             "#CC9D7A", "#B08EF2", "#A8AAA5", "#7FB8A4"};
    return QColor(QLatin1String(dark ? darkValues[int(tint)] : light[int(tint)]));
}

IconSpec IconSpec::forDocType(const QString &typeKey)
{
    static const QHash<QString, IconSpec> table = {
        {u"id_card"_qs, {u"person.text.rectangle"_qs, IconTint::teal}},
        {u"passport"_qs, {u"globe.asia.australia"_qs, IconTint::blue}},
        {u"visa"_qs, {u"airplane"_qs, IconTint::blue}},
        {u"hk_macau_permit"_qs, {u"ticket"_qs, IconTint::blue}},
        {u"driver_license"_qs, {u"steeringwheel"_qs, IconTint::orange}},
        {u"social_security"_qs, {u"cross.case"_qs, IconTint::teal}},
        {u"marriage"_qs, {u"heart.text.square"_qs, IconTint::rose}},
        {u"hukou"_qs, {u"book.closed"_qs, IconTint::rose}},
        {u"id_photo"_qs, {u"person.crop.square"_qs, IconTint::teal}},
        {u"vehicle_license"_qs, {u"car.side"_qs, IconTint::orange}},
        {u"vehicle_insurance"_qs, {u"car.side.and.exclamationmark"_qs, IconTint::orange}},
        {u"property"_qs, {u"house"_qs, IconTint::brown}},
        {u"insurance"_qs, {u"umbrella"_qs, IconTint::purple}},
        {u"us_state_id"_qs, {u"person.text.rectangle"_qs, IconTint::teal}},
        {u"ssn_card"_qs, {u"cross.case"_qs, IconTint::teal}},
        {u"green_card"_qs, {u"person.text.rectangle.fill"_qs, IconTint::blue}},
        {u"health_insurance_card"_qs, {u"cross.case"_qs, IconTint::purple}},
        {u"national_id"_qs, {u"person.text.rectangle"_qs, IconTint::teal}},
        {u"other"_qs, {u"doc.text"_qs, IconTint::gray}},
    };
    // A type the table lacks, the empty one included, gets the entry of "other", the gray
    // doc.text. That entry must stay in the table: without it the inner lookup would yield a spec
    // with an empty symbol.
    return table.value(typeKey, table.value(u"other"_qs));
}

bool relationWordMatches(const QString &word, const QString &text)
{
    // The word alone chooses the way of matching, and one character that is not an ASCII letter is
    // enough for the substring search. An empty word passes as ASCII, but then matches nothing
    // because check refuses empty pieces.
    const bool asciiWord = std::all_of(word.begin(), word.end(), isAsciiLetter);
    // Chinese puts no spaces between words, so there is no word edge to test: 妈妈 is found inside
    // 我妈妈.
    if (!asciiWord)
        return text.contains(word);
    QString piece;
    auto check = [&] { return !piece.isEmpty() && piece.compare(word, Qt::CaseInsensitive) == 0; };
    // Collects a run of ASCII letters and tests it when another character ends it. "son" matches
    // "my son" and "Son/2", but not "person", where the run is the whole word.
    for (const QChar c : text) {
        if (isAsciiLetter(c)) {
            piece += c;
            continue;
        }
        if (check())
            return true;
        // The next run must start empty, or "my son" would be collected as "myson".
        piece.clear();
    }
    // A run that reaches the end of the text has no character after it to trigger the test, so it
    // is tested here. Without this, "my son" would not match "son".
    return check();
}

RelationKind classifyRelation(const QString &relation, bool isSelf)
{
    // The flag outranks the text: with it set, the result is the same whatever the relation says.
    if (isSelf)
        return RelationKind::me;
    const QString trimmed = relation.trimmed();
    // Blank text counts as no relation and skips the search through the lists.
    if (trimmed.isEmpty())
        return RelationKind::other;
    // The order of the groups decides, not the place of a word in the text: "friend of my sister"
    // is a sibling, because that group is listed before the friends.
    for (const Group &group : relationGroups()) {
        for (const QString &word : group.words) {
            if (relationWordMatches(word, trimmed))
                return group.kind;
        }
    }
    return RelationKind::other;
}

IconSpec iconSpecForRelationKind(RelationKind kind)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind added later. The kind other leaves the switch and takes the gray icon after it.
    switch (kind) {
    case RelationKind::me: return {u"person.crop.circle.fill"_qs, IconTint::green};
    case RelationKind::partner: return {u"heart.circle"_qs, IconTint::rose};
    case RelationKind::child: return {u"figure.and.child.holdinghands"_qs, IconTint::orange};
    // IconSpec::forPerson chooses the parent figure itself and does not come here for it; this
    // case serves callers that have just the kind.
    case RelationKind::parent: return {u"figure.stand"_qs, IconTint::brown};
    case RelationKind::sibling: return {u"person.2"_qs, IconTint::blue};
    case RelationKind::friend_: return {u"person.crop.circle.badge.checkmark"_qs, IconTint::teal};
    case RelationKind::work: return {u"briefcase"_qs, IconTint::purple};
    case RelationKind::other: break;
    }
    return {u"person.crop.circle"_qs, IconTint::gray};
}

IconSpec IconSpec::forPerson(const QString &relation, const QString &gender, bool isSelf)
{
    const RelationKind kind = classifyRelation(relation, isSelf);
    // Gender plays a part for parents alone; for the other kinds the icon follows from the kind.
    if (kind != RelationKind::parent)
        return iconSpecForRelationKind(kind);
    QString symbol = u"figure.stand"_qs;
    // Exactly 女 selects the figure with the dress. Any other gender that is not empty keeps
    // figure.stand, even when the relation is 妈妈, because the words are read only if no gender is
    // given.
    if (gender == u"女") {
        symbol = u"figure.stand.dress"_qs;
    } else if (gender.isEmpty()) {
        // With no gender the relation decides: 外婆 is in the list and gives figure.stand.dress,
        // while 爷爷 and 父母 match none of its words and keep figure.stand. The text is trimmed as in
        // classifyRelation, so both steps match against the same string.
        const QString trimmed = relation.trimmed();
        for (const QString &word : femaleElderWords()) {
            if (relationWordMatches(word, trimmed)) {
                symbol = u"figure.stand.dress"_qs;
                break;
            }
        }
    }
    // The same tint as the parent case of iconSpecForRelationKind. The two have to change
    // together, or a parent's colour would depend on which function was asked.
    return {symbol, IconTint::brown};
}

QString iconSource(const QString &symbol)
{
    // A symbol the table lacks still gives a usable file name: "trash" leads to edit-delete.svg,
    // an unknown name to fallback.svg.
    const QString file = symbolTable().value(symbol, u"fallback"_qs);
    // The qrc: prefix is the URL form that QML's image sources take. Reading the same resource
    // with QFile needs a path that starts with ":/" instead.
    return QStringLiteral("qrc:/Ondrava/Kit/icons/") + file + QStringLiteral(".svg");
}

bool hasIcon(const QString &symbol)
{
    // Tells a mapped symbol from one that iconSource answers with the fallback. It consults the
    // table alone and does not look for the SVG itself.
    return symbolTable().contains(symbol);
}

namespace {
// The keys must stay the same as in IconSystem::spec, so that QML can read either map alike. The
// tint goes out as its name, the form tintColor takes back.
QVariantMap toMap(const IconSpec &spec)
{
    return {{u"symbol"_qs, spec.symbol}, {u"tint"_qs, iconTintName(spec.tint)}};
}
} // namespace

QVariantMap IconSystem::forDocType(const QString &typeKey) const
{
    return toMap(IconSpec::forDocType(typeKey));
}

QVariantMap IconSystem::forPerson(const QString &relation, const QString &gender, bool isSelf) const
{
    return toMap(IconSpec::forPerson(relation, gender, isSelf));
}

QVariantMap IconSystem::spec(const QString &symbol, const QString &tint) const
{
    // Neither name is checked here. A wrong one shows up later: source then gives the fallback
    // icon, and tintColor gives gray.
    return {{u"symbol"_qs, symbol}, {u"tint"_qs, tint}};
}

QColor IconSystem::tintColor(const QString &tint, bool dark) const
{
    // An unknown or empty tint name becomes gray, so QML gets a valid colour in any case.
    return iconTintColor(iconTintFromName(tint).value_or(IconTint::gray), dark);
}

QStringList allMappedIconFiles()
{
    QStringList files;
    // Iterating a QHash goes through its values, here the file names, in no fixed order; a caller
    // that needs a stable list has to sort it.
    for (const QString &file : symbolTable())
        files << file;
    // No entry of the table names this file, as it stands for the symbols that are not there, so
    // it is added separately.
    files << u"fallback"_qs;
    // Shared files come up once per symbol: xmark.circle and xmark.circle.fill both bring
    // dialog-cancel.
    files.removeDuplicates();
    return files;
}
