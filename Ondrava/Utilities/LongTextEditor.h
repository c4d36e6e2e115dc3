#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <vector>

class QTextLayout;

// A plain-text editor for texts too long for the kit's text area, which lays out a whole
// paragraph on every keystroke (a second and more for a 1 MB line). Rows are wrapped from
// per-character advances, which costs a linear pass and no shaping; only the rows in sight are
// shaped and painted. An edit wraps again from the row before it to the end of its line.
// Caret, selection, typing, input methods, clipboard and undo work as in a text area; it
// scrolls itself (contentY), so a scroll bar is bound beside it.
class LongTextEditor : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int length READ length NOTIFY textChanged)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor selectedTextColor READ selectedTextColor WRITE setSelectedTextColor NOTIFY colorsChanged)
    Q_PROPERTY(qreal padding READ padding WRITE setPadding NOTIFY paddingChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    Q_PROPERTY(qreal contentY READ contentY WRITE setContentY NOTIFY contentYChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(qreal rowHeight READ rowHeight NOTIFY fontChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoChanged)

public:
    explicit LongTextEditor(QQuickItem *parent = nullptr);
    ~LongTextEditor() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    int length() const { return int(m_text.size()); }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor &color);
    QColor selectedTextColor() const { return m_selectedTextColor; }
    void setSelectedTextColor(const QColor &color);
    qreal padding() const { return m_padding; }
    void setPadding(qreal padding);
    int cursorPosition() const { return m_cursor; }
    void setCursorPosition(int position);
    int selectionStart() const { return std::min(m_cursor, m_anchor); }
    int selectionEnd() const { return std::max(m_cursor, m_anchor); }
    QString selectedText() const;
    qreal contentY() const { return m_contentY; }
    void setContentY(qreal y);
    qreal contentHeight() const;
    qreal rowHeight() const { return m_rowHeight; }
    int rowCount() const { return m_rowsBefore.empty() ? 0 : m_rowsBefore.back(); }
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    Q_INVOKABLE void select(int start, int end);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void copy() const;
    Q_INVOKABLE void cut();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // The text came from `before` by an edit made in another editor (the one this replaced):
    // records that edit so that undo takes it back.
    Q_INVOKABLE void recordEditFrom(const QString &before);
    Q_INVOKABLE void insert(int position, const QString &text);
    Q_INVOKABLE void remove(int start, int end);
    // The text position under a point of the item, and the caret's rectangle at a position.
    Q_INVOKABLE int positionAt(qreal x, qreal y) const;
    Q_INVOKABLE QRectF positionToRectangle(int position) const;

    void paint(QPainter *painter) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void textChanged();
    // The text changed by typing, the clipboard, undo or the invokable edits; not by setText.
    // Views copy it out on this signal without comparing megabytes in script.
    void textEdited();
    void readOnlyChanged();
    void fontChanged();
    void colorsChanged();
    void paddingChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void contentYChanged();
    void contentHeightChanged();
    void undoChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // A logical line (between line feeds): where it starts and the offsets, from its start,
    // at which its second and later rows begin.
    struct Line
    {
        int start = 0;
        int length = 0;
        std::vector<int> breaks;
    };
    struct Row
    {
        int line = 0;
        int start = 0; // text position
        int end = 0;   // text position, the row's last character excluded
    };
    // One undoable change: `removed` at `position` became `inserted`.
    struct Edit
    {
        int position = 0;
        QString removed;
        QString inserted;
        int cursorBefore = 0;
        int anchorBefore = 0;
        int kind = 0; // EditKind
    };
    enum EditKind { otherEdit, typingEdit, deletingEdit };

    void measureFont();
    qreal advance(char32_t c);
    qreal wrapWidth() const;
    void wrap(Line &line, int fromRow, const std::vector<int> *oldBreaks = nullptr, int unchanged = 0, int delta = 0);
    void relayoutAll();
    void recountRows(size_t fromLine);
    int lineAt(int position) const;
    Row rowAt(int row) const;
    int rowOf(int position) const;
    QString shownText(int start, int end) const;
    void layoutRow(QTextLayout &layout, const Row &row, bool withPreedit) const;
    qreal xOf(const Row &row, int position) const;
    int positionInRow(const Row &row, qreal x) const;

    // Changes the text and the layout; records nothing.
    void applyEdit(int position, int removeCount, const QString &insert);
    // Replaces the selection (or the given range) and records it for undo.
    void replace(int start, int end, const QString &with, EditKind kind);
    void replaceSelection(const QString &with, EditKind kind);
    // applyEdit, then the caret and selection at `cursor` / `anchor`, in sight.
    void applyEditAndPlaceCaret(int position, int removeCount, const QString &insert, int cursor, int anchor);
    // Drops the oldest edits past the undo limits.
    void capUndo();
    // The part of the caret's line handed to input methods (a window, as lines can be huge).
    std::pair<int, int> surrounding() const;
    bool handlesKey(QKeyEvent *event) const;
    int verticalTarget(int rows);
    void moveCursor(int position, bool keepAnchor);
    void setCursorAndAnchor(int cursor, int anchor);
    void placeCaret(int cursor, int anchor, int cursorBefore, int anchorBefore);
    void ensureCursorVisible();
    void restartBlink();
    void announceCursor();
    int previousPosition(int position) const;
    int nextPosition(int position) const;
    int previousWord(int position) const;
    int nextWord(int position) const;
    void selectWordAt(int position);
    void dragTo(const QPointF &point);

    QString m_text;
    std::vector<Line> m_lines;
    std::vector<int> m_rowsBefore; // rows above each line; one more entry for the total
    bool m_readOnly = false;
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_selectionColor = QColor(0x2E, 0x5E, 0x4E);
    QColor m_selectedTextColor = Qt::white;
    qreal m_padding = 0;
    qreal m_rowHeight = 16;
    qreal m_baseline = 12;
    qreal m_tabWidth = 32;
    std::vector<float> m_bmpAdvances; // by UTF-16 unit, negative until measured
    QHash<char32_t, qreal> m_advances;
    qreal m_wrapWidth = -1;
    int m_cursor = 0;
    int m_anchor = 0;
    qreal m_preferredX = -1;
    qreal m_contentY = 0;
    QString m_preedit;
    int m_preeditCursor = 0;
    std::deque<Edit> m_undo;
    std::deque<Edit> m_redo;
    qsizetype m_undoChars = 0;
    QTimer m_blink;
    bool m_caretShown = true;
    bool m_dragging = false;
};
