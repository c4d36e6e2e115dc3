// A small window for the selection and typing tests: it holds selected text, answers
// Ctrl+C the way an editor or a terminal does, or reports what was typed into it.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

namespace {

// Flushes after each line because stdout is fully buffered when it is a pipe: without the flush, a
// reader waiting for READY would get nothing until the buffer filled or the program ended.
void say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class CopyWidget : public QLineEdit
{
public:
    CopyWidget(QString copies, bool terminal) : m_copies(std::move(copies)), m_terminal(terminal) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Only plain Ctrl+C matches, as the modifiers are compared for equality; Ctrl+Shift+C goes
        // on to QLineEdit.
        if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
            if (m_terminal)
                say(QStringLiteral("INTERRUPT"));
            else
                QApplication::clipboard()->setText(m_copies);
            // Returns before QLineEdit sees the key, so its own copy of the selection cannot take
            // the place of m_copies.
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    QString m_copies;
    bool m_terminal;
};

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    const QString text = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    // Set before a window exists: Qt's X11 plugin takes the window's instance name from
    // RESOURCE_NAME, and its class from the application name set below.
    if (mode == QLatin1String("terminal"))
        qputenv("RESOURCE_NAME", "xterm");
    QApplication app(argc, argv);
    app.setApplicationName(mode == QLatin1String("terminal") ? QStringLiteral("XTerm")
                                                             : QStringLiteral("SelectionTarget"));

    QLineEdit *edit = nullptr;
    if (mode == QLatin1String("select")) {
        edit = new QLineEdit(text);
        edit->selectAll();
    } else if (mode == QLatin1String("copy") || mode == QLatin1String("terminal")) {
        edit = new CopyWidget(text, mode == QLatin1String("terminal"));
    } else {
        edit = new QLineEdit;
        // Each change reports the whole content, not the new part: "a" and then "b" print TEXT:a
        // and TEXT:ab.
        QObject::connect(edit, &QLineEdit::textChanged, [](const QString &typed) { say(QStringLiteral("TEXT:") + typed); });
    }
    edit->resize(300, 40);
    edit->show();
    edit->activateWindow();
    edit->setFocus();
    // READY waits 300 ms so that the event loop can show the window first, and it is activated
    // once more just before the line goes out.
    QTimer::singleShot(300, [edit] {
        edit->activateWindow();
        say(QStringLiteral("READY"));
    });
    // Never outlives a test that forgot it.
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    return app.exec();
}
