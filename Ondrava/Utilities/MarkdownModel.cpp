#include "MarkdownModel.h"

#include "AddressOpener.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "DesktopClipboard.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QFutureWatcher>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>
#include <utility>

namespace {

// Elements whose whole content goes with them: they run, embed or submit something.
const QStringList kDroppedElements = {
    QStringLiteral("script"), QStringLiteral("style"),    QStringLiteral("iframe"),  QStringLiteral("object"),
    QStringLiteral("form"),   QStringLiteral("frameset"),
    QStringLiteral("applet"), QStringLiteral("noscript"), QStringLiteral("template"), QStringLiteral("svg"),
    QStringLiteral("math"),   QStringLiteral("audio"),    QStringLiteral("video"),   QStringLiteral("textarea"),
    QStringLiteral("select"), QStringLiteral("title")};
// Quotes drawn with their bar, outermost first.
constexpr int kBarredQuoteDepth = 8;
// Void or head elements that load or redirect.
const QStringList kDroppedTags = {QStringLiteral("link"),  QStringLiteral("meta"),   QStringLiteral("base"),
                                  QStringLiteral("embed"), QStringLiteral("frame"),
                                  QStringLiteral("input"), QStringLiteral("source"), QStringLiteral("track"),
                                  QStringLiteral("param"), QStringLiteral("button")};

QString attribute(const QString &tag, const QString &name)
{
    const QRegularExpression re(QStringLiteral("\\s%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return {};
    for (int i = 2; i <= 4; ++i) {
        if (m.capturedStart(i) >= 0)
            return m.captured(i);
    }
    return {};
}

bool hasAttribute(const QString &tag, const QString &name)
{
    // One cache a thread: previews are also made on workers.
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QRegularExpression(QStringLiteral("\\s%1(\\s|=|/|>|$)").arg(name),
                                                   QRegularExpression::CaseInsensitiveOption));
    return it->match(tag).hasMatch();
}

// Attributes through which rich text would fetch something: backgrounds, and styles with an address.
QString withoutLoadingAttributes(QString tag)
{
    static const QRegularExpression background(
        QStringLiteral("\\s(background|lowsrc|dynsrc|srcset)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression style(QStringLiteral("\\sstyle\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    tag.remove(background);
    QRegularExpressionMatchIterator it = style.globalMatch(tag);
    QString out;
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += tag.mid(last, m.capturedStart() - last);
        const QString value = m.captured(1);
        // A style that names an address or an import is dropped whole.
        if (!value.contains(QStringLiteral("url"), Qt::CaseInsensitive) &&
            !value.contains(QStringLiteral("import"), Qt::CaseInsensitive) && !value.contains(QLatin1Char('\\')))
            out += m.captured(0);
        last = m.capturedEnd();
    }
    out += tag.mid(last);
    return out;
}

} // namespace

QString MarkdownModel::PreviewRewriter::rewrite(const QString &fragment)
{
    static const QRegularExpression tagPattern(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9-]*)([^>]*)>|<!--.*?-->|<![^>]*>|<\\?[^>]*>"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QString out;
    out.reserve(fragment.size());
    qsizetype position = 0;
    QString &dropping = m_dropping;
    int &dropDepth = m_dropDepth;
    QRegularExpressionMatchIterator it = tagPattern.globalMatch(fragment);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (dropping.isEmpty())
            out += fragment.mid(position, m.capturedStart() - position);
        position = m.capturedEnd();
        const QString name = m.captured(2).toLower();
        const bool closing = !m.captured(1).isEmpty();
        const QString tag = m.captured(0);
        if (name.isEmpty())
            continue; // comments, declarations, processing instructions
        if (!dropping.isEmpty()) {
            if (name == dropping)
                dropDepth += closing ? -1 : (tag.endsWith(QStringLiteral("/>")) ? 0 : 1);
            if (dropDepth == 0)
                dropping.clear();
            continue;
        }
        if (kDroppedElements.contains(name)) {
            if (!closing && !tag.endsWith(QStringLiteral("/>"))) {
                dropping = name;
                dropDepth = 1;
            }
            continue;
        }
        if (name == QLatin1String("input") && !closing &&
            attribute(tag, QStringLiteral("type")).compare(QStringLiteral("checkbox"), Qt::CaseInsensitive) == 0) {
            // Rich text draws no inputs: the task box becomes a character.
            out += hasAttribute(tag, QStringLiteral("checked")) ? QStringLiteral("☑ ") : QStringLiteral("☐ ");
            continue;
        }
        if (kDroppedTags.contains(name))
            continue;
        if (name == QLatin1String("img")) {
            // Only images carried in the text itself: nothing remote, no local files. Another
            // image is named by its alt text (else its file name) where it would have stood.
            const QString source = attribute(tag, QStringLiteral("src")).trimmed();
            if (!source.startsWith(QStringLiteral("data:image/"), Qt::CaseInsensitive)) {
                QString named = attribute(tag, QStringLiteral("alt")).trimmed();
                if (named.isEmpty())
                    named = QUrl(source).fileName();
                if (!named.isEmpty())
                    out += QStringLiteral("<span class=\"alt\">[")
                           + named.replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"))
                           + QStringLiteral("]</span>");
                continue;
            }
        }
        // Rich text knows <s> but not <del>, draws a table's lines only from its attributes, and
        // has no border beside a block: a quote becomes a row of a bar cell and its text.
        if (name == QLatin1String("del")) {
            out += closing ? QStringLiteral("</s>") : QStringLiteral("<s>");
            continue;
        }
        if (name == QLatin1String("blockquote")) {
            // Quotes deeper than a few levels keep the plain indent: tables nested thousands
            // deep would cost the layout more than the text is worth.
            if (closing && m_quoteDepth > 0)
                --m_quoteDepth;
            const bool barred = m_quoteDepth < kBarredQuoteDepth;
            if (!closing)
                ++m_quoteDepth;
            if (!barred)
                out += tag;
            else
                out += closing ? QStringLiteral("</td></tr></table>")
                               : QStringLiteral("<table class=\"quote\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"
                                                "<tr><td class=\"bar\" width=\"3\"></td><td class=\"quoted\">");
            continue;
        }
        QString kept = withoutLoadingAttributes(tag);
        if (name == QLatin1String("table") && !closing)
            kept.insert(6, QStringLiteral(" border=\"1\" cellspacing=\"0\" cellpadding=\"6\""));
        out += kept;
    }
    if (dropping.isEmpty())
        out += fragment.mid(position);
    return out;
}

namespace {

// Parses Markdown with the tool's extensions and options; `use` gets the document and the
// extensions to render with.
template <typename Use>
auto withDocument(const QString &markdown, Use use)
{
    cmark_gfm_core_extensions_ensure_registered();
    // Raw HTML passes into the fragment; the preview makes it harmless, the copy keeps it.
    const int options = CMARK_OPT_SMART | CMARK_OPT_UNSAFE;
    cmark_parser *parser = cmark_parser_new(options);
    for (const char *name : {"table", "strikethrough", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    const QByteArray bytes = markdown.toUtf8();
    cmark_parser_feed(parser, bytes.constData(), size_t(bytes.size()));
    cmark_node *document = cmark_parser_finish(parser);
    auto result = use(document, cmark_parser_get_syntax_extensions(parser));
    cmark_node_free(document);
    cmark_parser_free(parser);
    return result;
}

QString renderedHtml(cmark_node *node, cmark_llist *extensions)
{
    char *html = cmark_render_html(node, CMARK_OPT_UNSAFE, extensions);
    const QString text = QString::fromUtf8(html);
    std::free(html);
    return text;
}

} // namespace

MarkdownModel::MarkdownModel(std::shared_ptr<AddressOpener> opener, AppWindows &windows, QObject *parent)
    : QObject(parent), m_opener(std::move(opener)), m_windows(windows), m_text(sample(currentLanguage())),
      m_blocks(new MarkdownPreviewBlocks(this))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &MarkdownModel::renderOnWorker);
}

MarkdownModel::~MarkdownModel() = default;

QString MarkdownModel::sample(const QString &language)
{
    const QString fence = QStringLiteral("```");
    if (language == QLatin1String("en"))
        return QStringList{QStringLiteral("# Velmor Markdown renderer"),
                           QString(),
                           QStringLiteral("See the result as you type, **processed only on this computer**."),
                           QString(),
                           QStringLiteral("- [x] Headings, lists, quotes"),
                           QStringLiteral("- [x] Tables and code blocks"),
                           QStringLiteral("- [ ] Let Velmor polish it"),
                           QString(),
                           QStringLiteral("| Feature | Shortcut |"),
                           QStringLiteral("| --- | --- |"),
                           QStringLiteral("| Launcher | Alt+Super+L |"),
                           QStringLiteral("| Global search | Alt+Super+K |"),
                           QString(),
                           QStringLiteral("> The preview never loads external images or scripts."),
                           QString(),
                           fence + QStringLiteral("python"),
                           QStringLiteral("print(\"Hello, Velmor\")"),
                           fence}
            .join(QLatin1Char('\n'));
    return QStringList{QStringLiteral("# 岚朵 Markdown 渲染器"),
                       QString(),
                       QStringLiteral("边写边看效果，**只在这台电脑上处理**。"),
                       QString(),
                       QStringLiteral("- [x] 标题、列表、引用"),
                       QStringLiteral("- [x] 表格与代码块"),
                       QStringLiteral("- [ ] 让岚朵帮你润色"),
                       QString(),
                       QStringLiteral("| 功能 | 快捷键 |"),
                       QStringLiteral("| --- | --- |"),
                       QStringLiteral("| 应用启动器 | Alt+Super+L |"),
                       QStringLiteral("| 全局搜索 | Alt+Super+K |"),
                       QString(),
                       QStringLiteral("> 预览不加载任何外部图片或脚本。"),
                       QString(),
                       fence + QStringLiteral("python"),
                       QStringLiteral("print(\"你好，岚朵\")"),
                       fence}
        .join(QLatin1Char('\n'));
}

MarkdownModel::Rendering MarkdownModel::render(const QString &markdown)
{
    return withDocument(markdown, [](cmark_node *document, cmark_llist *extensions) {
        Rendering out;
        PreviewRewriter rewriter;
        QString block;
        for (cmark_node *node = cmark_node_first_child(document); node; node = cmark_node_next(node)) {
            const QString part = renderedHtml(node, extensions);
            out.html += part; // the document's own node writes nothing around its blocks
            block += part;
            // A block ends where its content says rather than at a count, so that an edit moves
            // no boundary but its own and the blocks after it stay as they were.
            if (block.size() >= maxBlock || (block.size() >= minBlock && qHash(part) % 4 == 0)) {
                out.blocks << rewriter.rewrite(block);
                block.clear();
            }
        }
        if (!block.isEmpty())
            out.blocks << rewriter.rewrite(block);
        return out;
    });
}

QString MarkdownModel::styleSheet(bool dark)
{
    const QString text = dark ? QStringLiteral("#ECEDE9") : QStringLiteral("#17181A");
    const QString muted = dark ? QStringLiteral("#A4A5A0") : QStringLiteral("#5F605C");
    const QString accent = dark ? QStringLiteral("#7FB8A4") : QStringLiteral("#2E5E4E");
    const QString code = dark ? QStringLiteral("#262826") : QStringLiteral("#EDEDEA");
    const QString line = dark ? QStringLiteral("#2A2C2A") : QStringLiteral("#E1E2DC");
    // The rules rich text knows; the rest of the preview's look has no counterpart there.
    return QStringLiteral("body { color: %1; font-size: 15px; }\n"
                          "h1, h2, h3, h4 { font-weight: 600; }\n"
                          "h1 { font-size: 28px; } h2 { font-size: 22px; } h3 { font-size: 18px; }\n"
                          "a { color: %3; }\n"
                          "code { font-family: monospace; background-color: %4; }\n"
                          "pre { font-family: monospace; background-color: %4; }\n"
                          "td.quoted { color: %2; padding-left: 12px; }\n"
                          "td.bar { background-color: %3; }\n"
                          "table.quote { border-width: 0; margin-top: 4px; margin-bottom: 12px; }\n"
                          "span.alt { color: %2; }\n"
                          "th { background-color: %4; }\n"
                          "table { border-color: %5; border-style: solid; }\n")
        .arg(text, muted, accent, code, line);
}

void MarkdownModel::setText(const QString &value)
{
    if (m_text == value)
        return;
    // A long text is shown a moment later: the sample's rendering stays until then.
    if (value.size() >= workerThreshold)
        renderSample();
    m_text = value;
    ++m_generation;
    m_rendered = true; // the new text's rendering replaces the sample's
    emit textChanged();
    if (m_text.size() < workerThreshold) {
        m_debounce.stop();
        apply(render(m_text));
        return;
    }
    m_debounce.start();
}

void MarkdownModel::renderOnWorker()
{
    const quint64 generation = m_generation;
    auto *watcher = new QFutureWatcher<Rendering>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A rendering of an older text is dropped: the latest edit's is on its way.
        if (generation == m_generation)
            apply(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([text = m_text] { return render(text); }));
}

void MarkdownModel::renderSample() const
{
    if (std::exchange(m_rendered, true))
        return;
    // Read from a getter: the values are filled in without a change signal.
    const Rendering rendering = render(m_text);
    m_html = rendering.html;
    m_blocks->replace(rendering.blocks);
}

void MarkdownModel::apply(const Rendering &rendering)
{
    m_html = rendering.html;
    m_blocks->replace(rendering.blocks);
    emit htmlChanged();
}

void MarkdownModel::copyHtml() const
{
    DesktopClipboard::setText(html());
}

QString MarkdownModel::polishPrompt() const
{
    // The first 6000 user-perceived characters.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    qsizetype end = 0;
    for (int count = 0; count < 6000 && finder.toNextBoundary() != -1; ++count)
        end = finder.position();
    return localizedText(QStringLiteral("帮我润色这段 Markdown，保持格式不变：\n\n%1")).arg(m_text.left(end));
}

void MarkdownModel::askAssistant()
{
    m_windows.showMainWindow();
    m_windows.openChat(polishPrompt());
}

bool MarkdownModel::openLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || !m_opener ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return false;
    if (!m_opener->handlesScheme(scheme))
        return false;
    return m_opener->open(url);
}

double MarkdownModel::split(const QString &place) const
{
    bool ok = false;
    const double value = appDefaults().value(QStringLiteral("markdown.split.") + place).toDouble(&ok);
    return ok && value > 0 && value < 1 ? value : 0.5;
}

void MarkdownModel::setSplit(const QString &place, double fraction)
{
    if (fraction > 0 && fraction < 1)
        appDefaults().setValue(QStringLiteral("markdown.split.") + place, fraction);
}
